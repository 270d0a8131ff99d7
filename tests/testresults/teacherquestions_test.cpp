// The figures of a teacher's test question by question over four runs worked
// out by hand below, typed answers grouped as the scoring compares them, and
// the table, the answers in words and the CSV rows made of them.
#include "testresults/teacherquestions.h"
#include "testresults/teacherquestiontable.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/classresults/guide.h"
#include "everytypetest.h"

// gtest looks for PrintTo in the namespace of the type printed, so this one stands in the global
// namespace, outside the unnamed one below. Failed comparisons then show the text itself.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Prints the number apart from the words, since a group has one or the other and a mix-up of the
// two would else be hard to see.
void PrintTo(const GivenAnswer& answer, std::ostream* out)
{
    *out << "{" << answer.words.toStdString() << ", number "
         << (answer.number ? std::to_string(*answer.number) : "none") << ", credit "
         << answer.credit << ", count " << answer.count << "}";
}

namespace {

// A run of every question of `test`, that asked `besides` first.
TestRunRecord RunOf(const ::Test& test, const std::map<QString, Response>& responses,
                    const std::vector<QString>& besides = {})
{
    // Starts from a run that asks each question of the test and puts the further ids before it. An
    // id without a response among those given gets an empty one.
    TestRunRecord run = RunOfEveryQuestion(test, responses);
    for (const QString& id : besides) {
        // Item and response go in at the same place, the front, in both lists; otherwise each
        // later response would belong to the wrong item.
        run.items.insert(run.items.begin(), {id, {}, {}});
        const auto it = responses.find(id);
        run.responses.insert(run.responses.begin(),
                             it == responses.end() ? Response{} : it->second);
    }
    return run;
}

// The every-type test with a description after its multiple choice, which
// the editor numbers with the rest: the word question is then number 4.
::Test WithDescription()
{
    ::Test test = EveryTypeTest();
    // Two places in is right after q-multiple. The description takes number 3 and moves the four
    // questions behind it to 4, 5, 6 and 7.
    test.questions.insert(
        test.questions.begin() + 2,
        SampleQuestion("q-about", QuestionType::Description, "Дальше — реки и города", {}));
    return test;
}

// Runs A, B, C, D (credits in brackets):
//   q-single    A Москва (100), B Берлин (0), C Москва (100), D none
//   q-multiple  A Лион+Ницца (100), B Лион (50), C Лион+Мадрид (50 − 100 → 0), D none
//   q-word      A «Волга», B «волга », C «Волга» (all 100), D «  » (none)
//   q-number    A «3,14», B «3.14» (100), C «3», D «пи» (0)
//   q-pairs     A Париж, Москва (100); B Берлин, Москва (50); C Москва, — (0); D none
//   q-order     A 1 2 3 (100); B 2 1 3 (1/3); C 2 3 1 (0); D 3 2 1 (1/3)
// A's run also asked "q-gone", since deleted from the file.
std::vector<TestRunRecord> FourRuns(const ::Test& test)
{
    // The right order is f1, f2, f3, shown as Мурманск, Москва, Сочи. Each item in its own place
    // earns a third: B has just f3 there, D just f2, and C none.
    const QString f1 = QStringLiteral("f1"), f2 = QStringLiteral("f2"), f3 = QStringLiteral("f3");
    return {
        RunOf(test,
              {{"q-single", Chosen({"a2"})},
               {"q-multiple", Chosen({"b1", "b2"})},
               {"q-word", Typed("Волга")},
               {"q-number", Typed("3,14")},
               {"q-pairs", Matched({{"e1", "Париж"}, {"e2", "Москва"}})},
               {"q-order", Chosen({f1, f2, f3})},
               {"q-gone", Chosen({"z1"})}},
              {QStringLiteral("q-gone")}),
        RunOf(test, {{"q-single", Chosen({"a1"})},
                     {"q-multiple", Chosen({"b1"})},
                     {"q-word", Typed("волга ")},
                     {"q-number", Typed("3.14")},
                     {"q-pairs", Matched({{"e1", "Берлин"}, {"e2", "Москва"}})},
                     {"q-order", Chosen({f2, f1, f3})}}),
        RunOf(test, {{"q-single", Chosen({"a2"})},
                     {"q-multiple", Chosen({"b1", "b3"})},
                     {"q-word", Typed("Волга")},
                     {"q-number", Typed("3")},
                     {"q-pairs", Matched({{"e1", "Москва"}})},
                     {"q-order", Chosen({f2, f3, f1})}}),
        RunOf(test, {{"q-word", Typed("  ")},
                     {"q-number", Typed("пи")},
                     {"q-order", Chosen({f3, f2, f1})}}),
    };
}

constexpr Credit kHalf = kFullCredit / 2;

// An answer known by its words: an option, a typed form, or a typed text that is no number.
GivenAnswer Given(const char* words, Credit credit, int count)
{
    return {QString::fromUtf8(words), std::nullopt, credit, count};
}

// An answer known by its value, with the words left empty; «3,14» and «3.14» can then be one group
// with no spelling to choose between.
GivenAnswer Number(double value, Credit credit, int count)
{
    return {QString(), value, credit, count};
}

// The order of the two fields matters: members are set up in the order declared, and figures is
// counted from test.
class FourRunsTest : public testing::Test {
protected:
    ::Test test = WithDescription();
    TeacherTestFigures figures = TeacherQuestionStatistics(test, FourRuns(test));

