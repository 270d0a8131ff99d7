#include "readonlyfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

OpenFailure FailureOfOpen(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return OpenFailure::NotFound;
    case EACCES:
    case EPERM: return OpenFailure::AccessDenied;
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

} // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& utf8Path)
{
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it
    // changes nothing for a regular file. O_NOCTTY: a terminal never becomes
    // ours.
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    handle_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

std::optional<std::size_t> ReadOnlyFile::ReadAt(std::uint64_t offset, unsigned char* into, std::size_t count) const
{
    std::size_t done = 0;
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
