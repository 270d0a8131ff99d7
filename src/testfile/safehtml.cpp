/*
 * Reduces HTML to an allowed set of tags and turns HTML into plain words. Cleaner moves from one
 * '<' to the next, copying the text between; Markup decides what becomes of each '<' and returns
 * where to go on. Kept tags are not copied but written anew by Write, in lower case and with
 * double-quoted values. PlainText works on that cleaned form, and its simple patterns depend on
 * it.
 */
#include "testfile/safehtml.h"

#include <QRegularExpression>

#include <map>
#include <set>

namespace {

// The names are lower case and looked up exactly, which works because TagAt lowers the name it
// reads.
const std::set<QString>& AllowedTags()
{
    static const std::set<QString> tags = {
        QStringLiteral("b"),     QStringLiteral("i"),     QStringLiteral("u"),
        QStringLiteral("s"),     QStringLiteral("em"),    QStringLiteral("strong"),
        QStringLiteral("sub"),   QStringLiteral("sup"),   QStringLiteral("br"),
        QStringLiteral("p"),     QStringLiteral("div"),   QStringLiteral("span"),
        QStringLiteral("ul"),    QStringLiteral("ol"),    QStringLiteral("li"),
        QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"),
        QStringLiteral("tr"),    QStringLiteral("td"),    QStringLiteral("th"),
        QStringLiteral("pre"),   QStringLiteral("code"),  QStringLiteral("hr"),
        QStringLiteral("h1"),    QStringLiteral("h2"),    QStringLiteral("h3"),
        QStringLiteral("h4"),    QStringLiteral("img"),   QStringLiteral("tt")};
    return tags;
}

// Tags whose content is code or loads something: it goes with the tag.
bool DropsContent(const QString& tag)
{
    static const std::set<QString> tags = {
        QStringLiteral("script"), QStringLiteral("style"),    QStringLiteral("iframe"),
        QStringLiteral("object"), QStringLiteral("embed"),    QStringLiteral("applet"),
        QStringLiteral("svg"),    QStringLiteral("math"),     QStringLiteral("noscript"),
        QStringLiteral("frame"),  QStringLiteral("frameset"), QStringLiteral("template"),
        QStringLiteral("head"),   QStringLiteral("title"),    QStringLiteral("textarea")};
    return tags.count(tag) != 0;
}

// A tag without a branch here keeps no attributes at all, so style or onclick is taken off a span
// or p.
bool AllowedAttribute(const QString& tag, const QString& attribute)
{
    if (tag == QLatin1String("img"))
        return attribute == QLatin1String("src") || attribute == QLatin1String("alt") ||
               attribute == QLatin1String("width") || attribute == QLatin1String("height");
    if (tag == QLatin1String("td") || tag == QLatin1String("th"))
        return attribute == QLatin1String("colspan") || attribute == QLatin1String("rowspan");
    if (tag == QLatin1String("ol"))
        return attribute == QLatin1String("start") || attribute == QLatin1String("type");
    if (tag == QLatin1String("table"))
        return attribute == QLatin1String("border");
    return false;
}

// One parsed tag. Names are in lower case; values have lost their quotes, but their character
// references stay as the source wrote them.
struct Tag {
    bool closing = false;
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    qsizetype length = 0; // of the tag's text
};

// Looking at the first character is enough, since the patterns in TagAt accept a leading quote
// only with its matching end. An attribute without a value arrives empty and stays so.
QString Unquoted(const QString& value)
{
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        return value.mid(1, value.size() - 2);
    return value;
}

// The tag at `at` (a '<'), or nullopt when the '<' starts no tag.
std::optional<Tag> TagAt(const QString& html, qsizetype at)
{
    // Quoted values may contain '>', so alt="a>b" doesn't end the tag early. A closing slash is
    // accepted but not captured, so <br/> is written back as <br>.
    static const QRegularExpression tag(
        QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)((?:\\s+[^\\s=>/"
                       "\"']+(?:\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s>\"']+))?)*)\\s*/?>"));
    static const QRegularExpression attribute(
        QStringLiteral("([^\\s=>/\"']+)(?:\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>\"']+))?"));
    // The match must begin exactly at `at`. Without the anchor option the search would run on and
    // return some later tag, and its length would then be counted from the wrong place.
    const QRegularExpressionMatch match = tag.match(html, at, QRegularExpression::NormalMatch,
                                                    QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return std::nullopt;
    Tag found{
        !match.captured(1).isEmpty(), match.captured(2).toLower(), {}, match.capturedLength()};
    auto attributes = attribute.globalMatch(match.captured(3));
    while (attributes.hasNext()) {
        const QRegularExpressionMatch one = attributes.next();
        found.attributes.emplace_back(one.captured(1).toLower(), Unquoted(one.captured(2)));
    }
    return found;
}

// '&' is left alone because the value still holds its source references: escaping it would turn
// "&amp;" into "&amp;amp;" and change the text at each further cleaning.
QString Escaped(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

// Serves one text once: it keeps a reference to the source, which must outlive it, and gathers the
// result in out_.
class Cleaner {
public:
    explicit Cleaner(const QString& html) : html_(html) {}

    CleanedHtml Run()
    {
        qsizetype at = 0;
        while (at < html_.size()) {
            const qsizetype next = html_.indexOf(QLatin1Char('<'), at);
            if (next < 0) {
                out_.html += html_.mid(at);
                break;
            }
            out_.html += html_.mid(at, next - at);
            // Markup returns a position beyond `next` in each of its branches, so the loop always
            // moves forward and ends.
            at = Markup(next);
        }
        return out_;
    }

private:
    qsizetype Markup(qsizetype at)
    {
        if (html_.mid(at, 4) == QLatin1String("<!--")) {
            const qsizetype end = html_.indexOf(QLatin1String("-->"), at + 4);
            const qsizetype stop = end < 0 ? html_.size() : end + 3;
            out_.html += html_.mid(at, stop - at);
            return stop;
        }
        const std::optional<Tag> tag = TagAt(html_, at);
        if (!tag) {
            // A '<' that starts no tag is text: "a < b" becomes "a &lt; b", and scanning goes on
            // right after it.
            out_.html += QLatin1String("&lt;");
            return at + 1;
        }
        // A stray closing tag such as </script> has no content to drop, so it falls through to the
        // allowed-tags test and is removed alone.
        if (DropsContent(tag->name) && !tag->closing) {
            out_.removed << QStringLiteral("тег <%1> с содержимым").arg(tag->name);
            const qsizetype end =
                html_.indexOf(QStringLiteral("</%1").arg(tag->name), at, Qt::CaseInsensitive);
            // With no closing tag the rest of the text goes: "a<script>b" leaves "a".
            if (end < 0)
                return html_.size();
            const qsizetype close = html_.indexOf(QLatin1Char('>'), end);
            return close < 0 ? html_.size() : close + 1;
        }
        // Only the tag goes and its content stays: "<font>x</font>" leaves "x" and adds two lines
        // to `removed`.
        if (AllowedTags().count(tag->name) == 0) {
            out_.removed << QStringLiteral("тег <%1%2>")
                                .arg(tag->closing ? QStringLiteral("/") : QString(), tag->name);
            return at + tag->length;
        }
        Write(*tag);
        return at + tag->length;
    }

    void Write(const Tag& tag)
    {
        if (tag.closing) {
            out_.html += QStringLiteral("</%1>").arg(tag.name);
            return;
        }
        // The tag is put together apart from out_.html and added in the last line, so the early
        // return for a refused src leaves no half-written tag behind.
        QString text = QLatin1Char('<') + tag.name;
        for (const auto& [name, value] : tag.attributes) {
            // The tag survives without the attribute: <p class="x"> is written as <p>.
            if (!AllowedAttribute(tag.name, name)) {
                out_.removed << QStringLiteral("атрибут %1 тега <%2>").arg(name, tag.name);
                continue;
            }
            if (name == QLatin1String("src") && !IsValidPictureName(value)) {
                out_.removed << QStringLiteral("рисунок не из теста «%1»").arg(value);
                return;
            }
            if (name == QLatin1String("src"))
                out_.pictures << value;
            text += QStringLiteral(" %1=\"%2\"").arg(name, Escaped(value));
        }
        out_.html += text + QLatin1Char('>');
    }

    const QString& html_;
    CleanedHtml out_;
};

} // namespace

CleanedHtml CleanHtml(const QString& html) { return Cleaner(html).Run(); }

// Works in a single pass over the source and never rereads what it has put in, so "&amp;lt;"
// becomes "&lt;" and not "<".
QString DecodedEntities(QString text)
{
    static const QRegularExpression entity(QStringLiteral("&(#x?[0-9a-fA-F]+|[a-zA-Z]+);"));
    static const std::map<QString, QString> named{{QStringLiteral("amp"), QStringLiteral("&")},
                                                  {QStringLiteral("lt"), QStringLiteral("<")},
                                                  {QStringLiteral("gt"), QStringLiteral(">")},
                                                  {QStringLiteral("quot"), QStringLiteral("\"")},
                                                  {QStringLiteral("apos"), QStringLiteral("'")},
                                                  {QStringLiteral("nbsp"), QStringLiteral(" ")}};
    QString decoded;
    qsizetype from = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        decoded += text.mid(from, match.capturedStart() - from);
        const QString name = match.captured(1);
        // Starts as the reference itself, so an unknown name or an unusable number stays in the
        // text as written.
        QString replacement = match.captured();
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            // "&#0;" fails the range test and "&#12ab;" fails as a decimal number, so both are
            // kept as they are.
            if (ok && code > 0 && code <= 0x10FFFF)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else if (const auto known = named.find(name); known != named.end()) {
            replacement = known->second;
        }
        decoded += replacement;
        from = match.capturedEnd();
    }
    return decoded + text.mid(from);
}

namespace {

// Tags inside a line of text: "H<sub>2</sub>O" is one word.
bool IsInline(const QString& tag)
{
    // The space or '>' after the name is needed: without it "<br>" would pass for "<b>" and join
    // the words on either side.
    static const QRegularExpression name(
        QStringLiteral("^</?(b|i|u|s|em|strong|sub|sup|span|code|tt)[\\s>]"));
    return name.match(tag).hasMatch();
}

// Expects a tag as Write makes it, with lower-case names and double quotes; src and alt may come
// in either order.
QString PictureInWords(const QString& tag)
{
    static const QRegularExpression attribute(QStringLiteral("\\s(src|alt)=\"([^\"]*)\""));
    QString name;
    QString alt;
    for (auto it = attribute.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        (match.captured(1) == QLatin1String("alt") ? alt : name) =
            DecodedEntities(match.captured(2)).simplified();
    }
    return QStringLiteral(" [рисунок: %1] ").arg(alt.isEmpty() ? name : alt);
}

} // namespace

QString PlainText(const QString& html)
{
    // '<[^>]*>' finds whole tags because Escaped has turned each '>' inside a value into "&gt;".
    // Comments have their own alternative, tried first, as they may contain '>'.
    static const QRegularExpression markup(QStringLiteral("<!--[\\s\\S]*?(?:-->|\\z)|<[^>]*>"));
    const QString cleaned = CleanHtml(html).html;
    QString plain;
    qsizetype from = 0;
    for (auto it = markup.globalMatch(cleaned); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // References are read only after the tags have been found, so "&lt;b&gt;" comes out as the
        // visible words "<b>" instead of vanishing as markup.
        plain += DecodedEntities(cleaned.mid(from, match.capturedStart() - from));
        from = match.capturedEnd();
        const QString tag = match.captured();
        if (tag.startsWith(QLatin1String("<img")))
            plain += PictureInWords(tag);
        else if (!IsInline(tag))
            plain += QLatin1Char(' ');
    }
    plain += DecodedEntities(cleaned.mid(from));
    return plain.simplified();
}

bool IsValidPictureName(const QString& name)
{
    // The length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    // The rule on the first dot also excludes "." and "..".
    if (name.isEmpty() || name.size() > 100 || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
