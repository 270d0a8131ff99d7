/*
 * Holds the text handling the format converters share. The bytes of a source are checked before
 * they are decoded, because QString::fromUtf8 would quietly replace bad bytes instead of reporting
 * them. The other functions word a note for printing, clean HTML while noting what was removed,
 * and look for pictures in a question.
 */
#include "testfile/conversion.h"

#include "testfile/safehtml.h"
#include "testfile/testfileerror.h"

namespace {

// Where the first byte of `bytes` that breaks UTF-8 is (a wrong lead or
// follow byte, an overlong form, a surrogate, beyond U+10FFFF), or -1.
qsizetype FirstInvalidUtf8(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = data[i];
        int follow = 0;
        // The smallest code point that needs this many bytes; a lower result is an overlong form.
        // C0 AF decodes to 0x2F, below 0x80, and is refused.
        char32_t least = 0;
        char32_t point = lead;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            follow = 1, least = 0x80, point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            follow = 2, least = 0x800, point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            follow = 3, least = 0x10000, point = lead & 0x07;
        } else {
            return i;
        }
        for (int k = 1; k <= follow; ++k) {
            // A sequence cut short by the end of the data is reported at its lead byte, like one
            // with a wrong follow byte.
            if (i + k >= size || (data[i + k] & 0xC0) != 0x80)
                return i;
            // Each follow byte adds six bits: D0 96 starts as 0x10 and becomes 0x10 << 6 | 0x16 =
            // 0x416.
            point = (point << 6) | (data[i + k] & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return i;
        i += follow + 1;
    }
    return -1;
}

} // namespace

void CheckUtf8Source(const QByteArray& source)
{
    // The line is the number of line feeds before the bad byte plus one.
    if (const qsizetype bad = FirstInvalidUtf8(source); bad >= 0)
        throw ETestFileError(QStringLiteral("строка %1: байт, который не читается как UTF-8 "
                                            "(файл должен быть в UTF-8)")
                                 .arg(source.left(bad).count('\n') + 1)
                                 .toStdString());
}

QString SourceText(const QByteArray& source)
{
    CheckUtf8Source(source);
    QString text = QString::fromUtf8(source);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The count of line feeds stays the same, so line numbers taken from this text fit the source.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString NoteLine(const ConversionNote& note)
{
    // A number that is 0 is left out: question 3 without a line gives "вопрос 3: …", and with
    // neither the text stands alone.
    QString place;
    if (note.question > 0)
        place = QStringLiteral("вопрос %1").arg(note.question);
    if (note.line > 0)
        place += (place.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("строка %1").arg(note.line);
    return place.isEmpty() ? note.text : place + QStringLiteral(": ") + note.text;
}

RichText SafeText(RichText text, int question, int line, std::vector<ConversionNote>& notes)
{
    // Only HTML is cleaned; other formats pass through unchanged and add no notes.
    if (text.format != TextFormat::Html)
        return text;
    CleanedHtml cleaned = CleanHtml(text.text);
    for (const QString& removed : cleaned.removed)
        notes.push_back({question, line, QStringLiteral("убрано из HTML: ") + removed});
    text.text = cleaned.html;
    return text;
}

bool ShowsPicture(const Question& question)
{
    const auto shows = [](const RichText& text) {
        // The cleaner runs here only for its list of pictures; the cleaned HTML is dropped.
        return text.format == TextFormat::Html && !CleanHtml(text.text).pictures.isEmpty();
    };
    if (shows(question.text) || shows(question.textAfter) || shows(question.feedback))
        return true;
    for (const Answer& answer : question.answers) {
        if (shows(answer.text) || shows(answer.prompt) || shows(answer.feedback))
            return true;
    }
    return false;
}
