/*
 * Converts between GIFT text and the Test structure. Import goes from coarse to fine: GiftReader
 * cuts the source into chunks at blank lines, Parse splits a chunk into name, format, text and
 * answer block, and Answers picks the question type from the block. Delimiters are sought in text
 * that is still escaped, and backslashes are taken out only of pieces already cut, since doing it
 * earlier would turn an escaped delimiter into a real one. Export works the other way round:
 * GiftWriter escapes each text and then puts the delimiters between them.
 */
#include "testfile/gift.h"

#include <QRegularExpression>

namespace {

// The characters Escaped puts a backslash before: those the reader looks for as delimiters, and
// the backslash itself.
const QString kSpecial = QStringLiteral("~=#{}:\\");

bool IsEscaped(const QString& text, qsizetype at)
{
    // An odd run of backslashes escapes the character after it. In "\\#" the two make one literal
    // backslash and the "#" counts as a delimiter; with three, the "#" is literal too.
    qsizetype slashes = 0;
    while (at - slashes - 1 >= 0 && text[at - slashes - 1] == QLatin1Char('\\'))
        ++slashes;
    return slashes % 2 == 1;
}

// The first unescaped `what` at or after `from`, or -1.
qsizetype FindUnescaped(const QString& text, const QString& what, qsizetype from = 0)
{
    // Only the first character of a hit is tested, and after an escaped one the search moves on by
    // one: in "\:::" the hit at 1 is passed over and the one at 2 returned.
    for (qsizetype at = text.indexOf(what, from); at >= 0; at = text.indexOf(what, at + 1)) {
        if (!IsEscaped(text, at))
            return at;
    }
    return -1;
}

QString Unescaped(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "\n" becomes a line feed, and any other escaped character stands for itself. A lone
        // backslash at the very end is kept.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[++i];
            plain += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
        } else {
            plain += text[i];
        }
    }
    // Trimmed last, so line feeds that came from escapes at either end go too.
    return plain.trimmed();
}

QString Escaped(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // A real line feed must not be written: two in a row would make a blank line, which ends
        // the chunk on reading.
        if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (kSpecial.contains(c))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out;
}

// --- reading ---

struct Chunk {
    // The source lines joined by line feeds, still escaped and without comment lines.
    QString text;
    // The source line where the chunk starts, from 1; the notes on the question quote it.
    int line = 0;
    QString id; // from a "// id: …" comment before it
};

// Good for one Run, which moves the result out. The category and the question number carry over
// from chunk to chunk, so chunks must be taken in source order.
class GiftReader {
public:
    explicit GiftReader(QString title) { result_.test.title = std::move(title); }

    Imported Run(const QString& source)
    {
        for (const Chunk& chunk : Chunks(source))
            Take(chunk);
        return std::move(result_);
    }

private:
    void Note(int line, const QString& text) { result_.notes.push_back({number_, line, text}); }

