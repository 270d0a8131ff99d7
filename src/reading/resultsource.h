#pragma once
// Opening what the teacher names: a result log file or a class folder. Runs
// on a helper thread, so it only reads and reports.
//
// Whatever is at the path, reading never waits and never takes more than a
// bounded amount of memory: the file is opened without waiting (a FIFO or a
// device is refused once open), must be a regular file, and only its last
// kMaxLogBytes are read.
#include <QString>

#include <atomic>
#include <memory>

#include "core/classresults/resultrow.h"
#include "core/runrecord/questionstatistics.h"
#include "reading/seenindex.h"

class ClassFolderReader;
class ClassFolderRuns;

struct ResultsReading {
    RowsReading log;
    // The run records that belong to the entries, and the RunKey of each
    // one's entry; the record files that could not be used are in log.damaged.
    std::vector<RecordedAttempt> runs;
    std::vector<QString> runKeys;
    bool classFolder = false;
    QString error; // nothing could be read; the rest is empty
    QString notice; // read, but worth knowing: empty, no entries, only part shown
    // Why the entries of a class folder could not all be checked (the record
    // of entries seen could not be read or written); empty when they could.
    QString trustProblem;
    // A file that kept changing was left for a reading a second later.
    bool readAgainSoon = false;
};

// A bigger log is read from its last this many bytes (the recent results),
// so memory and time stay bounded; line numbers stay those of the file.
inline constexpr qint64 kMaxLogBytes = 16 * 1024 * 1024;

// Line numbers are counted through at most this much of the file before
// the part shown; past it they count from the start of that part.
inline constexpr qint64 kMaxCountedBytes = 256 * 1024 * 1024;

// One source read again and again (as it changes); a class folder is then
// read incrementally, only its new and changed files each time. One reading
// at a time.
class ResultsSource {
public:
    // `seenIndex`: where the teacher's record of delivered entries already
    // seen is kept (see SeenIndex); empty keeps none.
    explicit ResultsSource(QString path, SeenIndexFiles seenIndex = {});
    ~ResultsSource();

    // A folder without new/ or cur/ that holds "rezultat.txt" (a quiz's
    // working folder) opens that file. When `stop` becomes true the reading
    // ends early.
    ResultsReading read(const DateReading& dates, const std::atomic<bool>* stop = nullptr,
                        qint64 maxBytes = kMaxLogBytes);

    // How many run record files of a class folder the last reading read;
    // the others it knew unchanged.
    int runRecordsRead() const;

private:
    QString path_;
    SeenIndexFiles seenIndex_;
    std::unique_ptr<ClassFolderReader> folder_;
    std::unique_ptr<ClassFolderRuns> runs_;
};

// One reading of `path`, keeping nothing.
ResultsReading ReadResults(const QString& path, const DateReading& dates,
                           qint64 maxBytes = kMaxLogBytes);

// «path» with the system's separators, as messages show it.
QString QuotedPath(const QString& path);
