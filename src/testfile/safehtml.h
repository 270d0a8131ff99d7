#pragma once
// The HTML a test's texts may hold: formatting, lists, tables, sub- and
// superscript and the test's own pictures; nothing that loads or runs
// anything (no scripts, styles, links, frames, forms or outside addresses).
#include <QString>
#include <QStringList>

struct CleanedHtml {
    QString html; // what remains, every kept tag written in one way
    QStringList removed; // Russian, one line for each tag or attribute taken out
    QStringList pictures; // the names the kept <img src="…"> give, in order
};

// Keeps the allowed tags with their allowed attributes, drops every other
// tag (and the whole content of script, style and the like). A picture
// whose address has a scheme or a path is taken out. Cleaning a cleaned
// text changes nothing.
CleanedHtml CleanHtml(const QString& html);

// `text` with its character references (&amp;, &#1025;, &#x401;) read.
QString DecodedEntities(QString text);

// What a reader of `html` reads, on one line: the words without the tags
// and comments, each picture as "[рисунок: …]" told by its alt text, or by
// its name where it has none. Only the allowed tags count (see CleanHtml).
QString PlainText(const QString& html);

// Whether `name` may be a picture's name: 1 to 100 characters, no '/', '\\',
// ':', control characters, and not starting with '.'.
bool IsValidPictureName(const QString& name);
