#pragma once
// A row of the teacher's results table: a log entry, as the log says it,
// with what the reading learned beside it: for an entry delivered into a
// class folder, the file, what its name carries, its owner and its attempt
// number; for any entry, the marks its delivery and run record give.
#include <QString>

#include <utility>
#include <vector>

#include "core/resultlog/logreader.h"

// How far the reading could tell whether a delivered entry is as handed in.
// Not a mark: an entry it could not check is neither blamed nor cleared.
enum class DeliveryCheck {
    Checked, // compared with the collector's journal or the record of entries seen
    Unchecked, // that record could not be read or written, or the journal has no line for it
    Copied, // first seen in a folder copied or restored as a whole
    NotTaken, // still in new/, waiting for the collector
};

struct ResultRow : ResultEntry {
    // Only for entries delivered into a class folder: the file and what its
    // name carries.
    QString file;
    int testCode = 0; // 0 for a teacher's test
    QString teacherTest; // a teacher's test's id, as the name carries it
    QString testTitle; // a teacher's test's title, from its run record; empty where unknown
    QString computer;
    QString user; // the account the name claims
    qint64 deliveredAt = 0; // seconds since 1970, UTC (the saving computer's clock)
    // When it reached the class folder as far as the reading can tell (the
    // collector's journal, else the file's status-change time when first
    // seen), in milliseconds since 1970, UTC; 0 where unknown.
    qint64 handedInMs = 0;
    QString owner; // the account that delivered the file; empty where unknown
    unsigned marks = 0; // EntryMark bits
    DeliveryCheck check = DeliveryCheck::Checked;
    int attempt = 0; // this pupil's attempt at this test, from 1, by handing-in time
    int attempts = 0; // of how many; 0 outside a class folder
    bool repeat = false; // a save again of the attempt before it, counted once
    // A run of a pupils' copy, handed in as its run record alone: no score
    // until the teacher's own test file gives one; never counted.
    bool unscored = false;
    // A teacher's test's run record: its file, and the hash of the test file
    // it names; empty where it has none.
    QString runRecord;
    QString testSha256;
    // Where the teacher's own test file scored the row: the grade by that
    // test's thresholds (0: the school's, see GradeOf) and, for a pupils'
    // copy, the file's name.
    int grade = 0;
    QString scoredBy;
};

// What the teacher should know about an entry.
enum EntryMark : unsigned {
    kSavedForAnotherUser = 1, // the name claims an account other than the file's owner
    kChangedAfterDelivery = 2, // written again after it was delivered
    kRunRestarted = 4, // its run record shows "начали" pressed again, or questions seen before
    kSavedAgain = 8, // its run record shows an earlier save of the same run
    kRecordDisagrees = 16, // its run record's answers do not give its score
    kDateUnlikeSaveTime = 32, // the typed date is more than a day from the save time
};

// The place of an entry among its pupil's attempts: the time of handing in
// where known, else the save time its name gives (the pupil's clock).
inline qint64 HandingInOrder(const ResultRow& entry)
{
    return entry.handedInMs != 0 ? entry.handedInMs : entry.deliveredAt * 1000;
}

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