    std::vector<Chunk> Chunks(const QString& source)
    {
        // An id is 1 to 40 Latin letters, digits or hyphens; a comment with anything else is
        // passed over like other comments.
        static const QRegularExpression idComment(
            QStringLiteral("^//\\s*id:\\s*([A-Za-z0-9-]{1,40})\\s*$"));
        std::vector<Chunk> chunks;
        Chunk current;
        QString pendingId;
        const QStringList lines = source.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.startsWith(QLatin1String("//"))) {
                // The id waits for the next chunk to start, across blank lines if need be; of
                // several in a row the last one counts.
                if (const auto match = idComment.match(line); match.hasMatch())
                    pendingId = match.captured(1);
                // A comment line does not end a chunk, so it may stand in the middle of a
                // question.
                continue;
            }
            if (line.isEmpty()) {
                // The exchange leaves current empty for the next chunk, and further blank lines
                // then add nothing.
                if (!current.text.isEmpty())
                    chunks.push_back(std::exchange(current, {}));
                continue;
            }
            if (current.text.isEmpty()) {
                current.line = int(i + 1);
                current.id = std::exchange(pendingId, {});
            } else {
                current.text += QLatin1Char('\n');
            }
            // The line is added as it stands; the trimmed copy served only for the tests above.
            current.text += lines[i];
        }
        // The last chunk may have no blank line after it.
        if (!current.text.isEmpty())
            chunks.push_back(current);
        return chunks;
    }

    void Take(const Chunk& chunk)
    {
        if (chunk.text.startsWith(QLatin1String("$CATEGORY:"))) {
            // 10 is the length of "$CATEGORY:", and only the chunk's first line is read. The
            // category holds for the questions after it until another such chunk.
            category_ = chunk.text.mid(10).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (category_.startsWith(QLatin1String("$course$/")))
                category_ = category_.mid(9);
            return;
        }
        // Counted before parsing, so a skipped question keeps its number, while category chunks
        // are not counted.
        ++number_;
        Question question;
        question.id = chunk.id;
        question.category = category_;
        // Parse has left a note saying why.
        if (!Parse(chunk, question))
            return;
        result_.test.questions.push_back(std::move(question));
    }

    // Takes the parts off from the left: "::Sum::[html]2+2 {=4} apples" gives the name "Sum", the
    // format HTML, the text "2+2", the block "=4" and the text after it "apples". False means the
    // question is dropped with a note.
    bool Parse(const Chunk& chunk, Question& question)
    {
        QString text = chunk.text.trimmed();
        if (text.startsWith(QLatin1String("::"))) {
            // The search starts at 2, past the opening "::", which it would otherwise find again.
            const qsizetype end = FindUnescaped(text, QStringLiteral("::"), 2);
            if (end < 0) {
                Note(chunk.line, QStringLiteral("название без закрывающего «::», вопрос пропущен"));
                return false;
            }
            question.name = Unescaped(text.mid(2, end - 2));
            text = text.mid(end + 2).trimmed();
        }
        const TextFormat format = TakeFormat(text);
        const qsizetype open = FindUnescaped(text, QStringLiteral("{"));
        // Without an answer block there is nothing to answer, so the chunk is a description.
        if (open < 0) {
            question.type = QuestionType::Description;
            question.text = Text(format, text, chunk.line);
            return true;
        }
        const qsizetype close = FindUnescaped(text, QStringLiteral("}"), open);
        if (close < 0) {
            Note(chunk.line, QStringLiteral("нет закрывающей «}», вопрос пропущен"));
            return false;
        }
        question.text = Text(format, text.left(open), chunk.line);
        const QString after = text.mid(close + 1).trimmed();
        if (!after.isEmpty())
            question.textAfter = Text(format, after, chunk.line);
        return Answers(text.mid(open + 1, close - open - 1).trimmed(), format, chunk.line,
                       question);
    }

    // Takes the format prefix off `text` itself. "[moodle]" counts as plain, and any other
    // bracketed word stays part of the text.
    static TextFormat TakeFormat(QString& text)
    {
        static const QRegularExpression prefix(
            QStringLiteral("^\\[(html|moodle|plain|markdown)\\]"));
        const QRegularExpressionMatch match = prefix.match(text);
        if (!match.hasMatch())
            return TextFormat::Plain;
        text = text.mid(match.capturedLength()).trimmed();
        if (match.captured(1) == QLatin1String("html"))
            return TextFormat::Html;
        if (match.captured(1) == QLatin1String("markdown"))
            return TextFormat::Markdown;
        return TextFormat::Plain;
    }

    RichText Text(TextFormat format, const QString& escaped, int line)
    {
        // Unescaped before cleaning, so the cleaner sees the markup in its final form.
        return SafeText({format, Unescaped(escaped)}, number_, line, result_.notes);
    }

    bool Answers(QString block, TextFormat format, int line, Question& question)
    {
        // The general feedback goes first: left in the block, its "#" would be read as the start
        // of an answer's feedback. "=4 ####Well done" leaves "=4".
        const qsizetype general = FindUnescaped(block, QStringLiteral("####"));
        if (general >= 0) {
            question.feedback = Text(format, block.mid(general + 4), line);
            block = block.left(general).trimmed();
        }
        // The word must fill the block or be followed by "#", so a block that merely begins with
        // T, such as "Tom", is not taken for true.
        static const QRegularExpression trueFalse(QStringLiteral("^(T|TRUE|F|FALSE)(#|$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        // Tested after the feedback is cut off, so a block holding nothing but general feedback
        // counts as empty too.
        if (block.isEmpty()) {
            Note(line, QStringLiteral("вопрос-эссе («{}») не поддерживается, вопрос пропущен"));
            return false;
        }
        if (const auto match = trueFalse.match(block); match.hasMatch())
            return TrueFalse(block, match.captured(1).toUpper().startsWith(QLatin1Char('T')),
                             format, line, question);
        // A leading "#" marks a numerical question; Numbers gets the block without it.
        if (block.startsWith(QLatin1Char('#')))
            return Numbers(block.mid(1), format, line, question);
        return Choices(block, format, line, question);
    }

    bool TrueFalse(const QString& block, bool isTrue, TextFormat format, int line,
                   Question& question)
    {
        // The first feedback belongs to the wrong answer and the second to the right one:
        // "TRUE#No#Yes" gives "No" to «Неверно» and "Yes" to «Верно».
        const QStringList parts = SplitUnescaped(block, QLatin1Char('#'));
        question.type = QuestionType::SingleChoice;
        question.trueFalse = true;
        Answer yes{
            {}, {TextFormat::Plain, QStringLiteral("Верно")}, {}, 0, 0, isTrue ? kFullCredit : 0,
            {}};
        Answer no{
            {}, {TextFormat::Plain, QStringLiteral("Неверно")}, {}, 0, 0, isTrue ? 0 : kFullCredit,
            {}};
        // References, so that the feedback lands in yes and no before they are copied into the
        // question.
        Answer& right = isTrue ? yes : no;
        Answer& wrong = isTrue ? no : yes;
        if (parts.size() > 1)
            wrong.feedback = Text(format, parts[1], line);
        if (parts.size() > 2)
            right.feedback = Text(format, parts[2], line);
        // True comes first whichever is right; the writer's TrueFalse reads the answers by this
        // order.
        question.answers = {yes, no};
        return true;
    }

    // The parts stay escaped, and there is at least one: "a#b\#c" gives "a" and "b\#c".
    static QStringList SplitUnescaped(const QString& text, QChar separator)
    {
        QStringList parts;
        qsizetype start = 0;
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (text[at] == separator && !IsEscaped(text, at)) {
                parts << text.mid(start, at - start);
                start = at + 1;
            }
        }
        parts << text.mid(start);
        return parts;
    }

    // The answers of a block, each with its mark ('=' or '~'), optional
    // weight, text and feedback.
    struct Item {
        QChar mark;
        // Empty where the item has no "%n%"; the caller then picks the default credit.
        std::optional<Credit> weight;
        QString text;
        QString feedback;
        bool hasFeedback = false;
    };

    // Cuts the block at each unescaped mark, then splits every item further: "=%50%Paris#Close"
    // gives the mark "=", the weight from "50", the text "Paris" and the feedback "Close". Text
    // and feedback stay escaped.
    static std::vector<Item> Items(const QString& block, const QString& marks)
    {
        std::vector<Item> items;
        for (qsizetype at = 0; at < block.size(); ++at) {
            // Text before the first mark is dropped, so a block without marks gives no items;
            // Numbers depends on that.
            if (marks.contains(block[at]) && !IsEscaped(block, at))
                items.push_back({block[at], {}, {}, {}, false});
            else if (!items.empty())
                items.back().text += block[at];
        }
        static const QRegularExpression weight(QStringLiteral("^%(-?\\d+(?:\\.\\d+)?)%"));
        for (Item& item : items) {
            if (const auto match = weight.match(item.text); match.hasMatch()) {
                item.weight = CreditFromText(match.captured(1));
                item.text = item.text.mid(match.capturedLength());
            }
            const qsizetype hash = FindUnescaped(item.text, QStringLiteral("#"));
            if (hash >= 0) {
                item.feedback = item.text.mid(hash + 1);
                item.hasFeedback = true;
                item.text = item.text.left(hash);
            }
        }
        return items;
    }

    bool Choices(const QString& block, TextFormat format, int line, Question& question)
    {
        const std::vector<Item> items = Items(block, QStringLiteral("=~"));
        if (items.empty()) {
            Note(line,
                 QStringLiteral("в «{…}» нет ни одного ответа («=» или «~»), вопрос пропущен"));
            return false;
        }
        bool matching = false;
        bool anyWrong = false;
        bool anyRight = false;
        for (const Item& item : items) {
            // One unescaped "->" in any item makes the whole block a matching question.
            matching = matching || FindUnescaped(item.text, QStringLiteral("->")) >= 0;
            anyWrong = anyWrong || item.mark == QLatin1Char('~');
            anyRight = anyRight || item.mark == QLatin1Char('=');
        }
        if (matching)
            return Matching(items, format, line, question);
        // The marks alone decide: "=4 =four" is a short answer, "=4 ~5" a single choice, and
        // "~%50%2 ~%50%3 ~4", with no "=", a multiple choice.
        question.type =
            !anyWrong ? QuestionType::ShortAnswer
                      : (anyRight ? QuestionType::SingleChoice : QuestionType::MultipleChoice);
        for (const Item& item : items) {
            Answer answer;
            const bool right = item.mark == QLatin1Char('=');
            // A written weight overrides what the mark means by itself, so "=%50%" is a half-right
            // answer.
            answer.credit = item.weight.value_or(right ? kFullCredit : 0);
            // A short answer is kept as plain text whatever the format of the question, and so is
            // not cleaned as HTML.
            answer.text = question.type == QuestionType::ShortAnswer
                              ? RichText{TextFormat::Plain, Unescaped(item.text)}
                              : Text(format, item.text, line);
            answer.feedback = Text(format, item.feedback, line);
            question.answers.push_back(std::move(answer));
        }
        // A short answer may have a single accepted answer; a choice needs two to choose from.
        if (question.type != QuestionType::ShortAnswer && question.answers.size() < 2) {
            Note(line, QStringLiteral("у вопроса с выбором один ответ, вопрос пропущен"));
            return false;
        }
        return true;
    }

    bool Matching(const std::vector<Item>& items, TextFormat format, int line, Question& question)
    {
        question.type = QuestionType::Matching;
        for (const Item& item : items) {
            const qsizetype arrow = FindUnescaped(item.text, QStringLiteral("->"));
            // One item with "~" or without an arrow drops the whole question, not just the pair.
            if (item.mark != QLatin1Char('=') || arrow < 0) {
                Note(line, QStringLiteral("в вопросе на соответствие каждый ответ — «=левое -> "
                                          "правое», вопрос пропущен"));
                return false;
            }
            Answer answer;
            answer.prompt = Text(format, item.text.left(arrow), line);
            // The arrow is two characters long. The right side is always plain, while the left one
            // follows the question's format.
            answer.text = {TextFormat::Plain, Unescaped(item.text.mid(arrow + 2))};
            // Lost feedback is only noted; the pair is still taken.
            if (item.hasFeedback)
                Note(line, QStringLiteral("отзыв к паре соответствия не переносится"));
            question.answers.push_back(std::move(answer));
        }
        return true;
    }

    bool Numbers(const QString& block, TextFormat format, int line, Question& question)
    {
        question.type = QuestionType::Numerical;
        std::vector<Item> items = Items(block, QStringLiteral("="));
        // A lone number may come without "=", and then Items finds nothing. A mark is put in front
        // and the block read again, so "3.14:0.01" is taken as "=3.14:0.01".
        if (items.empty())
            items = Items(QLatin1Char('=') + block, QStringLiteral("="));
        static const QRegularExpression range(
            QStringLiteral("^(-?[\\d.eE+-]+)\\s*\\.\\.\\s*(-?[\\d.eE+-]+)$"));
        for (const Item& item : items) {
            const QString text = Unescaped(item.text);
            Answer answer;
            answer.credit = item.weight.value_or(kFullCredit);
            answer.feedback = Text(format, item.feedback, line);
            bool ok = false;
            // True from the start, because the tolerance may be left out.
            bool okTolerance = true;
            if (const auto match = range.match(text); match.hasMatch()) {
                const double low = match.captured(1).toDouble(&ok);
                const double high = match.captured(2).toDouble(&okTolerance);
                // A range is stored as its middle and half its width: "1..5" gives the value 3 and
                // the tolerance 2. A reversed one, "5..1", gives -2 and is refused below.
                answer.value = (low + high) / 2;
                answer.tolerance = (high - low) / 2;
            } else {
                // The value stands before the first colon and the tolerance after it: "3.14:0.01"
                // gives 3.14 and 0.01.
                answer.value = text.section(QLatin1Char(':'), 0, 0).trimmed().toDouble(&ok);
                if (text.contains(QLatin1Char(':')))
                    answer.tolerance =
                        text.section(QLatin1Char(':'), 1).trimmed().toDouble(&okTolerance);
            }
            if (!ok || !okTolerance || answer.tolerance < 0) {
                Note(line, QStringLiteral(
                               "«%1» — не число, не «число:допуск» и не «от..до», вопрос пропущен")
                               .arg(text));
                return false;
            }
            question.answers.push_back(std::move(answer));
        }
        return true;
    }

    Imported result_;
    // From the last category chunk; empty until there is one.
    QString category_;
    int number_ = 0;
};

