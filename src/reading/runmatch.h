#pragma once
// The run records delivered into a class folder beside the entries, each as
// "<delivery name>.run" next to its entry. They are read by the class folder
// reader's rules: never following a link, opened without waiting, only
// regular files of bounded size. A record file that cannot be read, is not
// a record or belongs to other entry bytes is listed among the damaged
// entries with the reason; an entry without a record file has no record.
#include <atomic>
#include <optional>
#include <string>
#include <unordered_map>
#include <span>
#include <vector>

#include "platform/readonlyfile.h"
#include "core/classresults/resultrow.h"
#include "core/runrecord/questionstatistics.h"

// A record is one line of well under a kilobyte; anything far bigger is
// not one and is not read.
inline constexpr qint64 kMaxRunRecordFile = 64 * 1024;

// Of a quiz's own file of records (kRunRecordFile) only the last this many
// bytes are read: the records of the recent entries. They are read a piece
// at a time, and only the records of the entries at hand are kept.
inline constexpr qint64 kMaxRunRecordLog = 64 * 1024 * 1024;

struct MatchedRuns {
    // One per entry with a record that belongs to it, in the entries' order;
    // the record's delivery name is its entry's file.
    std::vector<RecordedAttempt> attempts;
    std::vector<QString> keys; // RunKey of the entry of attempts[k]
    std::vector<DamagedBlock> damaged;
};

// The records of a class folder's entries read again and again, each time
// reading only those whose record file or entry changed since the last.
class ClassFolderRuns {
public:
    // The records of `entries` (entries of the class folder `folder`). When
    // `stop` becomes true it ends early with part of them.
    MatchedRuns match(const QString& folder, std::span<const ResultRow* const> entries,
                      const std::atomic<bool>* stop = nullptr);

    // How many record files the last match read; the others it knew unchanged.
    int recordsRead() const { return recordsRead_; }

    // What one record file gave: its record, or why it has none.
    struct Found {
        std::optional<RecordedAttempt> attempt;
        std::optional<DamagedBlock> damaged;
    };

private:
    struct Known {
        FileStamp entry;
        FileStamp run;
        Found found;
    };
    std::unordered_map<std::string, Known> known_; // by the record file's path
    int recordsRead_ = 0;
};

// One match of a class folder's records, keeping nothing.
MatchedRuns MatchRunRecords(const QString& folder, std::span<const ResultRow* const> entries,
                            const std::atomic<bool>* stop = nullptr);

// The records of a quiz's log, from kRunRecordFile beside `logPath` (read
// as the class folder's records are, up to its last kMaxRunRecordLog
// bytes). An entry's record is one whose hash is that of the entry's bytes
// as the quiz writes them; an entry changed by hand has none. Of identical
// entries (one run saved twice) each takes the next such record in order.
MatchedRuns MatchLogRunRecords(const QString& logPath, std::span<const ResultRow* const> entries);

// What an entry's record is kept under: its file in a class folder, else
// its line in the log.
QString RunKey(const ResultRow& entry);

// Marks the entries whose run had restarts or showed questions seen before
// it began (kRunRestarted), was saved more than once (kSavedAgain), or
// whose record does not give the entry's score (kRecordDisagrees).
void MarkRuns(std::vector<ResultRow>& entries, const MatchedRuns& runs);

// The pupil whose attempts are counted together: the file's owner where
// known, else the account the delivery name claims.
QString PupilOf(const ResultRow& entry);
