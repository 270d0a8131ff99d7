#pragma once
// Appending to the result log under its whole-file lock, the file of run
// records beside it, and reading the log with saves kept out: the protocol
// written once for every system over the file calls of platform/files.h.
// Every function takes the FileSystem to work with last; the system's own
// unless a test gives another.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

// What a save does beside its append while it holds the log's lock, so that
// no other save and no start-up check comes between these steps and the
// append (the class folder's outbox uses it to queue the entry). None of
// them may throw.
class AppendCompanion {
public:
    // The log is locked and checked to be the file at its path; the entry
    // will start at byte `offset`. Nothing is written yet.
    virtual void BeforeWrite(std::uint64_t offset) noexcept = 0;
    // The entry is in the log and flushed to disk; the lock is still held.
    virtual void AfterWrite() noexcept = 0;
    // The append failed after BeforeWrite: the log holds none of the entry
    // (or says in the error that cutting it back failed).
    virtual void Withdraw() noexcept = 0;

protected:
    ~AppendCompanion() = default;
};

// Appends `bytes` to the existing file `path` as a whole or not at all, and
// flushes it to disk. The file is never created or rewritten. Every append
// holds an exclusive lock on the whole file, so programs sharing one log,
// on one computer or over a network folder, never mix or erase each other's
// entries; a save that finds it locked waits for it up to kLogLockWait, in
// the system's queue of lock requests. Once locked, the file is checked to
// be still the one at `path` (a program may have renamed another file into
// its place meanwhile); if not, the one now there is opened and locked, a
// few times at most. Throws EFOpenError (missing, not a regular file, no
// access, still locked by another program after kLogLockWait (on Windows
// also: still held open by one in a way the save cannot share), replaced
// again and again) before anything is written, or EInOutError (the write or
// flush failed, the file is cut back to its length before this append
// first; or the close failed after a complete write). Messages are Russian
// and name the file. `companion`, when given, takes its steps under the
// lock.
void AppendToExistingFile(const std::string& path, std::string_view bytes,
                          AppendCompanion* companion = nullptr, FileSystem& files = SystemFiles());

// Appends `line` (one line of text ending in "\n") to the file `path`,
// made when missing (with the owner, group and rights of the file `like`
// as far as allowed, see FileSystem::OpenBeside; with the user's own when
// `like` is empty), as a whole or not at all, flushed to disk. When the
// file does not end in a line break (a line cut off when a program died),
// one goes first, so the torn line stays a line of its own. Takes no lock:
// it is called by an AppendCompanion while the log it goes with is locked.
// Throws EFOpenError or EInOutError like AppendToExistingFile.
void AppendLineBesideLog(const std::string& path, std::string_view line,
                         const std::string& like = {}, FileSystem& files = SystemFiles());

// The result log at `path` opened for reading and locked against every save
// (which waits, as for another save) for as long as this lives, so that no
// save is between its steps meanwhile. Throws EFOpenError like a save.
class LockedLogReader {
public:
    explicit LockedLogReader(const std::string& path, FileSystem& files = SystemFiles());
    ~LockedLogReader();
    LockedLogReader(const LockedLogReader&) = delete;
    LockedLogReader& operator=(const LockedLogReader&) = delete;

    // Up to `count` bytes from byte `offset` on; fewer at the end of the
    // file, and none when they cannot be read.
    std::string ReadAt(std::uint64_t offset, std::size_t count) const;

private:
    FileSystem& files_;
    OwnedFile file_;
};
