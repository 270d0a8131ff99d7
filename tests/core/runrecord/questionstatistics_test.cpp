// Question-by-question figures over small classes worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "core/bank/questionbank.h"
#include "core/runrecord/questionstatistics.h"

namespace {

// Test 13's right answers: 3, 1, 1, 3, 2.
RecordedAttempt Attempt(const QString& pupil, qint64 order, const std::vector<int>& options,
                        const std::vector<int>& seconds = {})
{
    test t;
    LoadTest(t, 13);
    RecordedAttempt attempt;
    attempt.pupil = pupil;
    attempt.order = order;
    attempt.entry = (pupil + QString::number(order)).toUtf8();
    attempt.record.testCode = 13;
    attempt.record.saves = 1;
    attempt.record.entrySha256 = EntryHash(attempt.entry.toStdString());
    for (std::size_t k = 0; k < options.size(); ++k) {
        const vopros& q = t.questions[int(k) + 1];
        const std::string* texts[] = {nullptr, &q.answer1, &q.answer2, &q.answer3};
        RecordedAnswer answer;
        answer.number = int(k) + 1;
        answer.questionHash = TextHash(q.text);
        answer.option = options[k];
        if (answer.option != 0)
            answer.optionHash = TextHash(*texts[answer.option]);
        answer.right = answer.option == q.right;
        answer.seconds = seconds.empty() ? 0 : seconds[k];
        attempt.record.answers.push_back(answer);
    }
    return attempt;
}

using Options = std::array<int, 4>;

// A, B, C and D as they last took the test (scores 5, 3, 2, 1), an earlier
// attempt of A, a record of D's whose entry is another, and another test's.
std::vector<RecordedAttempt> SmallClass()
{
    std::vector<RecordedAttempt> attempts = {
        Attempt("A", 1, {1, 2, 2, 1, 1}, {9, 9, 9, 9, 9}), // earlier: not counted
        Attempt("A", 5, {3, 1, 1, 3, 2}, {10, 20, 30, 40, 50}),
        Attempt("B", 2, {3, 1, 2, 3, 1}, {20, 20, 20, 20, 20}),
        Attempt("C", 3, {1, 1, 2, 1, 2}, {30, 10, 10, 10, 10}),
        Attempt("D", 4, {0, 2, 2, 1, 2}, {40, 30, 5, 5, 5}),
        Attempt("E", 6, {3, 1, 1, 3, 2}),
        Attempt("F", 7, {3, 1, 1, 3, 2}),
    };
    // B's question 3 was answered when it read otherwise.
    attempts[2].record.answers[2].questionHash = TextHash("an older text");
    // E's record names another entry: refused.
    attempts[5].entry = "not the entry it was written for";
    // F took another test.
    attempts[6].record.testCode = 23;
    return attempts;
}

} // namespace

// N = 4 pupils, groups of round(0.27 × 4) = 1: A above, D below.
TEST(QuestionStatisticsTest, SmallClassAgainstFiguresWorkedByHand)
{
    const std::vector<RecordedAttempt> attempts = SmallClass();
    const TestFigures figures = QuestionStatistics(13, attempts);
    EXPECT_EQ(figures.testCode, 13);
    EXPECT_EQ(figures.pupils, 4);
    EXPECT_EQ(figures.refused, 1);
    ASSERT_EQ(figures.questions.size(), 5u);

    struct Expected {
        int answered, right;
        Options options;
        double share, median, discrimination;
        int changed;
    };
    const Expected expected[] = {
        {4, 2, {1, 1, 0, 2}, 0.5, 25, 1, 0}, // times 10 20 30 40
        {4, 3, {0, 3, 1, 0}, 0.75, 20, 1, 0}, // 10 20 20 30
        {3, 1, {0, 1, 2, 0}, 1.0 / 3, 10, 1, 1}, // B not counted: 5 10 30
        {4, 2, {0, 2, 0, 2}, 0.5, 15, 1, 0}, // 5 10 20 40
        {4, 3, {0, 1, 3, 0}, 0.75, 15, 0, 0}, // D right too: 5 10 20 50
    };
    for (std::size_t k = 0; k < 5; ++k) {
        const QuestionFigures& q = figures.questions[k];
        const Expected& e = expected[k];
        SCOPED_TRACE("question " + std::to_string(k + 1));
        EXPECT_EQ(q.number, int(k) + 1);
        EXPECT_EQ(q.answered, e.answered);
        EXPECT_EQ(q.right, e.right);
        EXPECT_EQ(q.options, e.options);
        EXPECT_EQ(q.changed, e.changed);
        ASSERT_TRUE(q.shareRight && q.medianSeconds && q.discrimination);
        EXPECT_DOUBLE_EQ(*q.shareRight, e.share);
        EXPECT_DOUBLE_EQ(*q.medianSeconds, e.median);
        EXPECT_DOUBLE_EQ(*q.discrimination, e.discrimination);
    }
}

