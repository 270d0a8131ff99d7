#pragma once
// Reading the result log back: Windows-1251 text (a line that is valid UTF-8
// is taken as UTF-8, for logs re-saved by an editor), CR LF or LF line ends,
// entries of five lines:
//   <date>
//   имя - <name> возраст <age>
//   время прохождения теста <seconds>
//   результат <percent>%
//   (empty)
// Reading never stops at damage: lines that form no entry are reported as
// blocks with their line numbers and the next entry is read as usual.
#include <QString>

#include <atomic>
#include <optional>
#include <string_view>
#include <vector>

#include "core/convert/conversions.h"
#include "core/records.h"

// How the date line is read: the short date format of the current locale.
struct DateReading {
    DateOrder order = DateOrder::DMY;
    char32_t separator = U'.';
    int currentYear = 2000;
};

struct ResultEntry {
    int line = 0; // the date's line, counted from 1
    QString dateText; // as written
    std::optional<TDateTime> date; // empty where the text is not a date
    QString name; // as written; a line break added by hand stays
    int age = 0;
    qint64 seconds = 0;
    int percent = 0;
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
};

// What the teacher should know about a delivered entry.
enum EntryMark : unsigned {
    kSavedForAnotherUser = 1, // the name claims an account other than the file's owner
    kChangedAfterDelivery = 2, // written again after it was delivered
    kRunRestarted = 4, // its run record shows "начали" pressed again during the run
    kSavedAgain = 8, // its run record shows an earlier save of the same run
};

struct DamagedBlock {
    QString file; // for a class folder: the entry's file; else empty
    int firstLine = 0;
    int lastLine = 0;
    QString reason; // Russian, for the teacher
    QString excerpt; // the beginning of the first line, for recognising it
};

struct LogReading {
    std::vector<ResultEntry> entries;
    std::vector<DamagedBlock> damaged;
};

// A name longer than this many lines is not taken as one broken by hand.
inline constexpr int kMaxNameLines = 4;

// A name or date longer than this many characters is kept cut, ending in
// "…": no table cell needs more, and a file of huge lines stays small in
// memory.
inline constexpr qsizetype kMaxCellLength = 200;

// `firstLine` is the number of the first line of `bytes` in the file, for a
// reading that starts part-way through it. When `stop` becomes true the
// reading ends early with what it has.
LogReading ReadLog(std::string_view bytes, const DateReading& dates, int firstLine = 1,
                   const std::atomic<bool>* stop = nullptr);
