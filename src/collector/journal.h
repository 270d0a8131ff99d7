#pragma once
// The collector's journal, cur/journal.jsonl: one JSON object per line
// (UTF-8, ending in LF), appended to and never rewritten, for the teacher's
// program to read beside cur/:
//
//   {"v":1,"at":"2026-12-19T19:31:34.123Z","event":"taken","uid":1001,
//    "user":"ivanov","name":"<name in new/>","size":123,"sha256":"<64 hex>"}
//   {"v":1,…,"event":"refused",…,"reason":"<Russian text>"}
//
// "at" is the server's time (UTC, milliseconds) when the collector first
// saw the file in new/; "uid" and "user" the file's owner there (the
// account that delivered it; "user" is the number as text when the system
// cannot name it). A refused file that could not be read (a link, a FIFO,
// one over the cap) has no "sha256", and no "size" unless it is too big.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keptfiles.h"
#include "reading/collectorjournal.h" // kJournalFile: the name its reader looks for

enum class JournalEvent { Taken, Refused };

struct JournalLine {
    WallTime at;
    JournalEvent event = JournalEvent::Taken;
    std::uint32_t uid = 0;
    std::string user;
    std::string name;
    std::optional<std::uint64_t> size;
    std::string sha256; // empty when the file was not read
    std::string reason; // for a refusal

    bool operator==(const JournalLine&) const = default;
};

// The line for `line`, ending in "\n". A name that is not UTF-8 is written
// with U+FFFD for each byte that is not.
std::string JournalLineText(const JournalLine& line);

struct JournalReading {
    std::vector<JournalLine> lines;
    // Lines that are not the journal's (damaged, or cut off at the end).
    int skipped = 0;
    // The bytes up to the end of the last whole line: a line cut off when
    // the collector died is cut away before anything more is appended.
    std::size_t wholeLength = 0;
};

JournalReading ReadJournal(std::string_view bytes);

// "2026-12-19T19:31:34.123Z".
std::string JournalTime(WallTime at);
