/*
 * Carries rich text between the edit widget and the test's HTML subset, and limits what can enter
 * the widget. On the way out SubsetText lets Writer walk the document's frames; Writer hands
 * blocks to Inline and tables to Table, and they share one `formatted` flag that decides between
 * plain text and HTML. On the way in SetText loads a stored text, while pastes and drops go
 * through insertFromMimeData. A picture stands in the text by name alone: the taker gives the
 * name, and loadResource asks the picture source for the image. Until SetPictures is called,
 * pictures are neither taken nor looked up.
 */
#include "editor/richtextedit.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include "base/errors.h"
#include "testfile/safehtml.h"

namespace {

// Writes one block fragment by fragment. A fragment has a single character format, so its tags
// open and close around it and never cross those of the next. `formatted` is raised here but never
// lowered, since the caller gathers it over many blocks.
QString Inline(const QTextBlock& block, bool& formatted)
{
    QString out;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            formatted = true;
            const QString image = QStringLiteral("<img src=\"%1\">")
                                      .arg(format.toImageFormat().name().toHtmlEscaped());
            // Neighbouring characters of equal format make one fragment, so the same picture put
            // in twice in a row is a fragment of length 2 and needs two tags.
            out += image.repeated(fragment.length());
            continue;
        }
        QString text = fragment.text().toHtmlEscaped();
        // Done after the escaping, which would otherwise turn the tag itself into visible text.
        text.replace(QChar::LineSeparator, QStringLiteral("<br>"));
        QStringList tags;
        if (format.fontWeight() >= QFont::Bold)
            tags << QStringLiteral("b");
        if (format.fontItalic())
            tags << QStringLiteral("i");
        if (format.fontUnderline())
            tags << QStringLiteral("u");
        if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            tags << QStringLiteral("sub");
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            tags << QStringLiteral("sup");
        formatted = formatted || !tags.isEmpty() || text.contains(QLatin1String("<br>"));
        for (const QString& tag : tags)
            out += QLatin1Char('<') + tag + QLatin1Char('>');
        out += text;
        // Closed in reverse to nest properly: bold italic "x" gives <b><i>x</i></b>.
        for (auto tag = tags.crbegin(); tag != tags.crend(); ++tag)
            out += QStringLiteral("</") + *tag + QLatin1Char('>');
    }
    return out;
}

QString Table(QTextTable* table, bool& formatted)
{
    QString out = QStringLiteral("<table border=\"1\">");
    for (int row = 0; row < table->rows(); ++row) {
        out += QStringLiteral("<tr>");
        for (int column = 0; column < table->columns(); ++column) {
            // cellAt gives the same cell for each place it covers. A cell over columns 0 and 1 is
            // written at column 0 with colspan="2" and passed over at column 1.
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue; // covered by a spanning cell
            out += QStringLiteral("<td");
            if (cell.columnSpan() > 1)
                out += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
            if (cell.rowSpan() > 1)
                out += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
            out += QLatin1Char('>');
            // The paragraphs of a cell become lines: "a" and "b" are written as a<br>b, with no
            // paragraph tags inside the cell.
            QStringList lines;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (it.currentBlock().isValid())
                    lines << Inline(it.currentBlock(), formatted);
            }
            out += lines.join(QStringLiteral("<br>")) + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>");
    }
    return out + QStringLiteral("</table>");
}

struct Writer {
    QString out;
    bool formatted = false;
    int paragraphs = 0;

    void Frame(QTextFrame* frame)
    {
        // The list whose tag is still open in `out`. Blocks of one QTextList share a pair of tags,
        // so two items and a paragraph give <ul>, two <li>, </ul>, then <p>. It belongs to one
        // call, so a nested frame starts with no open list.
        QTextList* open = nullptr;
        const auto close = [this, &open] {
            if (open)
                out += open->format().style() == QTextListFormat::ListDecimal
                           ? QStringLiteral("</ol>")
                           : QStringLiteral("</ul>");
            open = nullptr;
        };
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                // A list has to end before the table or frame, or its closing tag would come after
                // them.
                close();
                formatted = true;
                if (auto* table = qobject_cast<QTextTable*>(child))
                    out += Table(table, formatted);
                else
                    Frame(child);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            QTextList* list = block.textList();
            if (list != open) {
                close();
                if (list)
                    out += list->format().style() == QTextListFormat::ListDecimal
                               ? QStringLiteral("<ol>")
                               : QStringLiteral("<ul>");
                open = list;
            }
            if (list) {
                formatted = true;
                out += QStringLiteral("<li>") + Inline(block, formatted) + QStringLiteral("</li>");
            } else {
                ++paragraphs;
                out += QStringLiteral("<p>") + Inline(block, formatted) + QStringLiteral("</p>");
            }
        }
        close();
    }
};

} // namespace

