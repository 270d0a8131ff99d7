/*
 * Opens a file by path, then judges it by the descriptor it got, so the checks and the stamp
 * describe the very file that later reads use. A refused file is closed in the constructor, and
 * handle_ stays -1. ReadAt passes its own offset to pread and changes no member, which is what
 * lets threads share one object. StampOf goes by path instead and opens nothing, but fills its
 * result through the same StampFrom, so both stamps can be compared.
 */
#include "platform/readonlyfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

OpenFailure FailureOfOpen(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return OpenFailure::NotFound;
    case EACCES:
    case EPERM: return OpenFailure::AccessDenied;
    // Also reached with Links::Follow, when links form a loop.
    case ELOOP: return OpenFailure::SymbolicLink; // O_NOFOLLOW met a link
    case ENXIO: // a device that is not there
    case ENODEV: return OpenFailure::NotRegularFile;
    default: return OpenFailure::Other;
    }
}

OpenFailure FailureOfKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return OpenFailure::Directory;
    // A pipe or a device could block or never end.
    return S_ISREG(mode) ? OpenFailure::None : OpenFailure::NotRegularFile;
}

FileStamp StampFrom(const struct stat& info)
{
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    // For a link or a folder st_size is not a count of readable bytes, so it is left out.
    stamp.size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    stamp.modifiedAt = static_cast<std::int64_t>(info.st_mtime);
    stamp.changedAt = static_cast<std::int64_t>(info.st_ctime);
    stamp.owner = static_cast<std::uint32_t>(info.st_uid);
    stamp.kind = S_ISREG(info.st_mode)   ? FileKind::Regular
                 : S_ISDIR(info.st_mode) ? FileKind::Directory
                 : S_ISLNK(info.st_mode) ? FileKind::SymbolicLink
                                         : FileKind::Other;
    return stamp;
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& utf8Path, Links links)
{
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it
    // changes nothing for a regular file. O_NOCTTY: a terminal never becomes
    // ours.
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    const int fd =
        ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollow);
    if (fd < 0) {
        failure_ = FailureOfOpen(errno);
        return;
    }
    struct stat info {};
    failure_ = ::fstat(fd, &info) != 0 ? OpenFailure::Other : FailureOfKind(info.st_mode);
    if (failure_ != OpenFailure::None) {
        ::close(fd);
        return;
    }
    // Set only once every check has passed: the destructor closes whatever is here, and a refused
    // descriptor is already closed.
    handle_ = fd;
    stamp_ = StampFrom(info);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

std::optional<std::size_t> ReadOnlyFile::ReadAt(std::uint64_t offset, unsigned char* into,
                                                std::size_t count) const
{
    std::size_t done = 0;
    // pread may return less than asked before the end, so only 0 bytes ends the loop early. With
    // 10 wanted and 6 left, the first pass gets 6, the next 0, and the result is 6. An error after
    // some bytes still gives nullopt.
    while (done < count) {
        const ssize_t got = ::pread(static_cast<int>(handle_), into + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::optional<FileStamp> StampOf(const std::string& utf8Path)
{
    struct stat info {};
    if (::lstat(utf8Path.c_str(), &info) != 0)
        return std::nullopt;
    return StampFrom(info);
}

std::optional<std::vector<std::string>> FolderNames(const std::string& utf8Path)
{
    DIR* dir = ::opendir(utf8Path.c_str());
    if (dir == nullptr)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

std::string AccountName(std::uint32_t owner)
{
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; the size is only a start, as ERANGE below
    // doubles it.
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(static_cast<uid_t>(owner), &entry, buffer.data(), buffer.size(), &found) ==
           ERANGE)
        buffer.resize(buffer.size() * 2);
    // found stays null for an unknown owner. pw_name points into buffer, so it must be copied
    // before returning.
    return found != nullptr ? std::string(found->pw_name) : std::string();
}
