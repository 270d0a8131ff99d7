/*
 * Converts between Aiken text and the Test structure. On import AikenReader walks the trimmed
 * lines as a small state machine: question_ holds the question being built, and the shape of each
 * line decides whether it is opened, extended, finished or dropped. On export AikenWriter goes
 * over the questions in order, writes those that fit and leaves notes about the rest. Both keep a
 * running question number, which their notes quote.
 */
#include "testfile/aiken.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& OptionLine()
{
    // One capital Latin letter, a dot or bracket, then at least one space: "B) Two" gives "B" and
    // "Two", while "b) Two" and "B)Two" do not match.
    static const QRegularExpression option(QStringLiteral("^([A-Z])[.)]\\s+(.*)$"));
    return option;
}

const QRegularExpression& AnswerLine()
{
    static const QRegularExpression answer(QStringLiteral("^ANSWER:\\s*([A-Z])\\s*$"));
    return answer;
}

// Good for one Run, which moves the result out.
class AikenReader {
public:
    explicit AikenReader(QString title) { result_.test.title = std::move(title); }

    Imported Run(const QString& text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty()) {
                if (question_)
                    Skip(start_, QStringLiteral("нет строки «ANSWER: …»"));
                // Has to follow Skip, which sets the flag: this blank line already ends the bad
                // question, so the next line may open a new one.
                skipping_ = false;
                continue;
            }
            // With no question open, a line is taken as question text whatever its shape.
            if (!question_) {
                Start(line, int(i + 1));
            } else if (const auto option = OptionLine().match(line); option.hasMatch()) {
                Option(option, int(i + 1));
            } else if (const auto answer = AnswerLine().match(line); answer.hasMatch()) {
                Finish(answer.captured(1)[0], int(i + 1));
            } else {
                Skip(int(i + 1), QStringLiteral("ожидался вариант «A. …» или «ANSWER: A»"));
            }
        }
        // The last question may end with the text, without a blank line to close it.
        if (question_)
            Skip(start_, QStringLiteral("нет строки «ANSWER: …»"));
        return std::move(result_);
    }

private:
    void Start(const QString& line, int number)
    {
        if (skipping_)
            return; // the rest of a question already skipped, up to the blank line
        // Counted on opening, so a skipped question keeps its number: after a bad second question
        // the next one is 3.
        ++number_;
        start_ = number;
        question_ = Question{};
        question_->type = QuestionType::SingleChoice;
        question_->text = {TextFormat::Plain, line};
        letters_.clear();
    }

    void Option(const QRegularExpressionMatch& option, int line)
    {
        const QChar letter = option.captured(1)[0];
        // Letters must run from A without gaps: after two options letters_ is "AB", and only 'A' +
        // 2, C, is accepted. This keeps a letter's position in letters_ equal to its index in the
        // answers, which Finish relies on. After Z no letter fits, so a 27th option drops the
        // question.
        if (letter != QChar(char16_t(u'A' + letters_.size()))) {
            Skip(line, QStringLiteral("вариант «%1» не по порядку букв").arg(letter));
            return;
        }
        letters_ += letter;
        question_->answers.push_back(
            {{}, {TextFormat::Plain, option.captured(2).trimmed()}, {}, 0, 0, 0, {}});
    }

    void Finish(QChar letter, int line)
    {
        // With letters_ "ABC" the answer C gives index 2; a letter that was not among the options
        // gives -1.
        const qsizetype index = letters_.indexOf(letter);
        if (question_->answers.size() < 2) {
            Skip(line, QStringLiteral("у вопроса меньше двух вариантов"));
            return;
        }
        if (index < 0) {
            Skip(line, QStringLiteral("ответа «%1» нет среди вариантов").arg(letter));
            return;
        }
        question_->answers[std::size_t(index)].credit = kFullCredit;
        result_.test.questions.push_back(std::move(*question_));
        // A moved-from optional still holds a value; without the reset the next line would be read
        // as part of this question.
        question_.reset();
    }

    // Drops the open question and makes Start ignore the lines left of it until a blank line.
    void Skip(int line, const QString& why)
    {
        result_.notes.push_back({number_, line, why + QStringLiteral(", вопрос пропущен")});
        question_.reset();
        skipping_ = true;
    }

    Imported result_;
    std::optional<Question> question_;
    QString letters_;
    int number_ = 0;
    int start_ = 0;
    bool skipping_ = false;
};

class AikenWriter {
public:
    explicit AikenWriter(const Test& test) : test_(test) {}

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

    // Aiken is one line of plain text: tags go, entities are read.
    static QString OneLine(const RichText& text)
    {
        if (text.format != TextFormat::Html)
            return text.text.simplified();
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        QString plain = text.text;
        // Tags are removed before entities are read, so that "&lt;b&gt;" survives as the visible
        // text "<b>".
        plain.remove(tag);
        // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and reading "&amp;"
        // first would turn it into "<".
        plain.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&nbsp;"), QLatin1String(" "))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        return plain.simplified();
    }

    void Write(const Question& question)
    {
        int right = 0;
        for (const Answer& answer : question.answers)
            right += answer.credit == kFullCredit ? 1 : 0;
        // Options are lettered A to Z, so a 27th would have no letter.
        if (question.type != QuestionType::SingleChoice || right != 1 ||
            question.answers.size() > 26) {
            Note(QStringLiteral(
                "в Aiken есть только выбор одного верного ответа из 2–26, вопрос не записан"));
            return;
        }
        // Called only for a question that will be written, so a refused one leaves a single note.
        Losses(question);
        out_ += OneLine(question.text) + QLatin1Char('\n');
        QChar answerLetter;
        for (std::size_t i = 0; i < question.answers.size(); ++i) {
            const QChar letter(char16_t(u'A' + i));
            out_ += QStringLiteral("%1. %2\n").arg(letter).arg(OneLine(question.answers[i].text));
            if (question.answers[i].credit == kFullCredit)
                answerLetter = letter;
        }
        out_ += QStringLiteral("ANSWER: %1\n\n").arg(answerLetter);
        ++result_.written;
    }

    // Gathers the flags over all answers first, so each kind of loss is noted once per question.
    void Losses(const Question& question)
    {
        bool feedback = !question.feedback.empty();
        bool partial = false;
        bool formatted = question.text.format != TextFormat::Plain ||
                         question.text.text.contains(QLatin1Char('\n'));
        for (const Answer& answer : question.answers) {
            feedback = feedback || !answer.feedback.empty();
            partial = partial || (answer.credit != 0 && answer.credit != kFullCredit);
            formatted = formatted || answer.text.format != TextFormat::Plain;
        }
        if (!question.name.isEmpty())
            Note(QStringLiteral("название вопроса в Aiken не переносится"));
        if (feedback)
            Note(QStringLiteral("отзывы в Aiken не переносятся"));
        if (partial)
            Note(QStringLiteral("частичные оценки ответов в Aiken не переносятся"));
        if (formatted)
            Note(QStringLiteral("оформление и переводы строк в Aiken не переносятся"));
        if (ShowsPicture(question))
            Note(QStringLiteral("рисунки в Aiken не переносятся"));
    }

    // Held by reference: the test has to outlive the writer.
    const Test& test_;
    Exported result_;
    QString out_;
    int number_ = 0;
};

} // namespace

Imported ImportAiken(const QByteArray& source, const QString& title)
{
    Imported imported = AikenReader(title).Run(SourceText(source));
    // The reader gives no ids of its own, and an Imported test must have them.
    AssignMissingIds(imported.test);
    return imported;
}

Exported ExportAiken(const Test& test) { return AikenWriter(test).Run(); }