// --- writing ---

class GiftWriter {
public:
    explicit GiftWriter(const Test& test) : test_(test) {}

    Exported Run()
    {
        for (std::size_t i = 0; i < test_.questions.size(); ++i) {
            number_ = int(i + 1);
            Write(test_.questions[i]);
        }
        result_.bytes = out_.toUtf8();
        return std::move(result_);
    }

private:
    void Note(const QString& text) { result_.notes.push_back({number_, 0, text}); }

    void Write(const Question& question)
    {
        // Turned away before Losses, so that the refusal is its only note.
        if (question.type == QuestionType::Ordering) {
            Note(QStringLiteral("в GIFT нет вопросов на порядок, вопрос не записан"));
            return;
        }
        Losses(question);
        // A category line is written only on a change. A question without a category after one
        // that has it gets an empty line, which the reader takes as no category.
        if (question.category != category_) {
            category_ = question.category;
            out_ += QStringLiteral("$CATEGORY: %1\n\n").arg(category_);
        }
        // Has to follow the category line: the reader gives an id to the next chunk, and a
        // category chunk would use it up.
        out_ += QStringLiteral("// id: %1\n").arg(question.id);
        if (!question.name.isEmpty())
            out_ += QStringLiteral("::%1::").arg(Escaped(question.name));
        if (question.text.format == TextFormat::Html)
            out_ += QLatin1String("[html]");
        else if (question.text.format == TextFormat::Markdown)
            out_ += QLatin1String("[markdown]");
        out_ += Escaped(question.text.text);
        // A description goes without braces, which is how the reader knows it.
        if (question.type != QuestionType::Description) {
            // The general feedback comes last inside the braces, since the reader takes everything
            // after "####" as feedback.
            out_ += QLatin1String(" {") + Block(question) + Feedback(question) + QLatin1Char('}');
            if (!question.textAfter.empty())
                out_ += QLatin1Char(' ') + Escaped(question.textAfter.text);
        }
        // The blank line ends the chunk; without it the next question would run into this one.
        out_ += QLatin1String("\n\n");
        ++result_.written;
    }