// Every attempt counted: A's earlier one (score 0) joins, N = 5, groups of
// round(1.35) = 1: A above, A's earlier attempt below.
TEST(QuestionStatisticsTest, EveryAttemptWhenAskedFor)
{
    const std::vector<RecordedAttempt> attempts = SmallClass();
    const TestFigures figures = QuestionStatistics(13, attempts, CountedAttempts::All);
    EXPECT_EQ(figures.pupils, 5);
    EXPECT_DOUBLE_EQ(*figures.questions[0].shareRight, 2.0 / 5);
    EXPECT_EQ(figures.questions[0].options, (Options{1, 2, 0, 2}));
    EXPECT_DOUBLE_EQ(*figures.questions[4].discrimination, 1);
}

// Eight pupils with scores 5, 4, 4, 3, 2, 2, 1, 0, each right on the first
// questions only: groups of round(2.16) = 2.
TEST(QuestionStatisticsTest, DiscriminationWithGroupsOfTwo)
{
    const std::vector<int> right = {3, 1, 1, 3, 2};
    const std::vector<int> wrong = {1, 2, 2, 1, 1};
    std::vector<RecordedAttempt> attempts;
    int order = 0;
    for (const int score : {5, 4, 4, 3, 2, 2, 1, 0}) {
        std::vector<int> options;
        for (int k = 0; k < 5; ++k)
            options.push_back(k < score ? right[k] : wrong[k]);
        attempts.push_back(Attempt(QStringLiteral("P%1").arg(order), order, options));
        ++order;
    }
    const TestFigures figures = QuestionStatistics(13, attempts);
    EXPECT_EQ(figures.pupils, 8);
    // Upper: scores 5 and 4; lower: 1 and 0.
    const double expected[] = {(2 - 1) / 2.0, (2 - 0) / 2.0, (2 - 0) / 2.0, (2 - 0) / 2.0,
                               (1 - 0) / 2.0};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(*figures.questions[k].discrimination, expected[k]) << k + 1;
    }
    EXPECT_DOUBLE_EQ(*figures.questions[0].shareRight, 7.0 / 8);
}

TEST(QuestionStatisticsTest, NoFiguresWithoutPupils)
{
    const std::vector<RecordedAttempt> one = {Attempt("A", 1, {3, 1, 1, 3, 2})};
    const TestFigures alone = QuestionStatistics(13, one);
    EXPECT_EQ(alone.pupils, 1);
    EXPECT_DOUBLE_EQ(*alone.questions[0].shareRight, 1);
    EXPECT_FALSE(alone.questions[0].discrimination); // no groups of one pupil

    const TestFigures none = QuestionStatistics(23, one);
    EXPECT_EQ(none.pupils, 0);
    ASSERT_EQ(none.questions.size(), 4u);
    EXPECT_FALSE(none.questions[0].shareRight || none.questions[0].medianSeconds);
}
