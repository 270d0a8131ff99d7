#pragma once
// A row of the teacher's results table: a log entry, as the log says it,
// with what the reading learned beside it: for an entry delivered into a
// class folder, the file, what its name carries, its owner and its attempt
// number; for any entry, the marks its delivery and run record give.
#include <QString>

#include <utility>
#include <vector>

#include "core/resultlog/logreader.h"

struct ResultRow : ResultEntry {
    // Only for entries delivered into a class folder: the file and what its
    // name carries.
    QString file;
    int testCode = 0;
    QString computer;
    QString user; // the account the name claims
    qint64 deliveredAt = 0; // seconds since 1970, UTC (the saving computer's clock)
    QString owner; // the account that owns the file; empty where unknown
    unsigned marks = 0; // EntryMark bits
    int attempt = 0; // this pupil's attempt at this test, from 1, by save time
    int attempts = 0; // of how many; 0 outside a class folder
    bool repeat = false; // a save again of the attempt before it, counted once
};

// What the teacher should know about an entry.
enum EntryMark : unsigned {
    kSavedForAnotherUser = 1, // the name claims an account other than the file's owner
    kChangedAfterDelivery = 2, // written again after it was delivered
    kRunRestarted = 4, // its run record shows "начали" pressed again, or questions seen before
    kSavedAgain = 8, // its run record shows an earlier save of the same run
    kRecordDisagrees = 16, // its run record's answers do not give its score
};

// The rows of a log or a class folder, and the blocks that form no entry.
struct RowsReading {
    std::vector<ResultRow> entries;
    std::vector<DamagedBlock> damaged;
};

// The row of an entry, with nothing learned beside it yet.
inline ResultRow RowOf(ResultEntry entry)
{
    ResultRow row;
    static_cast<ResultEntry&>(row) = std::move(entry);
    return row;
}

// ReadLog, into rows.
inline RowsReading ReadLogRows(std::string_view bytes, const DateReading& dates, int firstLine,
                               const std::atomic<bool>* stop)
{
    RowsReading rows;
    rows.entries.reserve(ExpectedEntries(bytes));
    ReadLogEntries(
        bytes, dates, firstLine, stop,
        [&rows](ResultEntry&& entry) { rows.entries.push_back(RowOf(std::move(entry))); },
        rows.damaged);
    return rows;
}
