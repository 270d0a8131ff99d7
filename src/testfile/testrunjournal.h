#pragma once
// The journal of a run of a teacher's test, in the working folder: every
// answer as it is given and the time used, each line flushed, so a run cut
// off by a crash, a kill or a power cut can be taken up again with its
// answers and the time it had left. One JSON object a line:
//   {"start":{…the test, the pupil, the seed…},"at":<wall-clock seconds>}
//   {"n":<item>,"answer":{…},"used":<seconds>,"at":…}   an answer given
//   {"used":<seconds>,"at":…}                           the time, now and then
//   {"resumed":<seconds away>,"at":…}                   taken up again
//   {"saving":true,"at":…}                              the run ended, its save begins
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testfile/testscoring.h"

struct JournalStart {
    QString testId;
    QString testFileSha256;
    QString pupilName;
    int pupilAge = 0;
    QString date; // as the entry will show it
    QString account;
    std::uint64_t seed = 0;

    bool operator==(const JournalStart&) const = default;
};

// What a journal tells of the run it follows.
struct JournalState {
    JournalStart start;
    std::vector<std::pair<int, Response>> answers; // in the order given; later ones win
    int secondsUsed = 0;
    std::int64_t lastAt = 0; // wall-clock seconds of the last line
    int continued = 0;
    int awaySeconds = 0;
    // The run ended and its save began: it may be saved already.
    bool saving = false;
};

std::string JournalStartLine(const JournalStart& start, std::int64_t at);
std::string JournalAnswerLine(int item, const Response& response, int secondsUsed, std::int64_t at);
std::string JournalTimeLine(int secondsUsed, std::int64_t at);
std::string JournalResumedLine(int awaySeconds, std::int64_t at);
std::string JournalSavingLine(std::int64_t at);

// The state of a journal's bytes; lines cut off when the program died are
// left out. nullopt when it does not begin with a start or a whole line in
// it is not one of the journal's.
std::optional<JournalState> ReadJournal(const QByteArray& bytes);

// The journal's file in the working folder for `testId` and `pupilName`
// under the running account's working folder.
QString JournalPath(const QString& testId, const QString& pupilName);
inline constexpr const char* kTestRunJournalFolder = "testruns";
// A journal larger than this is not one the program wrote.
inline constexpr std::int64_t kMaxJournalBytes = 4 << 20;
