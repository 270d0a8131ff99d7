/*
 * Walks a test once and gathers its problems in a flat list, each with a severity, a question's id
 * where one fits and a Russian text. The helpers at the top reduce a rich text to what is seen of
 * it, and the search for empty or equal options and the word counts both rest on that view. The
 * checker goes through the questions first, noting the current one and its label for the messages,
 * then through groups, pictures and the time limit, which report without a current question.
 * Nothing stops at the first problem, so one pass reports them together. A test without its key
 * skips what only the key can answer.
 */
#include "testfile/testcheck.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>

#include "testfile/safehtml.h"
#include "testfile/testrun.h"
#include "testfile/testscoring.h"
#include "testfile/typedanswer.h"

namespace {

using Severity = TestProblem::Severity;

// What a pupil sees of a text: its words without the tags, and the pictures
// it shows by name, so that two options differing in a picture alone differ.
QString Visible(const RichText& text)
{
    // Text in another format is taken literally, so a "<" in it stays a character and is not read
    // as a tag.
    if (text.format != TextFormat::Html)
        return text.text.simplified();
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // The order matters: tags go first and entities are decoded after, so "&lt;b&gt;" stays as the
    // visible word "<b>" and is not stripped. Each tag becomes a space, so "one<br>two" gives "one
    // two" and not "onetwo".
    const CleanedHtml cleaned = CleanHtml(text.text);
    QString visible = DecodedEntities(QString(cleaned.html).replace(tag, QStringLiteral(" ")));
    for (const QString& picture : cleaned.pictures)
        visible += QStringLiteral(" [") + picture + QLatin1Char(']');
    // Runs of spaces left by the tags collapse here, so markup with no words and no picture gives
    // an empty string, which the callers take as an empty option.
    return visible.simplified();
}

int WordCount(const RichText& text)
{
    int words = 0;
    for (const QString& word : Visible(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A piece counts only if it holds a letter or a digit: "2 + x = 5" has five pieces but
        // three words.
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            ++words;
    }
    return words;
}

// The words a pupil reads in a question: its text and the options shown.
int QuestionWords(const Question& question)
{
    int words = WordCount(question.text) + WordCount(question.textAfter);
    // Right-hand texts already counted, by what is visible of them. Three prompts with the texts
    // "river", "river", "lake" add the three prompts and two words.
    std::set<QString> choices;
    for (const Answer& answer : question.answers) {
        switch (question.type) {
        case QuestionType::SingleChoice:
        case QuestionType::MultipleChoice:
        case QuestionType::Ordering: words += WordCount(answer.text); break;
        case QuestionType::Matching:
            words += WordCount(answer.prompt);
            // The right-hand texts are one list, whatever number of prompts share one.
            if (choices.insert(Visible(answer.text)).second)
                words += WordCount(answer.text);
            break;
        // The accepted answers of these types are typed by the pupil and not read, so they add
        // nothing.
        case QuestionType::ShortAnswer:
        case QuestionType::Numerical:
        case QuestionType::Description: break;
        }
    }
    return words;
}

QStringList PicturesOf(const RichText& text)
{
    // Only HTML can show a picture; other formats give an empty list.
    return text.format == TextFormat::Html ? CleanHtml(text.text).pictures : QStringList();
}

// Feedback is included, so a picture used there alone must be in the test too and is not reported
// as unused. Each name comes once, in order of first use, which keeps a missing picture from being
// reported twice for one question.
QStringList PicturesOf(const Question& question)
{
    QStringList pictures =
        PicturesOf(question.text) + PicturesOf(question.textAfter) + PicturesOf(question.feedback);
    for (const Answer& answer : question.answers)
        pictures +=
            PicturesOf(answer.text) + PicturesOf(answer.prompt) + PicturesOf(answer.feedback);
    pictures.removeDuplicates();
    return pictures;
}

QString Percent(Credit credit)
{
    // Russian writes the fraction with a comma: a credit that CreditText gives as 33.5 reads "33,5
    // %".
    return CreditText(credit).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

QString TimeText(int seconds)
{
    // Minutes are not split into hours, and seconds are padded to two digits: 65 gives "1:05",
    // 3600 gives "60:00".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString GroupName(const QuestionGroup& group, std::size_t index)
{
    // A title of spaces alone counts as none; the group is then named by its place, counted from
    // one.
    return group.title.trimmed().isEmpty()
               ? QStringLiteral("Группа %1").arg(index + 1)
               : QStringLiteral("Группа «%1»").arg(group.title.trimmed());
}

// Serves one run over one test, which it holds by reference and does not change. The problems are
// moved out at the end, so a second run needs a new object.
class Checker {
public:
    explicit Checker(const Test& test) : test_(test), key_(!test.withoutKey) {}

    std::vector<TestProblem> Run()
    {
        const bool asks = std::any_of(
            test_.questions.begin(), test_.questions.end(),
            [](const Question& question) { return question.type != QuestionType::Description; });
        // Holds for an empty test as well as for one made of descriptions alone. It belongs to no
        // single question, hence the empty id.
        if (!asks)
            Add(Severity::Error, {},
                QStringLiteral("В тесте нет вопросов, на которые нужно отвечать"));
        for (std::size_t i = 0; i < test_.questions.size(); ++i)
            CheckQuestion(test_.questions[i], QStringLiteral("Вопрос %1").arg(i + 1));
        CheckGroups();
        CheckUnusedPictures();
        CheckTimeLimit();
        return std::move(problems_);
    }

private:
    void Add(Severity severity, const QString& questionId, const QString& text)
    {
        problems_.push_back({severity, questionId, text});
    }

    // Sets the current question and its label before anything else, since Error and Warning read
    // both. The checks of what a pupil sees come first, then those of the key, then the pictures.
    void CheckQuestion(const Question& question, const QString& where)
    {
        question_ = &question;
        where_ = where;
        switch (question.type) {
        case QuestionType::SingleChoice:
        case QuestionType::MultipleChoice:
            CheckCount(question.answers.size(), QStringLiteral("вариантов ответа меньше двух"));
            CheckOptions([](const Answer& answer) { return answer.text; });
            break;
        case QuestionType::Matching: CheckMatching(); break;
        case QuestionType::Ordering:
            CheckCount(question.answers.size(),
                       QStringLiteral("для упорядочивания нужно не меньше двух элементов"));
            CheckOptions([](const Answer& answer) { return answer.text; });
            break;
        case QuestionType::ShortAnswer: CheckTypedForms(); break;
        // A number's answers are not compared with one another; what is checked of them is the
        // credit, in CheckKey.
        case QuestionType::Numerical:
        case QuestionType::Description: break;
        }
        if (key_)
            CheckKey();
        for (const QString& picture : PicturesOf(question)) {
            if (test_.pictures.count(picture) == 0)
                Error(QStringLiteral("рисунка «%1» нет в тесте").arg(picture));
        }
    }

    // Error and Warning need question_ set, so only the checks called from CheckQuestion may use
    // them; those of the whole test call Add directly.
    void Error(const QString& what) { Add(Severity::Error, question_->id, where_ + ": " + what); }
    void Warning(const QString& what)
    {
        Add(Severity::Warning, question_->id, where_ + ": " + what);
    }

    void CheckCount(std::size_t count, const QString& tooFew)
    {
        if (count < 2)
            Error(tooFew);
    }

    // Each empty option, and each option equal to one before it.
    template <typename Shown>
    void CheckOptions(Shown shown, bool promptsOnly = false)
    {
        std::vector<std::pair<QString, std::size_t>> seen;
        for (std::size_t i = 0; i < question_->answers.size(); ++i) {
            const Answer& answer = question_->answers[i];
            if (promptsOnly && answer.prompt.empty())
                continue;
            const QString visible = Visible(shown(answer));
            // An empty option is not remembered, so two empty ones are reported as empty and not
            // also as equal.
            if (visible.isEmpty()) {
                Error(QStringLiteral("ответ %1 пустой").arg(i + 1));
                continue;
            }
            const auto same = std::find_if(seen.begin(), seen.end(),
                                           [&](const auto& each) { return each.first == visible; });
            // Only the first of equal options is kept, and later ones are reported against it:
            // three alike give the pairs 1 and 2, 1 and 3.
            if (same != seen.end())
                Error(QStringLiteral("ответы %1 и %2 одинаковы: «%3»")
                          .arg(same->second + 1)
                          .arg(i + 1)
                          .arg(visible));
            else
                seen.push_back({visible, i});
        }
    }

    void CheckMatching()
    {
        // Answers without a prompt are extra right-hand texts and make no pair: three answers of
        // which one has no prompt give two pairs, just enough.
        const auto pairs =
            std::count_if(question_->answers.begin(), question_->answers.end(),
                          [](const Answer& answer) { return !answer.prompt.empty(); });
        CheckCount(std::size_t(pairs), QStringLiteral("для соответствия нужно не меньше двух пар"));
        // Two prompts alike cannot be told apart; two prompts may well share a right-hand text.
        CheckOptions([](const Answer& answer) { return answer.prompt; }, true);
        // A pupils' copy keeps its prompts apart from the texts.
        if (!key_)
            return;
        for (std::size_t i = 0; i < question_->answers.size(); ++i) {
            if (Visible(question_->answers[i].text).isEmpty())
                Error(QStringLiteral("ответ %1 пустой").arg(i + 1));
        }
    }

    // Compares the forms as NormalizedAnswer gives them under the question's case setting, not as
    // they look. Equal forms are a warning only, since the repeated one does not keep a pupil from
    // the score.
    void CheckTypedForms()
    {
        if (!key_)
            return;
        // The pointers lead into the question's own answers, which nothing here changes, so they
        // hold while the loop runs.
        std::vector<std::pair<QString, const Answer*>> seen;
        for (std::size_t i = 0; i < question_->answers.size(); ++i) {
            const Answer& answer = question_->answers[i];
            const QString compared = NormalizedAnswer(answer.text.text, question_->caseSensitive);
            if (compared.isEmpty()) {
                Error(QStringLiteral("ответ %1 пустой").arg(i + 1));
                continue;
            }
            const auto same = std::find_if(
                seen.begin(), seen.end(), [&](const auto& each) { return each.first == compared; });
            if (same != seen.end())
                Warning(QStringLiteral("ответы «%1» и «%2» при сравнении не различаются")
                            .arg(same->second->text.text, answer.text.text));
            else
                seen.push_back({compared, &answer});
        }
    }

    void CheckKey()
    {
        switch (question_->type) {
        case QuestionType::SingleChoice:
        case QuestionType::ShortAnswer:
        case QuestionType::Numerical: CheckBestAnswer(); break;
        case QuestionType::MultipleChoice: CheckCreditSum(); break;
        case QuestionType::Matching:
        case QuestionType::Ordering:
        case QuestionType::Description: break;
        }
    }

    // One answer is taken: its credit is the question's.
    void CheckBestAnswer()
    {
        // Starting from zero leaves negative credits out, so a question with no answers or with
        // penalties alone ends as having no right answer.
        Credit best = 0;
        for (const Answer& answer : question_->answers)
            best = std::max(best, answer.credit);
        // The scored credit is what is compared with the full one, while the message shows the
        // credit as written.
        if (best <= 0)
            Error(QStringLiteral("нет верного ответа"));
        else if (ScoredCredit(best) < kFullCredit)
            Error(
                QStringLiteral("лучший ответ даёт %1, полный балл недостижим").arg(Percent(best)));
    }

    // The ticked answers' credits add up.
    void CheckCreditSum()
    {
        // Penalties count as zero, since a pupil aiming at the full score would not tick them:
        // credits of 50, 50 and -100 % sum to 100 %.
        Credit sum = 0;
        for (const Answer& answer : question_->answers)
            sum += std::max<Credit>(answer.credit, 0);
        // Moodle's thirds add up to 100.00001 % as well as to 99.99999 %.
        constexpr Credit kOverSlack = kCreditScale / 100;
        if (sum <= 0)
            Error(QStringLiteral("нет верного ответа"));
        else if (ScoredCredit(sum) < kFullCredit)
            Error(QStringLiteral("верные ответы вместе дают %1, полный балл недостижим")
                      .arg(Percent(sum)));
        else if (sum > kFullCredit + kOverSlack)
            Warning(QStringLiteral("верные ответы вместе дают %1: полный балл получит и тот, "
                                   "кто отметит не все")
                        .arg(Percent(sum)));
    }

    void CheckGroups()
    {
        // The ids that lead nowhere are reported one by one before the group's size is compared
        // with its draw.
        for (std::size_t i = 0; i < test_.groups.size(); ++i) {
            const QuestionGroup& group = test_.groups[i];
            const QString name = GroupName(group, i);
            // The first question of the group that exists; its id gives the problem of the draw a
            // place in the test. It stays empty if none exists.
            QString first;
            for (const QString& id : group.questions) {
                if (FindQuestion(test_, id) == nullptr)
                    Add(Severity::Error, {},
                        QStringLiteral("%1: вопроса «%2» в тесте нет").arg(name, id));
                else if (first.isEmpty())
                    first = id;
            }
            // The size is that of the list as written, missing questions included. Drawing all of
            // them is allowed: a list of three refuses a draw of four, not of three.
            if (std::size_t(group.draw) > group.questions.size())
                Add(Severity::Error, first,
                    QStringLiteral("%1: вопросов в ней %2, а выбрать нужно %3")
                        .arg(name)
                        .arg(group.questions.size())
                        .arg(group.draw));
        }
    }

    void CheckUnusedPictures()
    {
        // Names are gathered from all the questions before the test's pictures are compared, so
        // one use anywhere is enough.
        std::set<QString> shown;
        for (const Question& question : test_.questions) {
            for (const QString& picture : PicturesOf(question))
                shown.insert(picture);
        }
        for (const auto& [name, bytes] : test_.pictures) {
            if (shown.count(name) == 0)
                Add(Severity::Warning, {},
                    QStringLiteral("Рисунок «%1» не показан ни в одном тексте").arg(name));
        }
    }

    void CheckTimeLimit()
    {
        const int limit = test_.settings.timeLimitSeconds;
        // Zero or less is taken as no limit, so there is nothing to compare.
        if (limit <= 0)
            return;
        const long long words = AskedWords();
        // Seconds at the reading pace, rounded up: 250 words give 150, and 251 give 151 rather
        // than 150.6. A limit equal to this is not warned of.
        const long long needed = (words * 60 + kReadingWordsPerMinute - 1) / kReadingWordsPerMinute;
        if (limit < needed)
            Add(Severity::Warning, {},
                QStringLiteral("Ограничение времени %1 короче, чем нужно, чтобы только прочитать "
                               "вопросы и ответы: около %2 (%3 слов, по %4 в минуту)")
                    .arg(TimeText(limit), TimeText(int(std::min<long long>(needed, 1 << 30))))
                    .arg(words)
                    .arg(kReadingWordsPerMinute));
    }

    // The words of the questions a run asks; of a group that draws, its
    // longest questions, so that every draw has the time.
    long long AskedWords() const
    {
        // Questions already accounted for through a group that draws; the last loop leaves them
        // out so they are not counted whole as well.
        std::set<QString> drawing;
        long long words = 0;
        for (const QuestionGroup& group : test_.groups) {
            // A group that draws nothing or its full list is no special case: its questions are
            // counted in the last loop like those outside groups.
            if (group.draw <= 0 || std::size_t(group.draw) >= group.questions.size())
                continue;
            std::vector<int> counts;
            for (const QString& id : group.questions) {
                drawing.insert(id);
                if (const Question* question = FindQuestion(test_, id))
                    counts.push_back(QuestionWords(*question));
            }
            // Longest first, then cut to the draw: counts of 30, 50 and 20 with a draw of two give
            // 80. Missing questions leave fewer counts than ids, hence the smaller of the two
            // sizes.
            std::sort(counts.begin(), counts.end(), std::greater<>());
            counts.resize(std::min(counts.size(), std::size_t(group.draw)));
            for (const int count : counts)
                words += count;
        }
        for (const Question& question : test_.questions) {
            if (drawing.count(question.id) == 0)
                words += QuestionWords(question);
        }
        return words;
    }

    const Test& test_;
    const bool key_;
    // Set for each question in turn and null until the first; where_ is its label, as "Вопрос 3".
    const Question* question_ = nullptr;
    QString where_;
    std::vector<TestProblem> problems_;
};

} // namespace

std::vector<TestProblem> CheckTest(const Test& test) { return Checker(test).Run(); }

// Warnings alone, or no problems at all, give false.
bool HasErrors(const std::vector<TestProblem>& problems)
{
    return std::any_of(problems.begin(), problems.end(), [](const TestProblem& problem) {
        return problem.severity == Severity::Error;
    });
}
