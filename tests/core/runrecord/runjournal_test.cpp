// The test run window's journal: which run a save records, its restarts and
// its saves.
#include <gtest/gtest.h>

#include "core/bank/questionbank.h"
#include "core/runrecord/runjournal.h"

namespace {

// Drives a RunJournal by hand through starts, answers, finishes and saves, and checks the record
// each save yields. Loaded supplies a test from the bank, and AnswerAll plays a run to its end,
// which is what makes it available to RecordOfSave. The order of calls matters: RunStarted opens a
// run, Answered fills it, RunFinished closes it, and TestChosen discards what came before. Times
// are plain seconds passed in, so no clock is involved.
test Loaded(int code)
{
    test t;
    LoadTest(t, code);
    return t;
}

// Answers every question of `t` with `option`, one second each from `from`.
void AnswerAll(RunJournal& journal, const test& t, int option, int from)
{
    for (int k = 1; k <= t.count; ++k) {
        // Question k is answered at from + k, so a run started at `from` gets one second per
        // question.
        journal.Answered(t, k, option, option == t.questions[k].right, from + k);
    }
    journal.RunFinished(t);
}

} // namespace

TEST(RunJournalTest, NothingToRecordBeforeARunFinishes)
{
    const test t = Loaded(33);
    RunJournal journal;
    EXPECT_FALSE(journal.RecordOfSave("entry", "", "1.0"));
    journal.RunStarted(0);
    journal.Answered(t, 1, 3, true, 4);
    // An answer is not enough: without RunFinished there is still no record.
    EXPECT_FALSE(journal.RecordOfSave("entry", "", "1.0"));
}

TEST(RunJournalTest, ASaveDuringANewRunRecordsTheFinishedOneWithEveryStart)
{
    const test t = Loaded(33);
    RunJournal journal;
    journal.RunStarted(5);
    AnswerAll(journal, t, 3, 5); // answered at 6 and 7
    // From here a second run is open, with one wrong answer that must not leak into the record.
    journal.RunStarted(9);
    journal.Answered(t, 1, 1, false, 15);
    const auto record = journal.RecordOfSave("entry", "name", "1.0");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->testCode, 33);
    EXPECT_EQ(record->testName, QStringLiteral("word, итоговый тест"));
    // The start at 9 belongs to the unfinished run, yet it is listed; the answers remain those of
    // the finished one.
    EXPECT_EQ(record->starts, (std::vector<int>{5, 9}));
    ASSERT_EQ(record->answers.size(), 2u);
    // Each time is counted from the previous event: 6 - 5 = 1 for the first answer, 7 - 6 = 1 for
    // the second.
    EXPECT_EQ(record->answers[0].seconds, 1);
    EXPECT_EQ(record->answers[1].seconds, 1);
    EXPECT_TRUE(record->answers[0].right && record->answers[1].right);
    EXPECT_EQ(record->deliveryName, QStringLiteral("name"));
    EXPECT_EQ(record->entrySha256, EntryHash("entry"));
}

TEST(RunJournalTest, SavesAreCountedPerFinishedRun)
{
    const test t = Loaded(33);
    RunJournal journal;
    journal.RunStarted(0);
    AnswerAll(journal, t, 3, 0);
    EXPECT_EQ(journal.RecordOfSave("e", "", "1.0")->saves, 1);
    // Each successful call counts as a save, so asking twice for the same run changes the result.
    EXPECT_EQ(journal.RecordOfSave("e", "", "1.0")->saves, 2);
    journal.RunStarted(10);
    AnswerAll(journal, t, 1, 10);
    // The count begins again with the newly finished run: 1, not 3.
    EXPECT_EQ(journal.RecordOfSave("e", "", "1.0")->saves, 1);
}

TEST(RunJournalTest, ChoosingATestForgetsTheRunsBefore)
{
    const test t = Loaded(13);
    RunJournal journal;
    journal.RunStarted(0);
    AnswerAll(journal, t, 1, 0);
    journal.TestChosen();
    EXPECT_FALSE(journal.RecordOfSave("e", "", "1.0"));
    journal.RunStarted(3);
    AnswerAll(journal, t, 2, 3);
    // The start at 0 went with the earlier choice, leaving 3 alone.
    EXPECT_EQ(journal.RecordOfSave("e", "", "1.0")->starts, std::vector<int>{3});
}

TEST(RunJournalTest, TestNames)
{
    EXPECT_EQ(TestName(11), QStringLiteral("excel, предтест"));
    EXPECT_EQ(TestName(22), QStringLiteral("paint, промежуточный тест"));
    EXPECT_EQ(TestName(13), QStringLiteral("excel, итоговый тест"));
    EXPECT_EQ(TestName(40), QStringLiteral("40"));
}

// The questions seen before are those before the finished run began; a
// later start, unfinished, does not change what its save records.
TEST(RunJournalTest, ASaveRecordsWhatWasSeenBeforeItsRunBegan)
{
    const test t = Loaded(13);
    const std::vector<SeenQuestion> before = {{1, TextHash(t.questions[1].text), 1700000000}};
    RunJournal journal;
    journal.RunStarted(0, before);
    AnswerAll(journal, t, 1, 0);
    journal.RunStarted(20, {{2, TextHash(t.questions[2].text), 1700000050}});
    // The second start brought a list of its own, but that run is unfinished, so the save keeps
    // the list given at 0.
    EXPECT_EQ(journal.RecordOfSave("e", "", "1.0")->seenBefore, before);
    journal.TestChosen();
    journal.RunStarted(30);
    AnswerAll(journal, t, 1, 30);
    // RunStarted(30) was given no list, and nothing is carried over from the runs before
    // TestChosen.
    EXPECT_TRUE(journal.RecordOfSave("e", "", "1.0")->seenBefore.empty());
}
