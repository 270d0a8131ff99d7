#pragma once
// The run record: what happened in the run behind one saved entry, written
// beside it (see classroom.h for where). Format "zachet-run/1": one JSON
// object on one line (JSON Lines), UTF-8:
//
//   {"answers":[{"n":1,"option":3,"optionHash":"…","question":"…","right":true,
//     "seconds":12},…],"entry":{"name":"<delivery name>","sha256":"<64 hex>"},
//    "format":"zachet-run/1","saves":1,
//    "seenBefore":[{"at":1765814000,"n":1,"question":"…"}],"starts":[0,40],
//    "test":{"code":13,"name":"excel, итоговый тест"},"version":"1.0"}
//
// A question is its place in its test ("n", with the test's code) and the
// first 8 hex digits of the SHA-256 of its text ("question"); an option is
// its number and the same short hash of its text or picture name, so a
// question whose text changed later is noticed instead of miscounted. The
// entry's hash is over its exact bytes, so a record never goes with another
// entry. "seenBefore" (only where there were any) lists the questions of this
// test the account had been shown before this run began, in this program or
// an earlier start of it; a record without it saw none, or comes from a
// program that kept no such memory. A reader refuses anything else, and a
// line of a later format.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/workingfolder.h"

inline constexpr const char* kRunRecordFormat = "zachet-run/1";

struct RecordedAnswer {
    int number = 0; // the question's place in its test, 1 to 7
    QString questionHash; // TextHash of the question's text
    int option = 0; // the answer ticked, 1 to 3; 0 when none was
    QString optionHash; // TextHash of that answer; empty for none
    bool right = false; // whether it scored
    int seconds = 0; // from the question's presentation to "следующий вопрос"

    bool operator==(const RecordedAnswer&) const = default;
};

// A question of a test shown to this account before, and when it was last
// shown (seconds since 1970, UTC, by the pupil's computer's clock).
struct SeenQuestion {
    int number = 0; // its place in its test, 1 to 7
    QString questionHash; // TextHash of its text
    qint64 at = 0;

    bool operator==(const SeenQuestion&) const = default;
};

struct RunRecord {
    int testCode = 0;
    QString testName;
    std::vector<RecordedAnswer> answers;
    std::vector<int> starts; // the seconds counter at each "начали" since the test was chosen
    std::vector<SeenQuestion> seenBefore; // shown before this run began, in the test's order
    int saves = 0; // which save of this run this is, from 1
    QString version; // the program's
    QString deliveryName; // the entry's in a class folder; empty without one
    QString entrySha256; // EntryHash of the entry's bytes

    bool operator==(const RunRecord&) const = default;
};

// The first 8 lowercase hex digits of the SHA-256 of `utf8`.
QString TextHash(std::string_view utf8);

// All 64 lowercase hex digits of the SHA-256 of `bytes`.
QString EntryHash(std::string_view bytes);

// One line, ending in "\n".
std::string ComposeRunRecord(const RunRecord& record);

// nullopt for a line that is not a whole record of this format.
std::optional<RunRecord> ParseRunRecord(QByteArrayView line);

// True when `record` was written for exactly these entry bytes.
bool BelongsTo(const RunRecord& record, std::string_view entryBytes);

// A file of records, one a line; lines that are not records (one cut off
// when a program died) are counted and skipped. Each line is looked at in
// place, so the file's bytes are never copied.
struct RunRecordsReading {
    std::vector<RunRecord> records;
    int damagedLines = 0;
};
RunRecordsReading ReadRunRecords(QByteArrayView fileBytes);

// Calls `line` with each line of `bytes` that holds more than blanks, in
// order, trimmed, as a view into `bytes`; returns the bytes after the last
// line break (a line still to come), its leading blanks left out. Blank
// lines are stepped over a byte at a time, never made into lines.
template <class OnLine>
QByteArrayView ForEachLine(QByteArrayView bytes, OnLine&& line)
{
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (true) {
        while (at < end && (*at == '\n' || *at == ' ' || *at == '\r' || *at == '\t'))
            ++at;
        const auto* lineEnd =
            static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
        if (lineEnd == nullptr)
            return QByteArrayView(at, end);
        line(QByteArrayView(at, lineEnd).trimmed());
        at = lineEnd + 1;
    }
}
