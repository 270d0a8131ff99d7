#pragma once
// The operating system's file calls that a save is made of, one call a
// step, behind one interface. SystemFiles() is the system's own; the
// protocol built of them (the locked append, the record beside the log,
// delivery, the outbox) is written once, for every system, in src/saving,
// and takes another FileSystem where a test plants a fault at a chosen call
// (tests/saving/faultyfiles.h).
//
// Paths are UTF-8 and may use "/" between names on every system. No call
// throws: each says what went wrong in a FileError, whose reason is the
// system's own in Russian (base/systemerrors.h), and the saving code picks
// the message the user reads.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How long a save waits for another program that is saving into the same
// result log.
inline constexpr std::chrono::seconds kLogLockWait{3};

// What went wrong, as far as the saving code tells failures apart.
enum class FileErrorKind {
    None,
    // No such file, or a folder on its way is missing.
    NotFound,
    // Forbidden, or a read-only file or file system.
    AccessDenied,
    // A folder, a device or a FIFO where a file is wanted.
    NotRegularFile,
    // Held by another program for longer than kLogLockWait.
    Busy,
    // The name is taken (creating, linking, making a folder).
    AlreadyExists,
    // The file system keeps no second name for a file.
    NoHardLinks,
    // Opening failed for another reason.
    OpenFailed,
    // The call itself failed.
    Failed,
};

struct FileError {
    FileErrorKind kind = FileErrorKind::None;
    std::string reason; // the system's words, or a count of bytes; may be empty

    explicit operator bool() const { return kind != FileErrorKind::None; }
};

// An open file: a descriptor, or a Windows handle.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// How FileSystem::Open opens a file. None of them waits for a FIFO or a
// device; SizeOf refuses them once they are open.
enum class OpenMode {
    // The result log for a save: written at its end, never created.
    AppendExisting,
    // The result log for a reader that keeps saves out meanwhile.
    ReadExisting,
    // A file beside the log, read and written at its end, made when missing.
    AppendCreating,
};

// A shared lock keeps saves out; an exclusive one keeps everyone else out.
enum class LockKind { Shared, Exclusive };

// Who may read a delivered file besides nobody else: the class folder's
// group (the teacher), or only its owner (the pupil's own outbox).
enum class DeliveryReaders { FolderGroup, OwnerOnly };

// Which file a name or an open file is: equal for two names of one file.
// (Windows gives the file's number on its volume and leaves the volume 0.)
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    bool operator==(const FileIdentity&) const = default;
};