    // Throws for a question without figures, so that a test fails with the id and does not read
    // another question's numbers. The reference is into the fixture's own figures and holds for
    // the whole test.
    const TeacherQuestionFigures& Question(const char* id) const
    {
        for (const TeacherQuestionFigures& question : figures.questions) {
            if (question.id == QLatin1String(id))
                return question;
        }
        throw std::runtime_error(std::string("no figures of ") + id);
    }
};

TEST_F(FourRunsTest, CountsEachQuestionAskedInTheTestsOrder)
{
    EXPECT_EQ(figures.runs, 4);
    // The one answer to q-gone in run A. It is counted as left out, while the run itself still
    // counts among the four.
    EXPECT_EQ(figures.missing, 1);
    std::vector<QString> ids;
    std::vector<int> numbers;
    for (const TeacherQuestionFigures& question : figures.questions) {
        ids.push_back(question.id);
        numbers.push_back(question.number);
    }
    // The description has no figures, as there is nothing to answer, but the numbers below skip
    // its 3 and so agree with the editor's.
    EXPECT_EQ(ids, (std::vector<QString>{"q-single", "q-multiple", "q-word", "q-number", "q-pairs",
                                         "q-order"}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(Question("q-single").text, QStringLiteral("Столица России?"));
    EXPECT_EQ(Question("q-pairs").type, QuestionType::Matching);
}

// What one question should come to over the four runs; meanCredit is a share from 0 to 1.
struct Shares {
    const char* id;
    int answered;
    int fullCredit;
    double meanCredit;
};

TEST_F(FourRunsTest, GivesTheShareOfFullCreditAndTheMeanShareOfCredit)
{
    // The mean is over the runs that asked, not those that answered: q-word has three full answers
    // of four runs, 3 / 4 = 0.75. q-multiple earned 1, 0.5, 0 and 0, which makes 1.5 / 4 = 0.375.
    // q-number counts as answered four times because «пи» is an answer, though a wrong one.
    const Shares expected[] = {
        {"q-single", 3, 2, 0.5},
        {"q-multiple", 3, 1, 1.5 / 4},
        {"q-word", 3, 3, 0.75},
        {"q-number", 4, 2, 0.5},
        {"q-pairs", 3, 1, 1.5 / 4},
        // An ordering is always answered: its items stand in some order.
        {"q-order", 4, 1, (1 + 2.0 / 3) / 4},
    };
    for (const Shares& e : expected) {
        const TeacherQuestionFigures& question = Question(e.id);
        EXPECT_EQ(question.asked, 4) << e.id;
        EXPECT_EQ(question.answered, e.answered) << e.id;
        EXPECT_EQ(question.fullCredit, e.fullCredit) << e.id;
        // A near comparison, since the thirds of q-order have no exact value.
        EXPECT_NEAR(question.meanCredit, e.meanCredit, 1e-8) << e.id;
    }
}

TEST_F(FourRunsTest, CountsEachOptionWithItsCredit)
{
    const TeacherQuestionFigures& single = Question("q-single");
    ASSERT_EQ(single.parts.size(), 1u);
    // Each option is listed in the order of the question, even one that nobody chose, such as Рим
    // with 0.
    EXPECT_EQ(single.parts[0].answers,
              (std::vector<GivenAnswer>{Given("Берлин", 0, 1), Given("Москва", kFullCredit, 2),
                                        Given("Рим", 0, 0)}));
    EXPECT_EQ(single.parts[0].unanswered, 1);
    // Partial credit: each of the right two scores half, the wrong one takes it back.
    const TeacherQuestionFigures& multiple = Question("q-multiple");
    // The counts are of ticks, 3 + 1 + 1 = 5, and may exceed the number of runs. Мадрид keeps its
    // full minus here: run C's 50 − 100 is raised to 0 for the question as a whole, not for the
    // option.
    EXPECT_EQ(multiple.parts[0].answers,
              (std::vector<GivenAnswer>{Given("Лион", kHalf, 3), Given("Ницца", kHalf, 1),
                                        Given("Мадрид", -kFullCredit, 1)}));
    EXPECT_EQ(multiple.parts[0].unanswered, 1);
}

TEST_F(FourRunsTest, GroupsTypedFormsAndNumbers)
{
    // «Волга», «волга » and «Волга» are one form; spaces alone are no answer.
    EXPECT_EQ(Question("q-word").parts[0].answers,
              (std::vector<GivenAnswer>{Given("Волга", kFullCredit, 3)}));
    EXPECT_EQ(Question("q-word").parts[0].unanswered, 1);
    // «3,14» and «3.14» are one value; «пи» is no number.
    EXPECT_EQ(Question("q-number").parts[0].answers,
              (std::vector<GivenAnswer>{Number(3.14, kFullCredit, 2), Number(3, 0, 1),
                                        Given("пи", 0, 1)}));
    // Run D typed something, so it is an answer without credit and not a missing one, unlike the
    // spaces it typed for q-word.
    EXPECT_EQ(Question("q-number").parts[0].unanswered, 0);
}

TEST_F(FourRunsTest, CountsMatchingPerPromptAndOrderingPerPlace)
{
    const TeacherQuestionFigures& pairs = Question("q-pairs");
    ASSERT_EQ(pairs.parts.size(), 2u);
    // After the prompt come how many matched it rightly and how many gave it no text: run A and
    // run D here. Each wrong text is counted under the prompt it was put to.
    EXPECT_EQ(pairs.parts[0], (AnswerPart{QStringLiteral("Франция"),
                                          1,
                                          1,
                                          {Given("Париж", kFullCredit, 1), Given("Берлин", 0, 1),
                                           Given("Москва", 0, 1)}}));
    // C left Россия without a text, D the whole question.
    EXPECT_EQ(pairs.parts[1],
              (AnswerPart{QStringLiteral("Россия"), 2, 2, {Given("Москва", kFullCredit, 2)}}));
    // Place 1 held f1, f2, f2, f3 in runs A to D: the right item once, and Москва twice instead.
    // Сочи stood there once and is not listed, as just the most frequent wrong item is.
    const TeacherQuestionFigures& order = Question("q-order");
    ASSERT_EQ(order.parts.size(), 3u);
    // Each place's right item, then the one most often put there instead
    // (of a tie, the first put there).
    EXPECT_EQ(
        order.parts[0],
        (AnswerPart{QString(), 1, 0, {Given("Мурманск", kFullCredit, 1), Given("Москва", 0, 2)}}));
    // Place 2 held f2, f1, f3, f2. Мурманск and Сочи were each wrongly there once, and run B's
    // Мурманск came first.
    EXPECT_EQ(
        order.parts[1],
        (AnswerPart{QString(), 2, 0, {Given("Москва", kFullCredit, 2), Given("Мурманск", 0, 1)}}));
    // Place 3 held f3, f3, f1, f1, so the right item and the wrong one have two each.
    EXPECT_EQ(
        order.parts[2],
        (AnswerPart{QString(), 2, 0, {Given("Сочи", kFullCredit, 2), Given("Мурманск", 0, 2)}}));
}

TEST(TeacherQuestionsTest, NoRunsNoQuestions)
{
    // A question that no run asked gets no figures at all, not a row of zeros.
    const TeacherTestFigures figures = TeacherQuestionStatistics(EveryTypeTest(), {});
    EXPECT_EQ(figures.runs, 0);
    EXPECT_TRUE(figures.questions.empty());
}

// A question asked in only some runs counts those alone.
TEST(TeacherQuestionsTest, CountsOnlyTheRunsThatAskedIt)
{
    const ::Test test = EveryTypeTest();
    // A run made by hand that asked a single question, as when a group drew it and left others
    // out. The second run asks all six.
    TestRunRecord drawn;
    drawn.items = {{QStringLiteral("q-word"), {}, {}}};
    drawn.responses = {Typed("Волга")};
    const TeacherTestFigures figures =
        TeacherQuestionStatistics(test, {drawn, RunOf(test, {{"q-word", Typed("Дон")}})});
    EXPECT_EQ(figures.runs, 2);
    ASSERT_EQ(figures.questions.size(), 6u);
    EXPECT_EQ(figures.questions[0].asked, 1); // q-single, in the second run alone
    // Index 2 is q-word, asked in both runs; «Дон» is wrong, which leaves one full credit.
    EXPECT_EQ(figures.questions[2].asked, 2);
    EXPECT_EQ(figures.questions[2].fullCredit, 1);
}

// The texts pupils typed, one run each, and the groups they should fall into, in the order
// expected. The sentence in what is the name a failure shows.
struct TypedCase {
    const char* what;
    QuestionType type;
    bool caseSensitive;
    std::vector<const char*> typed;
    std::vector<GivenAnswer> groups;
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.what; }

class TypedGroupsTest : public testing::TestWithParam<TypedCase> {};

// The groups are those the scoring tells apart: a group scores or not as a whole.
TEST_P(TypedGroupsTest, AreTheFormsTheScoringTellsApart)
{
    const TypedCase& c = GetParam();
    ::Test test;
    // The two answers have both a text and a value, and the question's type decides which of them
    // counts: «Ёлка» or 1000.5 for full credit, anything that begins with «Вол» or −3.14 for half.
    Answer accepted = SampleAnswer("k", c.type == QuestionType::ShortAnswer ? "Ёлка" : "", 100);
    accepted.value = 1000.5;
    Answer half = SampleAnswer("h", "Вол*", 50);
    half.value = -3.14;
    test.questions = {SampleQuestion("q", c.type, "?", {accepted, half})};
    test.questions[0].caseSensitive = c.caseSensitive;
    std::vector<TestRunRecord> runs;
    // One run for each text, so the counts of the groups add up to the number of texts.
    for (const char* typed : c.typed)
        runs.push_back(RunOf(test, {{"q", Typed(QString::fromUtf8(typed))}}));
    const TeacherTestFigures figures = TeacherQuestionStatistics(test, runs);
    ASSERT_EQ(figures.questions.size(), 1u);
    EXPECT_EQ(figures.questions[0].parts[0].answers, c.groups);
}

// In the first case three spellings come once each, so the earliest, «елка», is shown. In the
// second «Волга» twice and «ВОЛГА» once make 3, under the spelling used most. Where case counts,
// «Ёлка» and «Елка» still go together, as ё and е are alike, and «ёлка» stands apart. Among the
// numbers, 1000,5 with 1 000.5 and 1000.50 is one value; the typographic minus and the hyphen are
// one sign, so −3,14 and -3.140 make 2.
INSTANTIATE_TEST_SUITE_P(
    TeacherQuestions, TypedGroupsTest,
    testing::Values(
        TypedCase{"case, ё and trailing dot alike; the first spelling of a tie shown",
                  QuestionType::ShortAnswer,
                  false,
                  {"елка", "Ёлка.", "  ёлка "},
                  {Given("елка", kFullCredit, 3)}},
        TypedCase{"the most frequent spelling shown; most frequent form first",
                  QuestionType::ShortAnswer,
                  false,
                  {"Волга", "ВОЛГА", "ель", "Волга", "Ель"},
                  {Given("Волга", kHalf, 3), Given("ель", 0, 2)}},
        TypedCase{"where case counts, forms of other case apart, and unscored",
                  QuestionType::ShortAnswer,
                  true,
                  {"Ёлка", "ёлка", "Елка"},
                  {Given("Ёлка", kFullCredit, 2), Given("ёлка", 0, 1)}},
        TypedCase{"a comma or a point, group separators, the minus sign",
                  QuestionType::Numerical,
                  false,
                  {"1000,5", "1 000.5", "−3,14", "-3.140", "1000.50"},
                  {Number(1000.5, kFullCredit, 3), Number(-3.14, kHalf, 2)}},
        TypedCase{"a long text cut as the question's is",
                  QuestionType::ShortAnswer,
                  false,
                  {"Волга впадает в Каспийское море, а Дон — в Азовское, и обе реки текут по "
                   "Восточно-Европейской равнине; Волга длиннее всех рек Европы, её длина около "
                   "3530 километров, а площадь бассейна больше миллиона квадратных километров."},
                  {Given("Волга впадает в Каспийское море, а Дон — в Азовское, и обе реки текут "
                         "по Восточно-Европейской равнине; Волга длиннее всех рек Европы, её "
                         "длина около 3530 километров, а площадь бассейна больше миллион…",
                         kHalf, 1)}},
        TypedCase{"texts that are no number, grouped as typed forms",
                  QuestionType::Numerical,
                  false,
                  {"тысяча", "Тысяча ", "1000"},
                  {Given("тысяча", 0, 2), Number(1000, 0, 1)}}));

// A text as the teacher wrote it, plain or HTML, and the single line of words it should become.
struct PlainCase {
    const char* what;
    RichText text;
    QString words;
};

void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.what; }

class PlainWordsTest : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainWordsTest, ReadsAsThePupilDoes)
{
    // 40 is the most characters the result may have. Of the cases below just the last is long
    // enough to be cut.
    EXPECT_EQ(PlainWords(GetParam().text, 40), GetParam().words);
}

// Paragraph ends become a space while sub does not, so «H2O» stays one word. References are read
// by name, in decimal and in hexadecimal: &#1025; is Ё and &#x451; is ё. A lone > stays as text.
// Script and comment contents are dropped along with their marks. In the last case 50 letters
// become 39 and an ellipsis, 40 in all, so the ellipsis counts towards the length.
INSTANTIATE_TEST_SUITE_P(
    TeacherQuestions, PlainWordsTest,
    testing::Values(
        PlainCase{"lines and spaces made one line",
                  {TextFormat::Plain, QStringLiteral("  Первая\nвторая  ")},
                  QStringLiteral("Первая вторая")},
        PlainCase{"paragraphs apart, inline tags within a word",
                  {TextFormat::Html, QStringLiteral("<p>Формула</p><p>H<sub>2</sub>O?</p>")},
                  QStringLiteral("Формула H2O?")},
        PlainCase{"a picture by its alt text, references read",
                  {TextFormat::Html,
                   QStringLiteral("<img src=\"rome.jpg\" alt=\"Колизей &amp; форум\">")},
                  QStringLiteral("[рисунок: Колизей & форум]")},
        PlainCase{"a picture without one by its name",
                  {TextFormat::Html, QStringLiteral("Рим <img src=\"rome.jpg\">")},
                  QStringLiteral("Рим [рисунок: rome.jpg]")},
        PlainCase{"entities and stray brackets",
                  {TextFormat::Html, QStringLiteral("a &lt; b, &#1025;лка &#x451; 3 > 2")},
                  QStringLiteral("a < b, Ёлка ё 3 > 2")},
        PlainCase{
            "scripts and comments unread",
            {TextFormat::Html, QStringLiteral("<script>alert(1)</script>Да<!-- ключ: Нет -->")},
            QStringLiteral("Да")},
        PlainCase{"cut at the length, the last an ellipsis",
                  {TextFormat::Plain, QString(50, QChar(0x0436))},
                  QString(39, QChar(0x0436)) + QStringLiteral("…")}));

// The table over the four runs: the answers in words, a line each.
TEST_F(FourRunsTest, TellsTheAnswersInWords)
{
    // The locale is fixed so that the decimal comma does not depend on the machine the test runs
    // on.
    const QLocale russian(QLocale::Russian);
    // The shares are of the four runs that asked, so 3 is 75 %, and with several ticks a run they
    // need not add up to 100. The tick marks options that earn credit, and the credit is spelt out
    // where it is neither full nor zero.
    EXPECT_EQ(TeacherCellText(Question("q-multiple"), TeacherColumn::Answers, russian),
              QStringLiteral("✓ Лион, балл 50 % — 3 (75 %)\n✓ Ницца, балл 50 % — 1 (25 %)\n"
                             "Мадрид, балл -100 % — 1 (25 %)\nбез ответа — 1 (25 %)"));
    // Nobody left this question blank, so it has no line for missing answers.
    EXPECT_EQ(TeacherCellText(Question("q-number"), TeacherColumn::Answers, russian),
              QStringLiteral("✓ 3,14 — 2 (50 %)\n3 — 1 (25 %)\nпи (не число) — 1 (25 %)"));
    EXPECT_EQ(TeacherCellText(Question("q-pairs"), TeacherColumn::Answers, russian),
              QStringLiteral("Франция: верно 25 %\n✓ Париж — 1 (25 %)\nБерлин — 1 (25 %)\n"
                             "Москва — 1 (25 %)\nбез ответа — 1 (25 %)\n"
                             "Россия: верно 50 %\n✓ Москва — 2 (50 %)\nбез ответа — 2 (50 %)"));
    // The line that opens a place is a heading: it gives the share that had the place right and
    // has no count of its own.
    EXPECT_EQ(AnswerLines(Question("q-order"), russian).front(),
              (AnswerLine{QStringLiteral("Место 1: верно 25 %"), true, 0, false}));
    EXPECT_EQ(TeacherCellText(Question("q-order"), TeacherColumn::Answers, russian)
                  .split(QLatin1Char('\n'))
                  .at(2),
              QStringLiteral("чаще всего вместо него: Москва — 2 (50 %)"));
    const std::vector<QStringList> table = TeacherTableTexts(figures.questions, russian);
    // A row of headings and six questions; the description has none.
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[0], (QStringList{"№", "Вопрос", "Тип", "Верно, %", "Средний балл, %", "Ответы",
                                     "Ответили", "Задан"}));
    // The mean of 0.375 is 37.5 % and is rounded up to 38.
    EXPECT_EQ(table[2].mid(0, 5), (QStringList{"2", "Какие города во Франции?",
                                               "выбор нескольких ответов", "25", "38"}));
    // The answers cell is compared with itself, as its wording is checked above; the rest of the
    // row is what counts here. The mean of q-order, 1.667 / 4, is rounded to 42.
    EXPECT_EQ(table[6].mid(3), (QStringList{"25", "42", table[6][5], "4", "4"}));
}

