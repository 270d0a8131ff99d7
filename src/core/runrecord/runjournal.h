#pragma once
// Follows a test run in the test run window and gives the run record of
// each save. The window tells it what happens; it changes nothing there.
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "core/runrecord/runrecord.h"

class RunJournal {
public:
    // The window was shown for a test: what went before belongs to another.
    void TestChosen();
    // "начали" at `seconds` on the window's counter: a new run of it, begun
    // after the account had been shown `seenBefore` of this test.
    void RunStarted(int seconds, std::vector<SeenQuestion> seenBefore = {});
    // "следующий вопрос" on question `number` of `t` with answer `option`
    // ticked (0 for none); `right` when it scored.
    void Answered(const test& t, int number, int option, bool right, int seconds);
    // The last question was answered: this run is the one a save records.
    void RunFinished(const test& t);

    // The record of a save of the last finished run, counted as its next
    // save; nullopt when no run has finished since the test was chosen.
    std::optional<RunRecord> RecordOfSave(std::string_view entryBytes,
                                          const std::string& deliveryName, const QString& version);

private:
    struct Run {
        int testCode = 0;
        std::vector<RecordedAnswer> answers;
        std::vector<SeenQuestion> seenBefore;
    };

    std::vector<int> starts_;
    Run current_;
    int presentedAt_ = 0;
    std::optional<Run> finished_;
    int saves_ = 0;
};

// "excel, итоговый тест" for 13; the code in digits for no test.
QString TestName(int code);