class FileSystem {
public:
    // Opens `path` as `mode` says. For the result log (AppendExisting,
    // ReadExisting) Windows waits up to kLogLockWait for another program
    // that holds the file open in a way this open cannot share, then says
    // Busy; other programs may open it meanwhile (the lock, not the sharing
    // mode, takes turns), and while it is open no other file can be renamed
    // into its place. kNoFile and `error` on failure.
    virtual FileHandle Open(const std::string& path, OpenMode mode, FileError& error) = 0;
    // Opens `path` as AppendCreating does. One it makes takes the owner,
    // group and rights of the file at `like` (the result log it goes
    // beside) as far as this account may give them: the owner for root
    // alone, the group where it is one of the account's own, the group's
    // rights only with the group. So everyone who may append to a shared
    // log may append to the file beside it, and no one else. (On Windows
    // the folder's permissions decide.)
    virtual FileHandle OpenBeside(const std::string& path, const std::string& like,
                                  FileError& error) = 0;
    // Creates `path`, which must not exist yet, for writing, readable by
    // `readers` (on POSIX; on Windows the folder decides). kNoFile and
    // `error` on failure.
    virtual FileHandle CreateNew(const std::string& path, DeliveryReaders readers,
                                 FileError& error) = 0;
    // Gives the open file its readers again, whatever the user's umask took
    // away when it was made; nothing to do on Windows.
    virtual FileError SetReaders(FileHandle file, DeliveryReaders readers) = 0;
    // Locks the whole file, now and as it grows, for as long as it is open,
    // so that every program saving into it, here or on another computer
    // sharing the folder, takes its turn. A file held by another program is
    // waited for in the system's queue of lock requests up to kLogLockWait,
    // then Busy.
    virtual FileError Lock(FileHandle file, LockKind kind) = 0;
    // Which file is open, and which file is at `path` now; nullopt when the
    // system does not say.
    virtual std::optional<FileIdentity> IdentityOf(FileHandle file) = 0;
    virtual std::optional<FileIdentity> IdentityAt(const std::string& path) = 0;
    // The open file's size; NotRegularFile for anything but a file on a disk.
    virtual FileError SizeOf(FileHandle file, std::uint64_t& size) = 0;
    // Writes all of `bytes` at the end of the file in one call. A short
    // write is a failure (its reason says how much went in): retrying the
    // rest could leave half an entry if the retry failed too.
    virtual FileError WriteAtEnd(FileHandle file, std::string_view bytes) = 0;
    // Up to `count` bytes from `offset` into `into`; fewer at the end of the
    // file, none when they cannot be read. Returns how many.
    virtual std::size_t ReadAt(FileHandle file, std::uint64_t offset, char* into,
                               std::size_t count) = 0;
    // Flushes the file's bytes to disk.
    virtual FileError Flush(FileHandle file) = 0;
    // Cuts the file to `size` bytes.
    virtual FileError Truncate(FileHandle file, std::uint64_t size) = 0;
    // Closes the file, which releases its lock. The handle is gone even when
    // this fails, so it is never closed twice.
    virtual FileError Close(FileHandle file) = 0;
    // Removes the name `path` (an open file cannot be removed on Windows).
    virtual FileError Remove(const std::string& path) = 0;
    // Puts the file `from` at `to` unless a file has that name already
    // (AlreadyExists, and nothing changes), so a reader of `to` never sees
    // part of it. POSIX gives the file a second name, and `from` keeps it;
    // a file system without hard links says NoHardLinks. Windows moves it
    // (written through to disk), so `from` is gone after a success.
    virtual FileError LinkWithoutReplacing(const std::string& from, const std::string& to) = 0;
    // Renames `from` to `to`, replacing a file there.
    virtual FileError Rename(const std::string& from, const std::string& to) = 0;
    // Makes the folder `path` (its parent must exist); AlreadyExists when
    // something has that name.
    virtual FileError MakeFolder(const std::string& path) = 0;
    // Leaves the folder to its owner alone (POSIX); nothing to do on
    // Windows, where it lies in the user's own profile.
    virtual FileError KeepToOwner(const std::string& folder) = 0;
    // Flushes the folder's list of names to disk, so that a file just made,
    // renamed or removed in it stays so after a power cut. Failed when the
    // flush failed; any other kind when the folder could not be opened.
    // Nothing to do on Windows: NTFS and the file servers keep their own
    // journal of names.
    virtual FileError FlushFolder(const std::string& folder) = 0;
    // The names in a folder ("." and ".." left out), in no particular order;
    // nullopt when it cannot be listed.
    virtual std::optional<std::vector<std::string>> NamesIn(const std::string& folder);
    // The bytes of the file at `path`; nullopt for one that cannot be read
    // whole, is larger than `maxBytes`, or is not a regular file. Opening
    // never waits (on a FIFO, or for another program).
    virtual std::optional<std::string> ReadSmallFile(const std::string& path,
                                                     std::uint64_t maxBytes);

protected:
    ~FileSystem() = default;
};

// The operating system's own calls.
FileSystem& SystemFiles();

// Closes its file through its FileSystem on every way out; the success
// path closes it explicitly to check the result.
class OwnedFile {
public:
    OwnedFile(FileSystem& files, FileHandle file) : files_(&files), file_(file) {}
    ~OwnedFile()
    {
        if (file_ != kNoFile)
            files_->Close(file_);
    }
    OwnedFile(OwnedFile&& other) noexcept
        : files_(other.files_), file_(std::exchange(other.file_, kNoFile))
    {}
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;
    OwnedFile& operator=(OwnedFile&&) = delete;

    FileHandle handle() const { return file_; }

    // Hands the open file over to the caller.
    FileHandle Release() { return std::exchange(file_, kNoFile); }

    // Closes it now; the file is gone either way.
    FileError Close()
    {
        return file_ == kNoFile ? FileError{} : files_->Close(std::exchange(file_, kNoFile));
    }

private:
    FileSystem* files_;
    FileHandle file_;
};
