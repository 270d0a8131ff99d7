/*
 * Builds numbered paper variants of a test and prints them as one HTML document. MakePaperVariants
 * draws the variants, PaperHtml joins their pages and then the key sheets, and PrintPaper puts the
 * result on a device, which PaperPdf supplies as a PDF held in memory. A letter or number on the
 * page and in the key is the item's position in the same AskedItem, so the two agree only while
 * both sides walk the same lists in the same order and mark them with OptionMark. Question numbers
 * are counted twice, in VariantHtml and VariantKey, by one rule.
 */
#include "editor/papervariants.h"

#include <QBuffer>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

#include "testfile/safehtml.h"

namespace {

// Wide enough for a picture beside nothing, small enough for two on a page,
// in the document's points as laid out.
constexpr int kPictureWidth = 560;
// Together with the width this is a box, not a target size: PrintPaper shrinks a picture when
// either side passes its bound and leaves smaller ones as they are.
constexpr int kPictureHeight = 420;

// A linear search by id that returns a pointer into the question's own answers, so it is good only
// while that question lives and its answers are not changed. Null means no answer has the id, and
// callers must expect it: the keys skip such an option, while the page still prints its mark.
const Answer* FindAnswer(const Question& question, const QString& id)
{
    const auto it = std::find_if(question.answers.begin(), question.answers.end(),
                                 [&](const Answer& answer) { return answer.id == id; });
    return it == question.answers.end() ? nullptr : &*it;
}

// A text as the page shows it: HTML cleaned again whatever the file said,
// anything else as plain text.
QString HtmlOf(const RichText& text)
{
    if (text.format == TextFormat::Html)
        return CleanHtml(text.text).html;
    // Escaping comes first; done after the line breaks, it would turn the added <br> into visible
    // text.
    return text.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString PercentText(Credit credit)
{
    // CreditText's decimal point becomes the comma that Russian numbers take.
    return CreditText(credit).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

QString NumberText(double number)
{
    // Fifteen significant digits are as many as a double keeps for any decimal number, so 0.1
    // prints as "0,1" without a tail of binary error. Group separators are left out so that 12000
    // stays one unbroken number.
    QLocale russian(QLocale::Russian, QLocale::Russia);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    return russian.toString(number, 'g', 15);
}

// A partial answer is marked with its credit; a full one goes alone.
QString WithCredit(const QString& answer, Credit credit)
{
    return credit >= kFullCredit ? answer
                                 : answer + QStringLiteral(" (") + PercentText(credit) + ')';
}

// Walks the options in the order this variant shows them, so the letters follow its shuffle: if
// the options stand as c, a, b and a is the right one, its index is 1 and the key says "Б". With
// no option of positive credit the result is an empty string.
QString ChoiceKey(const Question& question, const AskedItem& item)
{
    QStringList right;
    for (std::size_t i = 0; i < item.options.size(); ++i) {
        const Answer* answer = FindAnswer(question, item.options[i]);
        // Skipping an option does not touch the index, so the options after it keep the letters
        // they have on the page.
        if (answer == nullptr || answer->credit <= 0)
            continue;
        // A multiple choice's credits are shares of one answer: the letters say it.
        right << (question.type == QuestionType::SingleChoice
                      ? WithCredit(OptionMark(i), answer->credit)
                      : OptionMark(i));
    }
    return right.join(QStringLiteral(", "));
}

// Needs no AskedItem, since a typed answer does not depend on how the variant was shuffled.
// Accepted answers keep the question's order and are joined by a semicolon, because a comma is
// already the decimal sign: "0,25; 0,5".
QString TypedKey(const Question& question)
{
    QStringList right;
    for (const Answer& answer : question.answers) {
        if (answer.credit <= 0)
            continue;
        QString shown = answer.text.text;
        // For a number the key is made from the value, not the answer's text, and a tolerance is
        // shown only when it is above zero.
        if (question.type == QuestionType::Numerical) {
            shown = NumberText(answer.value);
            if (answer.tolerance > 0)
                shown += QStringLiteral(" ± ") + NumberText(answer.tolerance);
        }
        right << WithCredit(shown, answer.credit);
    }
    return right.join(QStringLiteral("; "));
}

// Ties a prompt's number to the letter of its text among the shown choices: if the second prompt's
// text stands first on the right, the pair is "2 — А". The search is by text and takes the first
// match, so answers with equal texts get the same letter.
QString MatchingKey(const Question& question, const AskedItem& item)
{
    QStringList pairs;
    for (std::size_t i = 0; i < item.options.size(); ++i) {
        const Answer* answer = FindAnswer(question, item.options[i]);
        // An answer that was not found and a text missing from the choices both give end(), so the
        // one test below leaves out either, and the other pairs keep their numbers.
        const auto choice = answer == nullptr ? item.choices.end()
                                              : std::find(item.choices.begin(), item.choices.end(),
                                                          answer->text.text);
        if (choice != item.choices.end())
            pairs << QStringLiteral("%1 — %2").arg(i + 1).arg(
                OptionMark(std::size_t(choice - item.choices.begin())));
    }
    return pairs.join(QStringLiteral(", "));
}

// The question's answers stand in the right order, the item's options in the shown one. Each
// answer is looked up among the options: for answers a, b, c shown as c, a, b the positions are 1,
// 2, 0 and the key reads "Б, В, А".
QString OrderingKey(const Question& question, const AskedItem& item)
{
    QStringList order;
    for (const Answer& answer : question.answers) {
        const auto shown = std::find(item.options.begin(), item.options.end(), answer.id);
        if (shown != item.options.end())
            order << OptionMark(std::size_t(shown - item.options.begin()));
    }
    return order.join(QStringLiteral(", "));
}

QString KeyOf(const Question& question, const AskedItem& item)
{
    // There is no default label, so a compiler that warns about unhandled enumerators will point
    // here when a question type is added. The same holds for the other switches on the type below.
    switch (question.type) {
    case QuestionType::SingleChoice:
    case QuestionType::MultipleChoice: return ChoiceKey(question, item);
    case QuestionType::ShortAnswer:
    case QuestionType::Numerical: return TypedKey(question);
    case QuestionType::Matching: return MatchingKey(question, item);
    case QuestionType::Ordering: return OrderingKey(question, item);
    case QuestionType::Description: break;
    }
    return {};
}

QString Instruction(const Question& question)
{
    switch (question.type) {
    case QuestionType::SingleChoice: return QStringLiteral("Обведите букву одного ответа.");
    case QuestionType::MultipleChoice: return QStringLiteral("Обведите буквы всех верных ответов.");
    case QuestionType::ShortAnswer: return QStringLiteral("Впишите ответ.");
    case QuestionType::Numerical: return QStringLiteral("Впишите число.");
    case QuestionType::Matching:
        return QStringLiteral("Запишите к каждой цифре букву подходящего ответа.");
    case QuestionType::Ordering: return QStringLiteral("Запишите буквы в верном порядке.");
    case QuestionType::Description: break;
    }
    return {};
}

// One blank serves for the pupil's name, an answer line and the gap inside a sentence.
const QString kBlank = QStringLiteral("________________");

// An option whose answer is not found still gets its line and letter, with nothing after it;
// dropping it would shift the letters that ChoiceKey and OrderingKey count by index.
QString OptionsHtml(const Question& question, const AskedItem& item)
{
    QString html;
    for (std::size_t i = 0; i < item.options.size(); ++i) {
        const Answer* answer = FindAnswer(question, item.options[i]);
        // Both strings go into a single arg call, which fills the places in one pass, so a "%1"
        // inside an answer's text is printed as written.
        html += QStringLiteral("<p style=\"margin-left: 20px\">%1) %2</p>")
                    .arg(OptionMark(i), answer ? HtmlOf(answer->text) : QString());
    }
    return html;
}

// Lays prompts on the left with numbers and choices on the right with letters; a row pairs them by
// position only, not by meaning. The longer side sets the number of rows: three prompts and five
// choices make five rows, the last two with an empty left cell.
QString MatchingHtml(const Question& question, const AskedItem& item)
{
    QString html = QStringLiteral("<table cellpadding=\"4\" style=\"margin-left: 20px\">");
    for (std::size_t row = 0; row < std::max(item.options.size(), item.choices.size()); ++row) {
        html += QStringLiteral("<tr><td>");
        if (row < item.options.size()) {
            const Answer* answer = FindAnswer(question, item.options[row]);
            html += QStringLiteral("%1. %2").arg(row + 1).arg(answer ? HtmlOf(answer->prompt)
                                                                     : QString());
        }
        html += QStringLiteral("</td><td width=\"40\"></td><td>");
        if (row < item.choices.size()) {
            // The right-hand text as the answer holding it has it, pictures and all.
            const QString& choice = item.choices[row];
            const auto holder =
                std::find_if(question.answers.begin(), question.answers.end(),
                             [&](const Answer& answer) { return answer.text.text == choice; });
            // A choice that matches no answer's text is still printed, as escaped plain text, so
            // its letter is not lost.
            html += QStringLiteral("%1) %2").arg(OptionMark(row), holder != question.answers.end()
                                                                      ? HtmlOf(holder->text)
                                                                      : choice.toHtmlEscaped());
        }
        html += QStringLiteral("</td></tr>");
    }
    return html + QStringLiteral("</table>");
}

QString AnswerPlaceHtml(const Question& question, const AskedItem& item)
{
    switch (question.type) {
    case QuestionType::SingleChoice:
    case QuestionType::MultipleChoice:
    case QuestionType::Ordering: return OptionsHtml(question, item);
    case QuestionType::Matching:
        return MatchingHtml(question, item) +
               QStringLiteral("<p style=\"margin-left: 20px\">Ответ: %1</p>").arg(kBlank);
    case QuestionType::ShortAnswer:
    case QuestionType::Numerical:
        // A missing word is written into its sentence.
        return question.textAfter.empty()
                   ? QStringLiteral("<p style=\"margin-left: 20px\">Ответ: %1</p>").arg(kBlank)
                   : QString();
    case QuestionType::Description: break;
    }
    return {};
}

// Puts together the number with its instruction, the text, the gap if there is one, and the place
// for the answer. A number of 0 stands for a description and drops both number and instruction.
QString QuestionHtml(const Question& question, const AskedItem& item, int number)
{
    QString html = QStringLiteral("<p style=\"margin-top: 14px\">");
    if (number > 0)
        html += QStringLiteral("<b>%1.</b> <i>%2</i>").arg(number).arg(Instruction(question));
    html += QStringLiteral("</p>") + HtmlOf(question.text);
    // Text after the gap means the blank goes here, inside the sentence; AnswerPlaceHtml tests the
    // same field and then adds no second blank for a typed answer.
    if (!question.textAfter.empty())
        html += QStringLiteral(" %1 ").arg(kBlank) + HtmlOf(question.textAfter);
    return html + AnswerPlaceHtml(question, item);
}

// The title is escaped here but the heading goes in as HTML, so callers must pass their own fixed
// words, as both do now.
QString Heading(const QString& heading, const QString& title, bool newPage)
{
    return QStringLiteral("<h2%1>%2</h2><p>%3</p>")
        .arg(newPage ? QStringLiteral(" style=\"page-break-before: always\"") : QString(), heading,
             title.toHtmlEscaped());
}

QString VariantHtml(const Test& test, const PaperVariant& variant, bool first)
{
    // arg replaces every "%1", so the pair makes a line of double length for the name. It applies
    // to this last literal alone, not to the heading joined before it.
    QString html = Heading(QStringLiteral("Вариант %1").arg(variant.number), test.title, !first) +
                   QStringLiteral("<p>Фамилия и имя: %1%1 &nbsp; Класс: ______</p>").arg(kBlank);
    int number = 0;
    for (const AskedItem& item : variant.items) {
        // A question no longer found in the test is passed over without using up a number.
        // VariantKey must skip in the same way, or the key's numbers would drift from the page.
        const Question* question = FindQuestion(test, item.questionId);
        if (question == nullptr)
            continue;
        // Only questions that ask take a number: a choice, a description and an ordering are
        // numbered 1, none, 2.
        const bool asks = question->type != QuestionType::Description;
        html += QuestionHtml(*question, item, asks ? ++number : 0);
    }
    return html;
}

QString KeyHtml(const Test& test, const PaperVariant& variant)
{
    QString html =
        Heading(QStringLiteral("Ключ к варианту %1").arg(variant.number), test.title, true);
    // The answers come from VariantKey as plain text, so the whole line is escaped here, once.
    for (const KeyLine& line : VariantKey(test, variant))
        html += QStringLiteral("<p>%1. %2</p>").arg(line.number).arg(line.answer.toHtmlEscaped());
    return html;
}

QString PaperHtml(const Test& test, const std::vector<PaperVariant>& variants, bool withKeys)
{
    QString html;
    // The text so far is empty only for the first variant, which therefore asks for no page break;
    // one there could leave a blank sheet in front.
    for (const PaperVariant& variant : variants)
        html += VariantHtml(test, variant, html.isEmpty());
    // Without the test's key VariantKey returns nothing, and the sheets would be bare headings, so
    // they are left out. Keys follow after all the variants, which keeps the pupils' pages
    // together.
    if (withKeys && !test.withoutKey) {
        for (const PaperVariant& variant : variants)
            html += KeyHtml(test, variant);
    }
    return html;
}

// The pages' text with the test's own pictures and nothing from anywhere
// else. A name no picture has gets a grey box: left without an image, Qt
// would open a file of that name in the current folder (the copy that
// QTextDocument prints from asks this one).
class PaperDocument : public QTextDocument {
public:
    explicit PaperDocument(PaperPictures pictures) : pictures_(std::move(pictures))
    {
        // DejaVu has every Cyrillic letter and the signs the keys use (±, —);
        // the PDF carries the letters it uses, so any reader shows them.
        setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        // A QImage made from a size alone has undefined pixels until it is filled.
        missing_.fill(Qt::lightGray);
    }

    // Called by the document when it needs something the HTML names. The name as a string must
    // equal the key in the picture map; requests for anything but an image, such as a style sheet,
    // get an empty value.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource)
            return {};
        const auto it = pictures_.find(name.toString());
        // A null image in the map counts as missing too, and gets the grey box.
        return it == pictures_.end() || it->second.isNull() ? missing_ : it->second;
    }

private:
    PaperPictures pictures_;
    QImage missing_{48, 36, QImage::Format_RGB32};
};

} // namespace

// Seeds run on from the first: three variants from seed 100 use 100, 101 and 102. A count of zero
// or less gives an empty list.
std::vector<PaperVariant> MakePaperVariants(const Test& test, int count, std::uint64_t firstSeed)
{
    std::vector<PaperVariant> variants;
    for (int number = 1; number <= count; ++number)
        variants.push_back({number, DrawRun(test, firstSeed + std::uint64_t(number - 1))});
    return variants;
}

// The alphabet holds 28 letters, each one QChar, so its size counts letters: index 0 is "А", 27 is
// "Я", and 28 is past the end and becomes "29".
QString OptionMark(std::size_t index)
{
    static const QString letters = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЭЮЯ");
    return index < std::size_t(letters.size()) ? QString(letters[qsizetype(index)])
                                               : QString::number(index + 1);
}

// Numbers the lines by the same skips as VariantHtml; change the rule in one and the other has to
// follow.
std::vector<KeyLine> VariantKey(const Test& test, const PaperVariant& variant)
{
    std::vector<KeyLine> key;
    if (test.withoutKey)
        return key;
    int number = 0;
    for (const AskedItem& item : variant.items) {
        const Question* question = FindQuestion(test, item.questionId);
        if (question == nullptr || question->type == QuestionType::Description)
            continue;
        // A question with no right answer to show still gets its line, with an empty answer, so
        // the numbers after it stay true.
        key.push_back({++number, KeyOf(*question, item)});
    }
    return key;
}

void PrintPaper(const Test& test, const std::vector<PaperVariant>& variants, bool withKeys,
                const PaperPictures& pictures, QPagedPaintDevice& device)
{
    PaperPictures fitted;
    for (const auto& [name, image] : pictures) {
        // One side over its bound is enough, and the proportions are kept: 1120 × 630 becomes 560
        // × 315, with the width as the tighter bound.
        const bool large = image.width() > kPictureWidth || image.height() > kPictureHeight;
        fitted[name] = large ? image.scaled(kPictureWidth, kPictureHeight, Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation)
                             : image;
    }
    // The document takes over the fitted pictures before it gets its HTML, so they are there when
    // the layout asks for them.
    PaperDocument document(std::move(fitted));
    document.setHtml(PaperHtml(test, variants, withKeys));
    document.print(&device);
}

QByteArray PaperPdf(const Test& test, const std::vector<PaperVariant>& variants, bool withKeys,
                    const PaperPictures& pictures)
{
    QByteArray bytes;
    {
        // The inner block destroys the writer and then the buffer before the bytes are returned,
        // so nothing that writes into them is left.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Set before printing starts, because the pages are laid out to the size the device has
        // then.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(test.title);
        writer.setCreator(QStringLiteral("Зачёт: редактор тестов"));
        PrintPaper(test, variants, withKeys, pictures, writer);
    }
    return bytes;
}