    QString Feedback(const Question& question) const
    {
        return question.feedback.empty() ? QString()
                                         : QLatin1String("####") + Escaped(question.feedback.text);
    }

    // These losses do not stop the question from being written.
    void Losses(const Question& question)
    {
        if (ShowsPicture(question))
            Note(QStringLiteral("рисунки в GIFT не переносятся"));
        if (question.weight != 1)
            Note(QStringLiteral("вес вопроса в GIFT не переносится"));
        if (question.caseSensitive)
            Note(QStringLiteral("учёт регистра букв в GIFT не переносится"));
        if (!question.shuffleAnswers)
            Note(QStringLiteral("запрет перемешивать ответы в GIFT не переносится"));
    }

    // Only "%1" is replaced and the outer percent signs stay: a credit text of 50 gives "%50%".
    static QString Weight(Credit credit) { return QStringLiteral("%%1%").arg(CreditText(credit)); }

    static QString AnswerFeedback(const Answer& answer)
    {
        return answer.feedback.empty() ? QString()
                                       : QLatin1Char('#') + Escaped(answer.feedback.text);
    }

    QString Block(const Question& question)
    {
        switch (question.type) {
        case QuestionType::SingleChoice:
            return question.trueFalse ? TrueFalse(question) : Choices(question, true);
        case QuestionType::MultipleChoice: return Choices(question, false);
        case QuestionType::ShortAnswer: return Choices(question, true);
        case QuestionType::Numerical: return Numbers(question);
        case QuestionType::Matching: return Pairs(question);
        // Neither gets here with a block to write: Write turns orderings away and gives
        // descriptions no braces.
        case QuestionType::Ordering:
        case QuestionType::Description: break;
        }
        return {};
    }

