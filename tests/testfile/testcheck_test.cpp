// The checks before the lesson over the sample test with one fault put in
// at a time: each fault found once, at its question, as an error or a
// warning, and nothing said of a sound test or of a pupils' copy.
#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>

#include "testfile/pupilcopy.h"
#include "testfile/testcheck.h"
#include "testfixtures.h"

// Gives gtest a readable form of a problem when a comparison fails. It stands outside the unnamed
// namespace because gtest finds it by argument-dependent lookup, in the namespace of TestProblem
// itself.
void PrintTo(const TestProblem& problem, std::ostream* out)
{
    *out << (problem.severity == TestProblem::Severity::Error ? "error" : "warning") << " ["
         << problem.questionId.toStdString() << "] " << problem.text.toStdString();
}

namespace {

constexpr auto kError = TestProblem::Severity::Error;
constexpr auto kWarning = TestProblem::Severity::Warning;

// The sample test's questions: 0 single, 1 multiple, 2 short answer,
// 3 number, 4 matching, 5 ordering, 6 description.
Question& At(Test& test, std::size_t index) { return test.questions.at(index); }

// Makes a plain-text answer; the credit defaults to 0, so a right answer has to state its percent.
Answer Plain(const char* id, const char* text, double percent = 0)
{
    Answer answer;
    answer.id = QString::fromLatin1(id);
    answer.text = {TextFormat::Plain, QString::fromUtf8(text)};
    answer.credit = CreditFromPercent(percent);
    return answer;
}

// Sets credits by position from the first answer on. A list shorter than the answers leaves the
// rest as they were, and a longer one throws from at() instead of writing past the end.
void SetCredits(Question& question, std::initializer_list<double> percents)
{
    std::size_t i = 0;
    for (const double percent : percents)
        question.answers.at(i++).credit = CreditFromPercent(percent);
}

// One row of the table: a change made to a fresh sample test, and the complete list of problems it
// must lead to, in order. An empty list means the change must pass without a word.
struct CheckCase {
    const char* what;
    std::function<void(::Test&)> fault;
    std::vector<TestProblem> problems;
};

// Without this gtest would print the struct as raw bytes, since it holds a std::function and has
// no output operator.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.what; }

// Turns the description into a test name, where gtest allows only letters, digits and underscores:
// "a sound test" becomes "a_sound_test". Names must also be unique within the suite, so two
// descriptions may not differ in punctuation alone.
std::string CaseName(const testing::TestParamInfo<CheckCase>& param)
{
    std::string name = param.param.what;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class CheckTestCase : public testing::TestWithParam<CheckCase> {};

// Compares the whole list, so an extra, repeated, absent or reordered problem fails as surely as a
// wrong text. Each case starts from its own sample test, so no change carries over to the next.
TEST_P(CheckTestCase, FindsTheFaultOnce)
{
    const CheckCase& c = GetParam();
    ::Test test = SampleTest();
    c.fault(test);
    EXPECT_EQ(CheckTest(test), c.problems) << c.what;
    // Warnings alone must not count as errors, so the expected flag is worked out from the
    // severities in the row.
    EXPECT_EQ(HasErrors(CheckTest(test)),
              std::any_of(c.problems.begin(), c.problems.end(),
                          [](const TestProblem& problem) { return problem.severity == kError; }))
        << c.what;
}

const QString kSingle = QStringLiteral("q-single");
const QString kMultiple = QStringLiteral("q-multiple");
const QString kWord = QStringLiteral("q-word");
const QString kNumber = QStringLiteral("q-number");
const QString kPairs = QStringLiteral("q-pairs");
const QString kOrder = QStringLiteral("q-order");

INSTANTIATE_TEST_SUITE_P(
    Faults, CheckTestCase,
    testing::Values(
        CheckCase{"a sound test", [](::Test&) {}, {}},
        // Right answers and credits.
        CheckCase{"a single choice with nothing right",
                  [](::Test& x) {
                      SetCredits(At(x, 0), {0, 0});
                  },
                  {{kError, kSingle, "Вопрос 1: нет верного ответа"}}},
        CheckCase{"a single choice whose best answer is half right",
                  [](::Test& x) {
                      // A single choice is judged by its best answer, not by a sum, since just one
                      // can be ticked.
                      SetCredits(At(x, 0), {50, 0});
                  },
                  {{kError, kSingle, "Вопрос 1: лучший ответ даёт 50 %, полный балл недостижим"}}},
        CheckCase{"a multiple choice whose right answers make two thirds",
                  [](::Test& x) {
                      // Only credits above zero are added: 33.33333 + 33.33333 = 66.66666, and the
                      // -100 does not lower it because a pupil can leave that option unticked. The
                      // message writes the number with a decimal comma.
                      SetCredits(At(x, 1), {33.33333, 33.33333, 0, -100});
                  },
                  {{kError, kMultiple,
                    "Вопрос 2: верные ответы вместе дают 66,66666 %, полный балл недостижим"}}},
        CheckCase{"a multiple choice with only wrong answers",
                  [](::Test& x) {
                      // With no credit above zero the message is that nothing is right, not that
                      // the best result is too low.
                      SetCredits(At(x, 1), {0, -50, 0, -100});
                  },
                  {{kError, kMultiple, "Вопрос 2: нет верного ответа"}}},
        CheckCase{"a multiple choice full without ticking every right answer",
                  [](::Test& x) {
                      // The sum of 120 puts full credit within reach, so this is a warning and not
                      // an error.
                      SetCredits(At(x, 1), {60, 60, 0, 0});
                  },
                  {{kWarning, kMultiple,
                    "Вопрос 2: верные ответы вместе дают 120 %: полный балл получит и тот, "
                    "кто отметит не все"}}},
        CheckCase{"Moodle's thirds rounded up are still full",
                  [](::Test& x) {
                      // These add up to 100.000002, so the check for sums over 100 needs some
                      // slack; a strict comparison would warn about an ordinary question split
                      // into thirds.
                      SetCredits(At(x, 1), {33.333334, 33.333334, 33.333334, 0});
                  },
                  {}},
        CheckCase{"a typed word accepted only in part",
                  [](::Test& x) { SetCredits(At(x, 2), {50}); },
                  {{kError, kWord, "Вопрос 3: лучший ответ даёт 50 %, полный балл недостижим"}}},
        CheckCase{"a typed word with no accepted form",
                  [](::Test& x) { At(x, 2).answers.clear(); },
                  {{kError, kWord, "Вопрос 3: нет верного ответа"}}},
        CheckCase{"a number worth nothing",
                  [](::Test& x) { SetCredits(At(x, 3), {0}); },
                  {{kError, kNumber, "Вопрос 4: нет верного ответа"}}},
        // Options.
        CheckCase{"a choice of one",
                  [](::Test& x) { At(x, 0).answers.resize(1); },
                  {{kError, kSingle, "Вопрос 1: вариантов ответа меньше двух"}}},
        CheckCase{"an empty option, and one of spaces",
                  [](::Test& x) {
                      At(x, 1).answers[1].text.text.clear();
                      // Tags, spaces and the &nbsp; entity leave nothing to read, so markup alone
                      // does not make an option filled. The two empty options are reported as
                      // empty only, not also as alike.
                      At(x, 1).answers[2].text = {TextFormat::Html, "<p> &nbsp; </p>"};
                  },
                  {{kError, kMultiple, "Вопрос 2: ответ 2 пустой"},
                   {kError, kMultiple, "Вопрос 2: ответ 3 пустой"}}},
        CheckCase{"an option that is a picture alone is not empty",
                  [](::Test& x) {
                      // Emptiness cannot be judged from the visible text alone: an option with an
                      // image and no words is a real choice.
                      At(x, 0).answers[1].text = {TextFormat::Html, "<img src=\"pie.jpg\">"};
                  },
                  {}},
        CheckCase{"two options alike but for spaces and bold",
                  [](::Test& x) {
                      // Both changed options now read the same as the first one once tags and
                      // outer spaces are gone. Each repeat is reported against the first
                      // occurrence, giving 1 and 3, then 1 and 4, but not 3 and 4.
                      At(x, 1).answers[2].text = {TextFormat::Html, "<p><b>2/4</b></p>"};
                      At(x, 1).answers[3].text.text = " 2/4 ";
                  },
                  {{kError, kMultiple, "Вопрос 2: ответы 1 и 3 одинаковы: «2/4»"},
                   {kError, kMultiple, "Вопрос 2: ответы 1 и 4 одинаковы: «2/4»"}}},
        CheckCase{
            "two options alike but for a picture differ",
            [](::Test& x) {
                // The visible words are the same here, so the comparison has to take the picture's
                // name into account as well.
                At(x, 0).answers[0].text = {TextFormat::Html, "1/2 <img src=\"pie.jpg\">"};
                At(x, 0).answers[1].text = {TextFormat::Html, "1/2 <img src=\"quarter.png\">"};
            },
            {}},
        CheckCase{"letter case tells choice options apart",
                  [](::Test& x) {
                      // Choice options are read and ticked, not typed, so they are not compared by
                      // the looser rules for typed answers, which would make these two one.
                      At(x, 1).answers[2].text.text = "Half";
                      At(x, 1).answers[3].text.text = "half";
                  },
                  {}},
        // Typed answers compared the Russian way.
        CheckCase{
            "two accepted forms the comparison makes one",
            [](::Test& x) {
                // Case, outer spaces, a trailing mark and ё against е are all ignored in typed
                // answers, so the four forms collapse into two pairs. This is a warning, and the
                // message quotes the forms as they were entered so the teacher can find them.
                At(x, 2).answers = {Plain("c1", "Знаменатель", 100),
                                    Plain("c2", "  знаменатель.", 50), Plain("c3", "ёж", 100),
                                    Plain("c4", "ЕЖ!", 100)};
            },
            {{kWarning, kWord,
              "Вопрос 3: ответы «Знаменатель» и «  знаменатель.» при сравнении не "
              "различаются"},
             {kWarning, kWord, "Вопрос 3: ответы «ёж» и «ЕЖ!» при сравнении не различаются"}}},
        CheckCase{"letter case counts in an exact-case question",
                  [](::Test& x) {
                      // The flag has to be set for this pair to be distinct; by default the two
                      // forms would be reported as one.
                      At(x, 2).caseSensitive = true;
                      At(x, 2).answers = {Plain("c1", "Знаменатель", 100),
                                          Plain("c2", "знаменатель", 50)};
                  },
                  {}},
        CheckCase{"an empty accepted form",
                  [](::Test& x) { At(x, 2).answers.push_back(Plain("c2", " . ", 50)); },
                  {{kError, kWord, "Вопрос 3: ответ 2 пустой"}}},
        // Matching and ordering.
        CheckCase{"matching with one pair and a distractor",
                  [](::Test& x) { At(x, 4).answers.erase(At(x, 4).answers.begin()); },
                  {{kError, kPairs, "Вопрос 5: для соответствия нужно не меньше двух пар"}}},
        CheckCase{"two prompts alike",
                  [](::Test& x) {
                      // The prompt overwritten here was the one showing quarter.png, so a second
                      // problem follows: the picture is no longer used. It concerns the test as a
                      // whole and carries an empty question id.
                      At(x, 4).answers[1].prompt = {TextFormat::Plain, "1/2"};
                  },
                  {{kError, kPairs, "Вопрос 5: ответы 1 и 2 одинаковы: «1/2»"},
                   {kWarning, {}, "Рисунок «quarter.png» не показан ни в одном тексте"}}},
        CheckCase{"two prompts sharing a right-hand text",
                  [](::Test& x) { At(x, 4).answers[1].text.text = "0,5"; },
                  {}},
        CheckCase{"a pair without its right-hand text",
                  [](::Test& x) { At(x, 4).answers[0].text.text.clear(); },
                  {{kError, kPairs, "Вопрос 5: ответ 1 пустой"}}},
        CheckCase{
            "ordering of one item",
            [](::Test& x) { At(x, 5).answers.resize(1); },
            {{kError, kOrder, "Вопрос 6: для упорядочивания нужно не меньше двух элементов"}}},
        CheckCase{"two items alike to order",
                  [](::Test& x) { At(x, 5).answers[2].text.text = "1/8"; },
                  {{kError, kOrder, "Вопрос 6: ответы 1 и 3 одинаковы: «1/8»"}}},
        // Groups.
        CheckCase{"a group drawing more than it holds",
                  [](::Test& x) { x.groups[0].draw = 3; },
                  {{kError, kSingle, "Группа «Сравнение»: вопросов в ней 2, а выбрать нужно 3"}}},
        CheckCase{"an untitled group naming a question not there",
                  [](::Test& x) {
                      // Without a title the group is named by its number, counted from 1. The
                      // unknown id is added to the real ones rather than put in place of one, so
                      // no shortage of questions is reported as well.
                      x.groups[0].title.clear();
                      x.groups[0].questions.insert(x.groups[0].questions.begin(), "q-gone");
                  },
                  {{kError, {}, "Группа 1: вопроса «q-gone» в тесте нет"}}},
        // Pictures.
        CheckCase{"a picture missing from an answer's prompt",
                  [](::Test& x) { x.pictures.erase("quarter.png"); },
                  {{kError, kPairs, "Вопрос 5: рисунка «quarter.png» нет в тесте"}}},
        CheckCase{"a picture missing, named twice in one question",
                  [](::Test& x) {
                      // The feedback is made to name the erased picture too. One absent picture is
                      // reported once per question, however many of its texts show it.
                      x.pictures.erase("pie.jpg");
                      At(x, 0).feedback = {TextFormat::Html, "<img src=\"pie.jpg\">"};
                  },
                  {{kError, kSingle, "Вопрос 1: рисунка «pie.jpg» нет в тесте"}}},
        CheckCase{"a picture no text shows",
                  [](::Test& x) { x.pictures["extra.png"] = PngHeader(8, 8); },
                  {{kWarning, {}, "Рисунок «extra.png» не показан ни в одном тексте"}}},
        // The whole test.
        CheckCase{"descriptions alone",
                  [](::Test& x) {
                      // Groups and pictures go first because they would otherwise refer to deleted
                      // questions or be shown by no text, and add problems of their own. Erasing
                      // up to end() - 1 keeps just the last question, the description.
                      x.groups.clear();
                      x.pictures.clear();
                      x.questions.erase(x.questions.begin(), x.questions.end() - 1);
                  },
                  {{kError, {}, "В тесте нет вопросов, на которые нужно отвечать"}}},
        CheckCase{"faults in two questions, in the test's order",
                  [](::Test& x) {
                      // The later question is changed first, to show that the problems follow the
                      // order of the questions and not that of the changes.
                      SetCredits(At(x, 3), {0});
                      SetCredits(At(x, 0), {0, 0});
                  },
                  {{kError, kSingle, "Вопрос 1: нет верного ответа"},
                   {kError, kNumber, "Вопрос 4: нет верного ответа"}}}),
    CaseName);

// A pupils' copy carries no credits, so the checks on right answers would find fault with its
// questions if they did not skip a test marked as being without its key.
TEST(CheckTest, PassesOverTheKeyOfAPupilsCopy)
{
    EXPECT_EQ(CheckTest(PupilsCopy(SampleTest())), std::vector<TestProblem>{});
}

// A test of `words` words in one question (and `drawnWords` in each of two
// questions a group draws one of), with `limit` seconds.
Test Reading(int words, std::vector<int> drawnWords, int limit)
{
    Test test;
    test.settings.timeLimitSeconds = limit;
    // Adds a question with exactly `count` words, its options included. The lambda holds test by
    // reference, so each call grows the same test.
    const auto add = [&test](const char* id, int count) {
        Question question;
        question.id = QString::fromLatin1(id);
        question.type = QuestionType::SingleChoice;
        QStringList text;
        // Two words are left for the options, "да" and "12", so a count below 2 would come out as
        // 2.
        for (int i = 0; i < count - 2; ++i)
            text << QStringLiteral("слово");
        // The words are joined with an entity and wrapped in a tag, so the count is right only if
        // neither is taken for a word.
        question.text = {TextFormat::Html, "<p>" + text.join(" &nbsp;") + "</p>"};
        // Two options of one word each: a number is a word, a dash or a star is not.
        question.answers = {Plain("a", "да", 100), Plain("b", "— * 12")};
        test.questions.push_back(question);
    };
    add("q", words);
    std::vector<QString> drawn;
    for (std::size_t i = 0; i < drawnWords.size(); ++i) {
        // The bytes are kept in a named variable because add() receives a bare pointer into them.
        // The cast picks one overload of number(), as std::size_t is a different type on different
        // platforms.
        const QByteArray id = "g" + QByteArray::number(qulonglong(i));
        add(id.constData(), drawnWords[i]);
        drawn.push_back(QString::fromLatin1(id));
    }
    // With no drawn questions the test gets no group at all, since an empty group asked for one
    // question would be a problem in itself.
    if (!drawn.empty())
        test.groups = {{"g", "Выбор", 1, drawn}};
    return test;
}

struct ReadingCase {
    const char* what;
    Test test;
    bool warned;
};

TEST(CheckTest, WarnsOfATimeLimitShorterThanTheReading)
{
    // 100 words a minute: 100 words take 60 s; a group drawing one of its
    // questions takes its longest one's time.
    const ReadingCase cases[] = {
        {"no limit", Reading(1000, {}, 0), false},
        {"a minute for 100 words", Reading(100, {}, 60), false},
        {"59 s for 100 words", Reading(100, {}, 59), true},
        {"101 words take 61 s", Reading(101, {}, 60), true},
        {"the longer drawn question counts", Reading(50, {10, 150}, 119), true},
        {"but only one of them", Reading(50, {10, 150}, 120), false},
    };
    // In the group cases 50 fixed words and the longer drawn question of 150 make 200 words, or
    // 120 s: a limit of 119 warns and 120 does not. Counting both drawn questions would give 210
    // words and 126 s, and the last case would fail. Likewise 101 words need 60.6 s, more than a
    // limit of 60.
    for (const ReadingCase& c : cases) {
        const std::vector<TestProblem> problems = CheckTest(c.test);
        EXPECT_EQ(problems.size(), c.warned ? 1u : 0u) << c.what;
        // A failed size check does not stop the test, so the first problem may be read only if
        // there is one.
        if (!problems.empty()) {
            EXPECT_EQ(problems[0].severity, kWarning) << c.what;
        }
    }
    // Pins the wording, with times shown as minutes and two-digit seconds: the limit of 59 s is
    // 0:59 and the 60 s needed is 1:00.
    EXPECT_EQ(CheckTest(Reading(100, {}, 59))[0].text,
              "Ограничение времени 0:59 короче, чем нужно, чтобы только прочитать вопросы и "
              "ответы: около 1:00 (100 слов, по 100 в минуту)");
}

} // namespace
