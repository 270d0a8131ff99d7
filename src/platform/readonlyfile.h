#pragma once
// A file opened once for reading at any offset, from any thread. Opening
// never waits: a FIFO or a device opens at once and is then refused by a
// check of the opened file itself, so nothing can be swapped in between a
// check by name and the open.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class OpenFailure {
    None,
    NotFound,
    AccessDenied,
    Directory,
    NotRegularFile,
    SymbolicLink,
    Other
};

// Whether a symbolic link at the path itself is followed or refused (links
// in the folders above it are always followed).
enum class Links { Follow, Refuse };

enum class FileKind { Regular, Directory, SymbolicLink, Other };

// What the file system tells of a file: which file it is, who owns it and
// when it was last written and last changed in any way.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedAt = 0; // seconds since 1970, UTC
    // The last change of contents, owner, rights or name (POSIX ctime),
    // which no unprivileged program can set back; 0 where the system has none.
    std::int64_t changedAt = 0;
    std::optional<std::uint32_t> owner; // the owning account, where the system has one
    FileKind kind = FileKind::Other;

    bool operator==(const FileStamp&) const = default;
};

class ReadOnlyFile {
public:
    // `utf8Path` relative to the working directory or absolute. On failure
    // failure() says why and nothing is held open.
    explicit ReadOnlyFile(const std::string& utf8Path, Links links = Links::Follow);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    OpenFailure failure() const { return failure_; }
    // The size when the file was opened.
    std::uint64_t size() const { return stamp_.size; }
    // Taken from the opened file when it was opened.
    const FileStamp& stamp() const { return stamp_; }
    // Up to `count` bytes from `offset`; fewer only at the end of the file,
    // nothing on a read error. Keeps no file position, so threads may share it.
    std::optional<std::size_t> ReadAt(std::uint64_t offset, unsigned char* into,
                                      std::size_t count) const;

private:
    std::intptr_t handle_ = -1; // a descriptor, or a Windows handle
    FileStamp stamp_;
    OpenFailure failure_ = OpenFailure::None;
};

// The stamp of what is at `utf8Path`, without following a link there and
// without opening it (so a FIFO or a device is only looked at); nullopt when
// nothing is there.
std::optional<FileStamp> StampOf(const std::string& utf8Path);

// The names in a folder ("." and ".." left out), in no particular order;
// nullopt when it cannot be listed.
std::optional<std::vector<std::string>> FolderNames(const std::string& utf8Path);

// The login name of an owner from FileStamp::owner; empty when the system
// does not know it.
std::string AccountName(std::uint32_t owner);
