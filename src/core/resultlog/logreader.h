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
#include <functional>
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

// One entry as the log says it; what a reading learns beside it is in the
// results table's row (ResultRow).
struct ResultEntry {
    int line = 0; // the date's line, counted from 1
    QString dateText; // as written
    std::optional<TDateTime> date; // empty where the text is not a date
    QString name; // as written; a line break added by hand stays
    int age = 0;
    qint64 seconds = 0;
    int percent = 0;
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

// The same, handing each entry to `take` as it is read, so a reader that
// keeps the entries in a type of its own holds no second copy of them all;
// the blocks that form no entry go into `damaged`.
void ReadLogEntries(std::string_view bytes, const DateReading& dates, int firstLine,
                    const std::atomic<bool>* stop, const std::function<void(ResultEntry&&)>& take,
                    std::vector<DamagedBlock>& damaged);

// Entries to make room for in `bytes` of a log: the quiz's take some 90
// bytes each.
inline std::size_t ExpectedEntries(std::string_view bytes) { return bytes.size() / 80 + 1; }
