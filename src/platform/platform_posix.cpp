#include "platform.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include "errors.h"
#include "resultlog/appenderrors.h"

void PlatformInit() {
    // Past a file-size limit the kernel would kill the program with SIGXFSZ.
    // Ignored, the write fails with EFBIG instead and the user gets a report.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::future<void> PreloadFontConfiguration() {
    // Reading the configuration parses dozens of XML files; fontconfig is
    // thread-safe, and Qt's own FcInit() later finds it loaded.
    try {
        return std::async(std::launch::async, [] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt loads it when the first text needs it.
        return std::async(std::launch::deferred, [] {});
    }
}

namespace {

std::string SystemReason(int err) { return std::strerror(err); }

// Closes the descriptor on every way out; the success path closes it
// explicitly to check the result.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int fd() const { return fd_; }

    // Returns 0, or the errno of a failed close. The descriptor is gone
    // either way (Linux frees it even on EINTR), so it is never retried.
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

[[noreturn]] void ThrowOpenError(const std::string& path, int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        throw EFOpenError(AppendErrorText(AppendFailure::NotFound, path));
    case EACCES:
    case EPERM:
    case EROFS:
        throw EFOpenError(AppendErrorText(AppendFailure::AccessDenied, path,
                                          SystemReason(err)));
    case EISDIR:
    case ENXIO:  // a FIFO with no reader, or a device that is not there
        throw EFOpenError(AppendErrorText(AppendFailure::NotRegularFile, path));
    default:
        throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path,
                                          SystemReason(err)));
    }
}

// Never O_CREAT: a missing log is the user's error to hear about. O_NONBLOCK
// makes a FIFO of that name fail at once instead of waiting for a reader; it
// changes nothing for a regular file.
int OpenForAppend(const std::string& path) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        ThrowOpenError(path, errno);
    }
    return fd;
}

off_t RegularFileSize(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path,
                                          SystemReason(errno)));
    }
    if (!S_ISREG(info.st_mode)) {
        throw EFOpenError(AppendErrorText(AppendFailure::NotRegularFile, path));
    }
    return info.st_size;
}

// One write() for the whole entry; returns why it failed, or "" when every
// byte went in. A short write is a failure: retrying the rest could leave
// half an entry if the retry failed too.
std::string WriteWhole(int fd, std::string_view bytes) {
    ssize_t written = 0;
    do {
        written = ::write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        return SystemReason(errno);
    }
    if (static_cast<std::size_t>(written) != bytes.size()) {
        return ShortWriteReason(static_cast<std::size_t>(written), bytes.size());
    }
    return {};
}

[[noreturn]] void CutBackAndThrow(int fd, const std::string& path,
                                  off_t sizeBefore, AppendFailure failure,
                                  const std::string& reason) {
    std::string fullReason = reason;
    if (::ftruncate(fd, sizeBefore) != 0) {
        fullReason = WithCutBackFailure(reason, SystemReason(errno));
    }
    throw EInOutError(AppendErrorText(failure, path, fullReason));
}

}  // namespace

void AppendToExistingFile(const std::string& path, std::string_view bytes) {
    FileDescriptor file(OpenForAppend(path));
    const off_t sizeBefore = RegularFileSize(file.fd(), path);

    if (const std::string why = WriteWhole(file.fd(), bytes); !why.empty()) {
        CutBackAndThrow(file.fd(), path, sizeBefore, AppendFailure::WriteFailed, why);
    }
    if (::fsync(file.fd()) != 0) {
        CutBackAndThrow(file.fd(), path, sizeBefore, AppendFailure::FlushFailed,
                        SystemReason(errno));
    }
    if (const int err = file.Close(); err != 0) {
        throw EInOutError(AppendErrorText(AppendFailure::CloseFailed, path,
                                          SystemReason(err)));
    }
}