RichText SubsetText(const QTextDocument& document)
{
    Writer writer;
    writer.Frame(document.rootFrame());
    // Two bare paragraphs are already HTML, because the break between them has to be kept. An
    // empty document has one empty block and gives empty plain text.
    if (!writer.formatted && writer.paragraphs <= 1)
        return {TextFormat::Plain, document.toPlainText()};
    // Written in the subset already; cleaned all the same, so the text is
    // in the one form the test file keeps.
    return {TextFormat::Html, CleanHtml(writer.out).html};
}

QString EditableHtml(const RichText& text)
{
    if (text.format == TextFormat::Html)
        return CleanHtml(text.text).html;
    // Escaped before the line breaks are replaced, so the added tags survive: "a<b\nc" gives
    // <p>a&lt;b</p><p>c</p>.
    return QStringLiteral("<p>") + text.text.toHtmlEscaped().replace('\n', "</p><p>") +
           QStringLiteral("</p>");
}

RichTextEdit::RichTextEdit(const QString& accessibleName, QWidget* parent) : QTextEdit(parent)
{
    setAccessibleName(accessibleName);
    // Tab moves on to the next control; a table's cells are reached with
    // the arrows.
    setTabChangesFocus(true);
    setAcceptRichText(true);
}

void RichTextEdit::SetPictures(PictureSource source, PictureTaker taker)
{
    pictures_ = std::move(source);
    taker_ = std::move(taker);
}

void RichTextEdit::SetText(const RichText& text)
{
    const QSignalBlocker blocker(this);
    // Plain text goes in as it is, so a "<" in it stays a character and is not read as a tag.
    if (text.format == TextFormat::Html)
        setHtml(EditableHtml(text));
    else
        setPlainText(text.text);
}

QVariant RichTextEdit::loadResource(int type, const QUrl& name)
{
    // The test's own pictures and nothing from anywhere else.
    if (type != QTextDocument::ImageResource || !pictures_)
        return {};
    const QImage image = pictures_(name.toString());
    return image.isNull() ? QVariant() : QVariant(image);
}

bool RichTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // An image on the clipboard may come with neither text nor HTML, and the base class alone
    // would then turn it down.
    return source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
}

void RichTextEdit::InsertPicture(const IncomingPicture& picture)
{
    if (!taker_)
        return;
    // The taker comes first, because loadResource can find the image only by the name it returns.
    // An empty name leaves the text as it was.
    const QString name = taker_(picture);
    if (name.isEmpty())
        return;
    QTextImageFormat image;
    image.setName(name);
    textCursor().insertImage(image);
}

// Tries an image first, then files, HTML and plain text. An exception while a picture is read or
// taken ends the paste: the reason goes to `refused`, nothing falls through to the text, and
// pictures already put in from the same drop stay.
void RichTextEdit::insertFromMimeData(const QMimeData* source)
{
    try {
        if (source->hasImage())
            return InsertPicture(PictureFromImage(qvariant_cast<QImage>(source->imageData())));
        if (source->hasUrls()) {
            bool any = false;
            for (const QUrl& url : source->urls()) {
                // Nothing is fetched from the network: a file of this computer only.
                if (!url.isLocalFile())
                    continue;
                InsertPicture(PictureFromFile(url.toLocalFile()));
                // Set even when the taker kept nothing, so the path of a cancelled picture is not
                // pasted as text. Web addresses alone leave it false, and their text may still go
                // in below.
                any = true;
            }
            if (any || !source->hasText())
                return;
        }
    } catch (const Exception& error) {
        if (refused)
            refused(QString::fromUtf8(error.what()));
        return;
    }
    if (source->hasHtml()) {
        // Only the subset goes in: no style, script, link or outside picture.
        textCursor().insertHtml(CleanHtml(source->html()).html);
        return;
    }
    textCursor().insertText(source->text());
}
