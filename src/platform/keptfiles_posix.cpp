/*
 * Carries out the collector's file work with POSIX calls and turns errno values into FileError
 * kinds. Rights are set again once a file or folder exists, because the umask trims the mode given
 * at creation. WriteKeptFile closes its file unflushed, and FlushFile later reopens it by path;
 * OpenJournal instead hands back an open, locked descriptor, which FlushData can flush directly.
 */
#include "platform/keptfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/systemerrors.h"

namespace {

constexpr mode_t kKeptMode = S_IRUSR | S_IWUSR | S_IRGRP;

FileError Failed(int err) { return {FileErrorKind::Failed, SystemErrorText(err)}; }

FileError OpenFailed(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return {FileErrorKind::NotFound, SystemErrorText(err)};
    case EACCES:
    case EPERM:
    case EROFS: return {FileErrorKind::AccessDenied, SystemErrorText(err)};
    case EEXIST: return {FileErrorKind::AlreadyExists, SystemErrorText(err)};
    default: return {FileErrorKind::OpenFailed, SystemErrorText(err)};
    }
}

timespec TimeSpecOf(WallTime at)
{
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch());
    return {static_cast<time_t>(since.count() / 1'000'000'000),
            static_cast<long>(since.count() % 1'000'000'000)};
}

// One write may take only part of the bytes: if 4 of 10 are written, the loop goes on with the
// other 6. A call interrupted by a signal is repeated.
FileError WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so it is reported as a full disk.
        if (written <= 0)
            return Failed(written < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Gives the new file its rights, bytes and time.
FileError FillKeptFile(int fd, std::string_view bytes, WallTime modifiedAt)
{
    if (::fchmod(fd, kKeptMode) != 0)
        return Failed(errno);
    if (const FileError error = WriteAll(fd, bytes))
        return error;
    // Set after the bytes, since writing would move the modification time again. UTIME_OMIT leaves
    // the access time alone.
    const timespec times[2] = {{0, UTIME_OMIT}, TimeSpecOf(modifiedAt)};
    return ::futimens(fd, times) == 0 ? FileError{} : Failed(errno);
}

} // namespace

FileError WriteKeptFile(const std::string& path, std::string_view bytes, WallTime modifiedAt)
{
    // With O_EXCL an existing name fails here, before the unlink below, so only a file made by
    // this call is ever removed.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kKeptMode);
    if (fd < 0)
        return OpenFailed(errno);
    FileError error = FillKeptFile(fd, bytes, modifiedAt);
    // Closing can still report a failed write, but an earlier error is the one kept.
    if (::close(fd) != 0 && !error)
        error = Failed(errno);
    if (error)
        ::unlink(path.c_str());
    return error;
}

FileError FlushFile(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when a FIFO is at the path.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenFailed(errno);
    FileError error = ::fsync(fd) == 0 ? FileError{} : Failed(errno);
    ::close(fd);
    return error;
}

std::optional<WallTime> ModifiedAt(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    const auto since =
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return WallTime(std::chrono::duration_cast<WallTime::duration>(since));
}

FileHandle OpenJournal(const std::string& path, FileError& error)
{
    const int fd = ::open(
        path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
        kKeptMode);
    if (fd < 0) {
        error = OpenFailed(errno);
        return kNoFile;
    }
    struct stat info {};
    // The order matters: the type is checked before locking, and the rights are changed only under
    // the lock, so a journal held by another program is left untouched.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = {FileErrorKind::NotRegularFile, {}};
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? FileError{FileErrorKind::Busy, {}} : Failed(errno);
    } else if (::fchmod(fd, kKeptMode) != 0) {
        error = Failed(errno);
    } else {
        // The lock belongs to this open file, so the descriptor must stay open as long as the lock
        // is needed.
        return fd;
    }
    ::close(fd);
    return kNoFile;
}

FileError FlushData(FileHandle file)
{
    return ::fdatasync(static_cast<int>(file)) == 0 ? FileError{} : Failed(errno);
}

FileError RemoveAnything(const std::string& path)
{
    if (::unlink(path.c_str()) == 0)
        return {};
    const int err = errno;
    if (err == EISDIR && ::rmdir(path.c_str()) == 0)
        return {};
    // For a folder, errno now holds the reason rmdir failed, such as its not being empty;
    // otherwise unlink's own reason counts.
    return OpenFailed(err == EISDIR ? errno : err);
}

FileError MakeGroupFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), S_IRWXU | S_IRGRP | S_IXGRP) != 0)
        return OpenFailed(errno);
    // Again after making it: the umask must not decide who enters.
    return ::chmod(path.c_str(), S_IRWXU | S_IRGRP | S_IXGRP) == 0 ? FileError{} : Failed(errno);
}

std::optional<unsigned> FolderMode(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    // Drops the file type bits but keeps set-group-ID and the like: 042750 becomes 02750.
    return static_cast<unsigned>(info.st_mode & 07777);
}

bool RunsAsRoot() { return ::geteuid() == 0; }