    static QString TrueFalse(const Question& question)
    {
        // Needs two answers with the true one first, as the reader builds them.
        const Answer& yes = question.answers[0];
        const Answer& no = question.answers[1];
        const bool isTrue = yes.credit > no.credit;
        const Answer& right = isTrue ? yes : no;
        const Answer& wrong = isTrue ? no : yes;
        QString block = isTrue ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        // The wrong answer's feedback has the first place, so that place is written even when
        // empty: with feedback only for the right answer the block is "FALSE##Good".
        if (!wrong.feedback.empty() || !right.feedback.empty())
            block += QLatin1Char('#') + Escaped(wrong.feedback.text);
        if (!right.feedback.empty())
            block += QLatin1Char('#') + Escaped(right.feedback.text);
        return block;
    }

    // A single choice and a short answer write their full answers with
    // '=', any other with '~' and its weight; a multiple choice writes every
    // answer with '~', which is what makes it one. A single choice with no
    // full answer writes its best with "=%n%", so it stays a single choice.
    static QString Choices(const Question& question, bool single)
    {
        Credit best = 0;
        for (const Answer& answer : question.answers)
            best = std::max(best, answer.credit);
        QString block;
        bool markedRight = false;
        for (const Answer& answer : question.answers) {
            block += QLatin1Char(' ');
            const bool full = answer.credit == kFullCredit;
            // markedRight keeps a second equally good answer from getting "=": credits of 50, 50
            // and 0 percent give "=%50%a ~%50%b ~c".
            if (single && (full || (question.type == QuestionType::ShortAnswer) ||
                           (best < kFullCredit && answer.credit == best && !markedRight))) {
                block += QLatin1Char('=') + (full ? QString() : Weight(answer.credit));
                markedRight = true;
            } else {
                // A zero weight is left out, as the reader gives an unweighted "~" no credit.
                block +=
                    QLatin1Char('~') + (answer.credit == 0 ? QString() : Weight(answer.credit));
            }
            block += Escaped(answer.text.text) + AnswerFeedback(answer);
        }
        return block + QLatin1Char(' ');
    }

