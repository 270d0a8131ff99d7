#pragma once
// The runs of teachers' tests in a class folder's reading scored with the
// teacher's own test files: a pupils' copy's run, which came without a
// score, gets its percent and its grade by the test's thresholds; a run of
// the keyed test is checked against it, and marked kRecordDisagrees where
// its record's score or credits are not what the file gives. A run whose
// key is not found stays as it was (a copy's «не оценено», never counted).
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "reading/resultsource.h"
#include "testfile/testrun.h"
#include "testresults/teacherquestions.h"
#include "testresults/testkeys.h"

// A run of a teacher's test whose key a reading found: its record and the
// key that scores it.
struct FoundTeacherRun {
    std::shared_ptr<const TestRunRecord> record;
    std::shared_ptr<const KeyedTest> key;
};
using FoundTeacherRuns = std::unordered_map<QString, FoundTeacherRun>; // by the record's path

// A run of a teacher's test as the results window shows it: the test's
// title as shown, and the path of its record.
struct ShownTeacherRun {
    QString title;
    QString record;
};

// The teachers' tests of the runs `shown`, for the question view: one per
// key, with the runs it scores; a title whose runs have no key found comes
// with none (and no runs). Two keys of one title are told apart by their
// files' names. In the order of their titles.
std::vector<TeacherTestRuns> TeacherTestsOf(const FoundTeacherRuns& found,
                                            const std::vector<ShownTeacherRun>& shown);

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

    // The runs the last score() found a key for. Safe from any thread.
    std::shared_ptr<const FoundTeacherRuns> foundRuns() const;

private:
    // The record at `path`, read again only when it changed; nullopt for
    // one that is not a teacher's test's run record.
    std::shared_ptr<const TestRunRecord> record(const QString& path);
    void scoreRow(ResultRow& row, FoundTeacherRuns& found);
    // The key as the runs found keep it, one copy of it per reading.
    std::shared_ptr<const KeyedTest> kept(const KeyedTest& key);

    QString settingsPath_;
    QString published_;
    std::mutex openedMutex_;
    std::vector<KeyedTest> opened_; // guarded by openedMutex_
    TestKeys keys_;
    struct KnownRecord {
        FileStamp stamp;
        std::shared_ptr<const TestRunRecord> record; // none for a file that is no record
    };
    std::unordered_map<QString, KnownRecord> records_;
    std::map<const KeyedTest*, std::shared_ptr<const KeyedTest>> kept_; // this reading's
    mutable std::mutex foundMutex_;
    std::shared_ptr<const FoundTeacherRuns> found_; // guarded by foundMutex_
};

// What the window says of a file the teacher opened as a key for `rows`:
// taken (it matches some of them) or refused, and why, in Russian.
struct OpenedKeyVerdict {
    bool taken = false;
    QString message;
};
OpenedKeyVerdict JudgeOpenedKey(const KeyRead& read, const std::vector<ResultRow>& rows);