// A row per answer, the numbers alone in their cells.
TEST_F(FourRunsTest, WritesARowPerAnswerForASpreadsheet)
{
    const std::vector<QStringList> csv = TeacherCsvTexts(
        QStringLiteral("География, 7 класс"), figures.questions, QLocale(QLocale::Russian));
    EXPECT_EQ(csv[0], (QStringList{"Тест", "№", "Вопрос", "Тип", "Верно, %", "Средний балл, %",
                                   "Ответили", "Задан", "Часть", "Верно в части, %", "Ответ",
                                   "Верный", "Балл, %", "Выбрали", "Доля, %"}));
    std::vector<QStringList> pairs;
    for (const QStringList& row : csv) {
        // Number 6 is q-pairs. Column 8 is where the parts begin; what stands before it repeats
        // the question's own figures on each of its rows.
        if (row[1] == QLatin1String("6"))
            pairs.push_back(row.mid(8));
    }
    // Rows for missing answers have an empty credit, not a 0, so they are not taken for an answer
    // that earned nothing.
    EXPECT_EQ(pairs, (std::vector<QStringList>{
                         {"Франция", "25", "Париж", "1", "100", "1", "25"},
                         {"Франция", "25", "Берлин", "0", "0", "1", "25"},
                         {"Франция", "25", "Москва", "0", "0", "1", "25"},
                         {"Франция", "25", "без ответа", "0", "", "1", "25"},
                         {"Россия", "50", "Москва", "1", "100", "2", "50"},
                         {"Россия", "50", "без ответа", "0", "", "2", "50"},
                     }));
    // A single choice is not divided into parts, so both columns about the part stay empty. One of
    // four runs chose Берлин: 25.
    EXPECT_EQ(csv[1],
              (QStringList{"География, 7 класс", "1", "Столица России?", "выбор одного ответа",
                           "50", "50", "3", "4", "", "", "Берлин", "0", "0", "1", "25"}));
    // Questions 1, 2, 4, 5: 3 + 1, 3 + 1, 1 + 1, 3 rows; 6 above; 7: two a place.
    EXPECT_EQ(csv.size(), 1u + 4 + 4 + 2 + 3 + 6 + 6);
    // The first row of question 5, q-number, that is marked right.
    const auto number = std::find_if(csv.begin(), csv.end(), [](const QStringList& row) {
        return row[1] == QLatin1String("5") && row[11] == QLatin1String("1");
    });
    // Stops the test if there is no such row, since the next line reads through the iterator.
    ASSERT_NE(number, csv.end());
    // The value is written with the locale's decimal comma, while its credit and share are bare
    // numbers without a percent sign.
    EXPECT_EQ(number->mid(10), (QStringList{"3,14", "1", "100", "2", "50"}));
}