    static QString Numbers(const Question& question)
    {
        QString block = QStringLiteral("#");
        for (const Answer& answer : question.answers) {
            block += QLatin1String(" =");
            if (answer.credit != kFullCredit)
                block += Weight(answer.credit);
            // 17 significant digits are enough for a double to read back as the same value.
            block += QString::number(answer.value, 'g', 17);
            // A tolerance of 0 is left out: the value 3 with the tolerance 0.5 is written
            // "=3:0.5", an exact 3 just "=3".
            if (answer.tolerance != 0)
                block += QLatin1Char(':') + QString::number(answer.tolerance, 'g', 17);
            block += AnswerFeedback(answer);
        }
        return block + QLatin1Char(' ');
    }

    // Not static like the other block builders, because it leaves a note for each pair whose
    // feedback is lost.
    QString Pairs(const Question& question)
    {
        QString block;
        for (const Answer& answer : question.answers) {
            block += QStringLiteral(" =%1 -> %2")
                         .arg(Escaped(answer.prompt.text), Escaped(answer.text.text));
            if (!answer.feedback.empty())
                Note(QStringLiteral("отзыв к паре соответствия в GIFT не переносится"));
        }
        return block + QLatin1Char(' ');
    }

    const Test& test_;
    Exported result_;
    QString out_;
    // The category last written, to be compared with the next question's.
    QString category_;
    int number_ = 0;
};

} // namespace

Imported ImportGift(const QByteArray& source, const QString& title)
{
    QString text = SourceText(source);
    Imported imported = GiftReader(title).Run(text);
    // Fills in ids only where no "// id:" comment gave one.
    AssignMissingIds(imported.test);
    return imported;
}

Exported ExportGift(const Test& test) { return GiftWriter(test).Run(); }
