// Scoring each question type with partial credit, the score cut to a whole
// percent as the quiz does, the grade at its thresholds, and typed answers
// compared the Russian way.
#include "testfile/testscoring.h"
#include "testfile/typedanswer.h"

#include <gtest/gtest.h>

namespace {

// Builds an answer from a percent, leaving value, tolerance and prompt at their defaults; callers
// that need those set them afterwards.
Answer Option(const char* id, double percent, const char* text = "")
{
    Answer answer;
    answer.id = QString::fromLatin1(id);
    answer.text = {TextFormat::Plain, QString::fromUtf8(text)};
    answer.credit = CreditFromPercent(percent);
    return answer;
}

// Four options worth 100, 50, -100 and 0, so sums can pass 100 or be cancelled: a + c + b is 100 -
// 100 + 50 = 50, while a + b is 150 and must be held at 100.
Question Choice(QuestionType type)
{
    Question question;
    question.type = type;
    question.answers = {Option("a", 100), Option("b", 50), Option("c", -100), Option("d", 0)};
    return question;
}

// One row of the credit table. The response's three braces hold, in order, the chosen or ordered
// ids, the typed text and the matched pairs; a row fills just the part its question type reads.
struct CreditCase {
    const char* what;
    Question question;
    Response response;
    double percent;
};

class CreditTest : public testing::TestWithParam<CreditCase> {};

// The expected percent goes through the same conversion as the answers' credits, so both sides are
// compared in credit units and a value such as 66.66666 needs no tolerance here.
TEST_P(CreditTest, GivesTheQuestionsShare)
{
    const CreditCase& c = GetParam();
    EXPECT_EQ(QuestionCredit(c.question, c.response), CreditFromPercent(c.percent)) << c.what;
}

// Thirds written to five decimals add up to 99.99999, which must still count as full, while two of
// them stay 66.66666. With the -50 option, one third falls to -16.66667 and is held at 0.
Question Multiple()
{
    Question question;
    question.type = QuestionType::MultipleChoice;
    question.answers = {Option("a", 33.33333), Option("b", 33.33333), Option("c", 33.33333),
                        Option("d", -50)};
    return question;
}

// The last form, a bare star, accepts anything for no credit, so each typed text matches at least
// that one and the best match has to win. "ельник" matches both "ель*" and "*" and gets 50; "ЁЛКА"
// with exact case matches only "*" and gets 0.
Question Typed(bool exactCase)
{
    Question question;
    question.type = QuestionType::ShortAnswer;
    question.caseSensitive = exactCase;
    question.answers = {Option("a", 100, "Ёлка"), Option("b", 50, "ель*"), Option("c", 0, "*")};
    return question;
}

// The two accepted ranges overlap: 3.13 to 3.15 for full credit lies inside 2.5 to 3.5 for half.
// So 3,145 fits both and takes the better, 3.4 fits only the rough one, and 2.4 is 0.6 away from 3
// and fits neither. The edge itself, 3.15, is accepted.
Question Number()
{
    Question question;
    question.type = QuestionType::Numerical;
    Answer exact = Option("a", 100);
    exact.value = 3.14;
    exact.tolerance = 0.01;
    Answer rough = Option("b", 50);
    rough.value = 3;
    rough.tolerance = 0.5;
    question.answers = {exact, rough};
    return question;
}

// Two prompts share the text "кошка", and a response names the right-hand side by text, so either
// copy is right for both. Giving "кошка" to p1, p2 and p3 makes two right pairs out of four, hence
// 50.
Question Pairs()
{
    Question question;
    question.type = QuestionType::Matching;
    question.answers = {Option("p1", 0, "кошка"), Option("p2", 0, "собака"),
                        Option("p3", 0, "кошка"), Option("p4", 0, "мышь"), Option("x", 0, "сено")};
    // Stops before the fifth answer, which keeps an empty prompt and so is a distractor: it may be
    // picked but adds nothing to the number of pairs.
    for (int i = 0; i < 4; ++i)
        question.answers[std::size_t(i)].prompt = {TextFormat::Plain,
                                                   QStringLiteral("левое %1").arg(i)};
    return question;
}

// The stored order is the right order. The share is counted by position: a, c, b, d leaves a and d
// in place for 50, while d, a, b, c keeps the neighbours together but puts nothing in place. The
// count is over all four items, so a, b alone is also 50.
Question Order()
{
    Question question;
    question.type = QuestionType::Ordering;
    question.answers = {Option("a", 0), Option("b", 0), Option("c", 0), Option("d", 0)};
    return question;
}

// clang-format off
const CreditCase kCredits[] = {
    {"single: the ticked answer's credit", Choice(QuestionType::SingleChoice), {{"b"}, {}, {}}, 50},
    {"single: a negative credit counts as 0", Choice(QuestionType::SingleChoice), {{"c"}, {}, {}}, 0},
    {"single: two ticked is no answer", Choice(QuestionType::SingleChoice), {{"a", "b"}, {}, {}}, 0},
    {"single: an unknown id is nothing", Choice(QuestionType::SingleChoice), {{"zz"}, {}, {}}, 0},
    {"multiple: the sum of the ticked", Choice(QuestionType::MultipleChoice), {{"a", "c", "b"}, {}, {}}, 50},
    {"multiple: a sum over 100 is 100", Choice(QuestionType::MultipleChoice), {{"a", "b"}, {}, {}}, 100},
    {"multiple: one id ticked twice counts once", Choice(QuestionType::MultipleChoice), {{"b", "b"}, {}, {}}, 50},
    {"multiple: a negative sum is 0", Multiple(), {{"a", "d"}, {}, {}}, 0},
    {"multiple: three thirds are full", Multiple(), {{"a", "b", "c"}, {}, {}}, 100},
    {"multiple: two thirds stay two thirds", Multiple(), {{"a", "b"}, {}, {}}, 66.66666},
    {"typed: ё, case, spaces, a trailing stop", Typed(false), {{}, QStringLiteral("  ЕЛКА . "), {}}, 100},
    {"typed: exact case refuses other case", Typed(true), {{}, QStringLiteral("ЁЛКА"), {}}, 0},
    {"typed: exact case still reads ё as е", Typed(true), {{}, QStringLiteral("Елка"), {}}, 100},
    {"typed: the wildcard answer", Typed(false), {{}, QStringLiteral("ельник"), {}}, 50},
    {"typed: the best of the matching forms", Typed(false), {{}, QStringLiteral("Ёлка"), {}}, 100},
    {"number: within the tolerance, comma", Number(), {{}, QStringLiteral("3,145"), {}}, 100},
    {"number: the rougher answer", Number(), {{}, QStringLiteral("3.4"), {}}, 50},
    {"number: at the tolerance's very edge", Number(), {{}, QStringLiteral("3.15"), {}}, 100},
    {"number: outside every tolerance", Number(), {{}, QStringLiteral("2.4"), {}}, 0},
    {"number: not a number", Number(), {{}, QStringLiteral("три"), {}}, 0},
    {"matching: the share of right pairs", Pairs(), {{}, {}, {{"p1", "кошка"}, {"p2", "кошка"}, {"p3", "кошка"}}}, 50},
    {"matching: a distractor is never right", Pairs(), {{}, {}, {{"p4", "сено"}}}, 0},
    {"matching: all right", Pairs(), {{}, {}, {{"p1", "кошка"}, {"p2", "собака"}, {"p3", "кошка"}, {"p4", "мышь"}}}, 100},
    {"ordering: the share in place", Order(), {{"a", "c", "b", "d"}, {}, {}}, 50},
    {"ordering: shifted by one is nothing in place", Order(), {{"d", "a", "b", "c"}, {}, {}}, 0},
    {"ordering: fewer items than asked", Order(), {{"a", "b"}, {}, {}}, 50},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Types, CreditTest, testing::ValuesIn(kCredits));

TEST(TestScore, CutsTheFractionAsTheQuizDoesAndWeighs)
{
    std::vector<Question> questions(7, Choice(QuestionType::SingleChoice));
    // Each entry points into the questions vector, so that vector must not grow while asked is in
    // use; it also means a later change of a weight is seen without building asked again.
    std::vector<AskedQuestion> asked;
    for (std::size_t i = 0; i < questions.size(); ++i)
        asked.push_back({&questions[i], {{i < 4 ? "a" : "d"}, {}, {}}});
    EXPECT_EQ(TestScorePercent(asked), 57); // 4 of 7 is 57.14

    // The first question is answered right, so the right weight becomes 3 + 3 = 6 and the whole 3
    // + 6 = 9. The result, 66.67, tells cutting from rounding, which 57.14 could not: rounding
    // would give 67.
    questions[0].weight = 3; // 6 of 9 weights right
    EXPECT_EQ(TestScorePercent(asked), 66);

    Question description;
    description.type = QuestionType::Description;
    asked.push_back({&description, {}});
    EXPECT_EQ(TestScorePercent(asked), 66) << "a description counts for nothing";
}

// A description adds no weight, so the total is zero and the score has to be settled without
// dividing by it.
TEST(TestScore, IsZeroWhenNothingCounts)
{
    Question description;
    description.type = QuestionType::Description;
    EXPECT_EQ(TestScorePercent({{&description, {}}}), 0);
}

// Checks both sides of each default border, 86/85, 71/70 and 51/50, since a threshold belongs to
// the higher grade. Below the last one the grade is 2, even at 0.
TEST(Grade, IsReachedAtItsThreshold)
{
    const Thresholds defaults;
    const std::pair<int, int> cases[] = {{100, 5}, {86, 5}, {85, 4}, {71, 4},
                                         {70, 3},  {51, 3}, {50, 2}, {0, 2}};
    for (const auto& [percent, grade] : cases)
        EXPECT_EQ(GradeFor(percent, defaults), grade) << percent;
    // Thresholds are listed from the top grade down: 60 equals the second one, so it earns a 4.
    EXPECT_EQ(GradeFor(60, Thresholds{90, 60, 30}), 4);
}

TEST(TypedNumber, ReadsCommaPointSignAndGroups)
{
    const std::pair<const char*, std::optional<double>> cases[] = {{"3,5", 3.5},
                                                                   {" -2.25 ", -2.25},
                                                                   {"1 000,5", 1000.5},
                                                                   {"\u22127", -7.0},
                                                                   {"+4", 4.0},
                                                                   {"1e3", 1000.0},
                                                                   {"", std::nullopt},
                                                                   {"3,5,1", std::nullopt},
                                                                   {"12 34", std::nullopt},
                                                                   {"abc", std::nullopt},
                                                                   {",", std::nullopt}};
    // Exact comparison is sound because the expected values, such as 3.5 and -2.25, have exact
    // binary forms.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TypedNumber(QString::fromUtf8(text)), value) << text;
}

TEST(TypedMatches, ComparesTheRussianWay)
{
    struct Case {
        const char* typed;
        const char* accepted;
        bool exactCase;
        bool matches;
    };
    // The accepted form must cover the whole typed text, so "лес" does not match "лесу". A star
    // may stand for nothing, which lets "" match "*", but "a*b*b" still needs two separate letters
    // b and refuses "ab". In C++ source "a\\*b" is a\*b, where the backslash makes the star an
    // ordinary character. Exact case affects letters only: trailing stops are still dropped.
    const Case cases[] = {{"Ёжик", "ежик", false, true},
                          {"  в   лесу  ", "в лесу", false, true},
                          {"в лесу!?", "В лесу", false, true},
                          {"Москва", "москва", true, false},
                          {"Москва...", "Москва", true, true},
                          {"лес", "лесу", false, false},
                          {"a*b", "a\\*b", false, true},
                          {"axb", "a\\*b", false, false},
                          {"кот и пёс", "кот*пес", false, true},
                          {"пес кот", "кот*пес", false, false},
                          {"", "*", false, true},
                          {"ab", "a*b*b", false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(
            TypedMatches(QString::fromUtf8(c.typed), QString::fromUtf8(c.accepted), c.exactCase),
            c.matches)
            << c.typed << " / " << c.accepted;
}

} // namespace