TEST_F(FourRunsTest, SaysWhatWasCountedAndLeftOut)
{
    const QString summary = TeacherSummary(figures);
    // Just the beginning is fixed, with its two counts: four runs, and one answer to a question no
    // longer in the file. What the summary says after that is free to change.
    EXPECT_TRUE(summary.startsWith(QStringLiteral(
        "Учтено прохождений теста: 4. Не учтено ответов на вопросы, которых уже нет в файле "
        "теста: 1.")))
        << summary.toStdString();
}

// «Справка» explains each column of a teacher's test's table.
TEST(TeacherQuestionsTest, TheGuideExplainsEveryColumn)
{
    const QString guide = ResultsGuideText();
    // Goes through the columns the table itself lists, so a column added there fails this test
    // until the guide has its title in quotation marks. The number, the text and the type of a
    // question are let off.
    for (TeacherColumn column : TeacherColumns()) {
        EXPECT_TRUE(guide.contains(QStringLiteral("«%1»").arg(TeacherColumnTitle(column))) ||
                    column == TeacherColumn::Number || column == TeacherColumn::Text ||
                    column == TeacherColumn::Type)
            << TeacherColumnTitle(column).toStdString();
    }
    EXPECT_TRUE(guide.contains(QStringLiteral("«Открыть в редакторе»")));
}

} // namespace
