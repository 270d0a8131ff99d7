#pragma once
// The runs of teachers' tests in a class folder's reading scored with the
// teacher's own test files: a pupils' copy's run, which came without a
// score, gets its percent and its grade by the test's thresholds; a run of
// the keyed test is checked against it, and marked kRecordDisagrees where
// its record's score or credits are not what the file gives. A run whose
// key is not found stays as it was (a copy's «не оценено», never counted).
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "reading/resultsource.h"
#include "testfile/testrun.h"
#include "testresults/testkeys.h"

class TeacherScoring {
public:
    // `settingsPath`: the classroom settings, whose tests_folder (else the
    // class folder's tests/) is the class's tests folder; `published`: the
    // editor's kept keys (PublishedKeysFolder).
    TeacherScoring(QString settingsPath, QString published);

    // A file the teacher opened, used from the next score() on, before any
    // other key. Safe to call while score() runs on another thread.
    void addOpened(KeyedTest key);

    // Scores and checks the rows of `reading`, read from `source`, and adds
    // the key files refused to its damaged entries. When `stop` becomes
    // true it ends early, the rows not reached left as they were.
    void score(ResultsReading& reading, const QString& source, const std::atomic<bool>* stop);

private:
    // The record at `path`, read again only when it changed; nullopt for
    // one that is not a teacher's test's run record.
    const std::optional<TestRunRecord>& record(const QString& path);
    void scoreRow(ResultRow& row);

    QString settingsPath_;
    QString published_;
    std::mutex openedMutex_;
    std::vector<KeyedTest> opened_; // guarded by openedMutex_
    TestKeys keys_;
    struct KnownRecord {
        FileStamp stamp;
        std::optional<TestRunRecord> record;
    };
    std::unordered_map<QString, KnownRecord> records_;
};

// What the window says of a file the teacher opened as a key for `rows`:
// taken (it matches some of them) or refused, and why, in Russian.
struct OpenedKeyVerdict {
    bool taken = false;
    QString message;
};
OpenedKeyVerdict JudgeOpenedKey(const KeyRead& read, const std::vector<ResultRow>& rows);
