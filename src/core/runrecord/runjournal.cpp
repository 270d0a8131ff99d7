/*
 * Collects a run's answers as the window reports them and makes a record when a save is asked for.
 * The expected order is TestChosen, RunStarted, Answered for each question, RunFinished, then
 * RecordOfSave any number of times. The run in progress and the last finished one are held apart,
 * so a new start does not disturb what a save would record.
 */
#include "core/runrecord/runjournal.h"

#include <array>

namespace {

const std::string& OptionText(const vopros& q, int option)
{
    static const std::string none;
    switch (option) {
    case 1: return q.answer1;
    case 2: return q.answer2;
    case 3: return q.answer3;
    default: return none;
    }
}

} // namespace

// Replacing the whole object also drops the starts, the finished run and the save count, so
// RecordOfSave gives nullopt until another run finishes.
void RunJournal::TestChosen() { *this = RunJournal(); }

void RunJournal::RunStarted(int seconds, std::vector<SeenQuestion> seenBefore)
{
    starts_.push_back(seconds);
    current_ = Run();
    current_.seenBefore = std::move(seenBefore);
    presentedAt_ = seconds;
}

void RunJournal::Answered(const test& t, int number, int option, bool right, int seconds)
{
    const vopros& q = t.questions[number];
    RecordedAnswer answer;
    answer.number = number;
    answer.questionHash = TextHash(q.text);
    answer.option = option;
    if (option != 0)
        answer.optionHash = TextHash(OptionText(q, option));
    answer.right = right;
    // A run started at 100 with answers at 130 and 145 records 30 and 15 seconds.
    answer.seconds = seconds - presentedAt_;
    current_.testCode = t.code;
    current_.answers.push_back(answer);
    // The next question is presented in the same step.
    presentedAt_ = seconds;
}

void RunJournal::RunFinished(const test& t)
{
    current_.testCode = t.code;
    finished_ = current_;
    // The count restarts with each finished run, so its first save is number 1.
    saves_ = 0;
}

std::optional<RunRecord> RunJournal::RecordOfSave(std::string_view entryBytes,
                                                  const std::string& deliveryName,
                                                  const QString& version)
{
    if (!finished_)
        return std::nullopt;
    RunRecord record;
    record.testCode = finished_->testCode;
    record.testName = TestName(finished_->testCode);
    record.answers = finished_->answers;
    record.starts = starts_;
    record.seenBefore = finished_->seenBefore;
    record.saves = ++saves_;
    record.version = version;
    record.deliveryName = QString::fromStdString(deliveryName);
    record.entrySha256 = EntryHash(entryBytes);
    return record;
}

QString TestName(int code)
{
    static const std::array<const char*, 3> subjects = {"excel", "paint", "word"};
    static const std::array<const char*, 3> levels = {"предтест", "промежуточный тест",
                                                      "итоговый тест"};
    // 22 splits into 2 and 2 and gives "paint, промежуточный тест"; 14 has no fourth level, so it
    // comes back as "14".
    const int subject = code / 10;
    const int level = code % 10;
    if (subject < 1 || subject > 3 || level < 1 || level > 3)
        return QString::number(code);
    return QString::fromUtf8(subjects[subject - 1]) + QStringLiteral(", ") +
           QString::fromUtf8(levels[level - 1]);
}
