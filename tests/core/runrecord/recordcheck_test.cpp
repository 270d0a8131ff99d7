// A run record checked against the question bank and its entry's score:
// what the quiz writes agrees; a record rewritten to look better does not.
#include <gtest/gtest.h>

#include <functional>

#include "core/bank/questionbank.h"
#include "core/bank/scoring.h"
#include "core/runrecord/recordcheck.h"
#include "core/runrecord/runjournal.h"

namespace {

test Loaded(int code)
{
    test t;
    LoadTest(t, code);
    return t;
}

// A run of `code` recorded by the window's own journal, question k answered
// with options[k - 1] and scored as the window scores it.
RunRecord Recorded(int code, const std::vector<int>& options)
{
    const test t = Loaded(code);
    RunJournal journal;
    journal.TestChosen();
    journal.RunStarted(0);
    for (int k = 1; k <= int(options.size()); ++k)
        journal.Answered(t, k, options[std::size_t(k - 1)],
                         options[std::size_t(k - 1)] == t.questions[k].right, k);
    journal.RunFinished(t);
    return *journal.RecordOfSave("entry", "", "1.0");
}

int Score(const RunRecord& record)
{
    int right = 0;
    for (const RecordedAnswer& answer : record.answers)
        right += answer.right ? 1 : 0;
    return ScorePercent(right, Loaded(record.testCode).count);
}

} // namespace

// Test 13's right answers: 3, 1, 1, 3, 2 (question 5 has two answers, so
// option 3 there is its hidden button).
TEST(RecordCheckTest, WhatTheQuizRecordsAgreesWithItsScore)
{
    const std::vector<std::vector<int>> runs = {
        {3, 1, 1, 3, 2}, {1, 2, 2, 1, 1}, {3, 2, 1, 1, 3}, {0, 0, 0, 0, 0}, {3, 1}};
    for (const auto& options : runs) {
        const RunRecord record = Recorded(13, options);
        EXPECT_TRUE(RecordAgreesWithScore(record, Score(record))) << ComposeRunRecord(record);
    }
    // Every test of the bank, answered with 2 throughout.
    for (int code : {11, 12, 13, 21, 22, 23, 31, 32, 33}) {
        const RunRecord record = Recorded(code, std::vector<int>(Loaded(code).count, 2));
        EXPECT_TRUE(RecordAgreesWithScore(record, Score(record))) << code;
    }
}

TEST(RecordCheckTest, ARecordRewrittenToLookBetterDisagrees)
{
    const RunRecord genuine = Recorded(13, {1, 2, 2, 1, 1}); // 0 right, 0 %
    ASSERT_TRUE(RecordAgreesWithScore(genuine, 0));
    struct Rewrite {
        const char* label;
        std::function<void(RunRecord&)> change;
        int percent;
    };
    const test t = Loaded(13);
    const Rewrite rewrites[] = {
        {"a wrong answer said right", [](RunRecord& r) { r.answers[0].right = true; }, 20},
        {"the right option and its hash, still said wrong",
         [&t](RunRecord& r) {
             r.answers[0].option = 3;
             r.answers[0].optionHash = TextHash(t.questions[1].answer3);
         },
         0},
        {"none ticked said right",
         [](RunRecord& r) {
             r.answers[1].option = 0;
             r.answers[1].optionHash.clear();
             r.answers[1].right = true;
         },
         20},
        {"the score of another number right", [](RunRecord&) {}, 20},
        {"a record of another test", [](RunRecord& r) { r.testCode = 99; }, 0},
    };
    for (const Rewrite& rewrite : rewrites) {
        RunRecord record = genuine;
        rewrite.change(record);
        EXPECT_FALSE(RecordAgreesWithScore(record, rewrite.percent)) << rewrite.label;
    }
}

// Answers to a text the bank does not have (another version of the
// program) cannot be judged and are let be; the number right still counts.
TEST(RecordCheckTest, AnswersToUnknownTextsAreNotJudged)
{
    RunRecord record = Recorded(13, {3, 1, 1, 3, 2});
    record.answers[0].questionHash = QStringLiteral("0badc0de");
    record.answers[1].optionHash = QStringLiteral("12345678");
    record.answers[1].right = false;
    EXPECT_TRUE(RecordAgreesWithScore(record, 80));
    EXPECT_FALSE(RecordAgreesWithScore(record, 100));
}

// A test chosen in the selection window while a run goes on: the answers
// before are to the earlier test's questions, scored against them.
TEST(RecordCheckTest, ARunThatWentOnIntoAnotherTestAgrees)
{
    const test first = Loaded(11);
    const test second = Loaded(13);
    RunJournal journal;
    journal.RunStarted(0);
    journal.Answered(first, 1, first.questions[1].right, true, 1);
    journal.Answered(first, 2, 3, first.questions[2].right == 3, 2);
    for (int k = 3; k <= second.count; ++k)
        journal.Answered(second, k, second.questions[k].right, true, k);
    journal.RunFinished(second);
    const RunRecord record = *journal.RecordOfSave("entry", "", "1.0");
    EXPECT_TRUE(RecordAgreesWithScore(record, Score(record)));
}
