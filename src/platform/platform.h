#pragma once
// The few things that differ between operating systems. Everything else in
// the program is portable Qt and standard C++.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <string>
#include <string_view>

// Process-wide settings made once at start-up (before any window exists),
// so that system trouble, such as a file-size limit, comes back as an error
// report instead of ending the program or opening a system dialog.
void PlatformInit();

// Starts loading the system's font configuration on a helper thread, where it
// overlaps with connecting to the display. Wait for it before the first text
// is measured; otherwise the toolkit would load it a second time.
std::future<void> PreloadFontConfiguration();

// How long a save waits for another program that is saving into the same
// result log.
inline constexpr std::chrono::seconds kLogLockWait{3};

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
                          AppendCompanion* companion = nullptr);

// Appends `line` (one line of text ending in "\n") to the file `path`,
// made when missing, as a whole or not at all, flushed to disk. When the
// file does not end in a line break (a line cut off when a program died),
// one goes first, so the torn line stays a line of its own. Takes no lock:
// it is called by an AppendCompanion while the log it goes with is locked.
// Throws EFOpenError or EInOutError like AppendToExistingFile.
void AppendLineBesideLog(const std::string& path, std::string_view line);

// The result log at `path` opened for reading and locked against every save
// (which waits, as for another save) for as long as this lives, so that no
// save is between its steps meanwhile. Throws EFOpenError like a save.
class LockedLogReader {
public:
    explicit LockedLogReader(const std::string& path);
    ~LockedLogReader();
    LockedLogReader(const LockedLogReader&) = delete;
    LockedLogReader& operator=(const LockedLogReader&) = delete;

    // Up to `count` bytes from byte `offset` on; fewer at the end of the
    // file, and none when they cannot be read.
    std::string ReadAt(std::uint64_t offset, std::size_t count) const;

private:
    std::intptr_t handle_;
};

// Who is saving: the computer's name, the user's login name and this
// process's number, for the names of entries delivered into a class folder.
struct SaverIdentity {
    std::string computer;
    std::string user;
    long long process = 0;
};
SaverIdentity CurrentSaver();

// The value of an environment variable as UTF-8; empty when it is not set.
std::string EnvironmentText(const char* name);

// Who may read a delivered file besides nobody else: the class folder's
// group (the teacher), or only its owner (the pupil's own outbox).
enum class DeliveryReaders { FolderGroup, OwnerOnly };

// Delivers `bytes` as the file <folder>/new/<name> in the manner of maildir:
// written whole under a name of its own in <folder>/tmp/, flushed to disk,
// then put into new/ without replacing anything, so a reader never sees part
// of it, no lock is needed (locally or on a network share), and delivering
// the same name again leaves the first delivery as it is (a second delivery
// of one waiting entry after a crash). Both subfolders must exist. Throws
// EInOutError (Russian, naming the folder) and leaves nothing behind when
// any step fails.
void DeliverFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 DeliveryReaders readers);

// Writes `bytes` as the new file `path` in `folder` (it must not exist yet)
// and flushes it to disk, readable by its owner only. Throws EInOutError
// like DeliverFile and leaves nothing behind when a step fails.
void WriteNewFile(const std::string& folder, const std::string& path, std::string_view bytes);

// Flushes `folder`'s list of names to disk, so that a file just made,
// renamed or removed in it stays so after a power cut. Throws EInOutError
// like DeliverFile.
void SyncFolder(const std::string& folder);
// Writes the UTF-8 `text` to `stream` (stdout or stderr) so that it reads
// right where it goes: as UTF-8 bytes into a file, a pipe or a terminal; on
// a Windows console through the console's own wide-character call, whatever
// its code page.
void WriteText(std::FILE* stream, std::string_view text);

// Where the environment sets no locale (none, C or POSIX), makes Russian,
// the program's own language, the locale of this process: Qt's texts, the
// date format and the numbers follow it. A locale the user set is kept. Call
// before the application object is built. On Windows the system always has
// a locale, so nothing changes there.
void UseProgramLanguageWhereNoneIsSet();
