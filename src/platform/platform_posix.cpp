#include "platform.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "errors.h"
#include "resultlog/appenderrors.h"
#include "systemerrors.h"

void PlatformInit()
{
    // Past a file-size limit the kernel would kill the program with SIGXFSZ.
    // Ignored, the write fails with EFBIG instead and the user gets a report.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::future<void> PreloadFontConfiguration()
{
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

std::string SystemReason(int err) { return SystemErrorText(err); }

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

[[noreturn]] void ThrowOpenError(const std::string& path, int err)
{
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
int OpenForAppend(const std::string& path)
{
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        ThrowOpenError(path, errno);
    }
    return fd;
}

// The lock covers the whole file, now and as it grows (length 0), so every
// program saving into it, here or on another computer sharing the folder,
// takes its turn. Open-file-description locks belong to this open file,
// not to the process; where the kernel lacks them the classic process lock
// does the same job, as no other descriptor of ours is open on the file.
enum class LockResult { Taken, Busy, Failed };

LockResult TryLockCommand(int fd, int command, int& err)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (::fcntl(fd, command, &lock) == 0) {
        return LockResult::Taken;
    }
    err = errno;
    return (err == EAGAIN || err == EACCES) ? LockResult::Busy : LockResult::Failed;
}

LockResult TryLockWholeFile(int fd, int& err)
{
    const LockResult result = TryLockCommand(fd, F_OFD_SETLK, err);
    if (result == LockResult::Failed && err == EINVAL) {
        return TryLockCommand(fd, F_SETLK, err);
    }
    return result;
}

// Polls rather than blocks, so a program that holds the file for long (or
// a server that lost a client's lock) costs a few seconds, not a frozen
// window. The pause grows so that many waiting programs do not all knock at
// once.
void LockWholeFile(int fd, const std::string& path)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + kLogLockWait;
    auto pause = milliseconds(1);
    for (;;) {
        int err = 0;
        switch (TryLockWholeFile(fd, err)) {
        case LockResult::Taken:
            return;
        case LockResult::Failed:
            throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path,
                                              SystemReason(err)));
        case LockResult::Busy:
            break;
        }
        if (steady_clock::now() + pause > deadline) {
            throw EFOpenError(AppendErrorText(AppendFailure::Busy, path));
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, milliseconds(50));
    }
}

off_t RegularFileSize(int fd, const std::string& path)
{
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
std::string WriteWhole(int fd, std::string_view bytes)
{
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
                                  const std::string& reason)
{
    std::string fullReason = reason;
    if (::ftruncate(fd, sizeBefore) != 0) {
        fullReason = WithCutBackFailure(reason, SystemReason(errno));
    }
    throw EInOutError(AppendErrorText(failure, path, fullReason));
}

}  // namespace

void AppendToExistingFile(const std::string& path, std::string_view bytes)
{
    FileDescriptor file(OpenForAppend(path));
    RegularFileSize(file.fd(), path);  // refuse a device before waiting for it
    LockWholeFile(file.fd(), path);
    // Read under the lock: no other saver can grow the file until it is
    // released, so cutting back to this size erases only our own bytes.
    const off_t sizeBefore = RegularFileSize(file.fd(), path);

    if (const std::string why = WriteWhole(file.fd(), bytes); !why.empty()) {
        CutBackAndThrow(file.fd(), path, sizeBefore, AppendFailure::WriteFailed, why);
    }
    if (::fsync(file.fd()) != 0) {
        CutBackAndThrow(file.fd(), path, sizeBefore, AppendFailure::FlushFailed,
                        SystemReason(errno));
    }
    // Closing releases the lock, after the entry is on disk.
    if (const int err = file.Close(); err != 0) {
        throw EInOutError(AppendErrorText(AppendFailure::CloseFailed, path,
                                          SystemReason(err)));
    }
}

SaverIdentity CurrentSaver()
{
    SaverIdentity saver;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
        saver.computer = host;
    }
    const uid_t uid = ::getuid();
    passwd entry {};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        saver.user = found->pw_name;
    } else {
        saver.user = std::to_string(uid);  // an account the system cannot name
    }
    saver.process = ::getpid();
    return saver;
}

std::string EnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

namespace {

// A failed step of a delivery: removes the half-made file and reports.
[[noreturn]] void DeliveryFailed(const std::string& folder, const std::string& tmpPath,
                                 const std::string& step, const std::string& reason)
{
    if (!tmpPath.empty()) {
        ::unlink(tmpPath.c_str());
    }
    throw EInOutError(DeliveryErrorText(folder, step + ": " + reason));
}

}  // namespace

void DeliverFile(const std::string& folder, const std::string& name,
                 std::string_view bytes, DeliveryReaders readers)
{
    // A temporary name of its own for every attempt: the deliverer's number
    // keeps two programs that deliver the same waiting entry apart, and the
    // count keeps a retry clear of a file an interrupted attempt left behind
    // (a pupil cannot list tmp/ to clear it).
    static std::atomic<unsigned> attempts{0};
    const std::string tmpPath = folder + "/tmp/" + name + "." + std::to_string(::getpid()) +
                                "." + std::to_string(attempts++);
    const std::string newPath = folder + "/new/" + name;
    // Set again after creating: the user's umask must not take the
    // teacher's read access away.
    const mode_t mode = readers == DeliveryReaders::FolderGroup ? S_IRGRP : S_IRUSR | S_IWUSR;

    const int fd = ::open(tmpPath.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                          mode);
    if (fd < 0) {
        DeliveryFailed(folder, {}, "файл в «tmp» не создаётся", SystemReason(errno));
    }
    FileDescriptor file(fd);
    if (::fchmod(fd, mode) != 0) {
        DeliveryFailed(folder, tmpPath, "права файла не устанавливаются", SystemReason(errno));
    }
    if (const std::string why = WriteWhole(fd, bytes); !why.empty()) {
        DeliveryFailed(folder, tmpPath, "запись не удалась", why);
    }
    if (::fsync(fd) != 0) {
        DeliveryFailed(folder, tmpPath, "сброс на диск не удался", SystemReason(errno));
    }
    if (const int err = file.Close(); err != 0) {
        DeliveryFailed(folder, tmpPath, "файл не закрывается", SystemReason(err));
    }
    if (::rename(tmpPath.c_str(), newPath.c_str()) != 0) {
        DeliveryFailed(folder, tmpPath, "перенос в «new» не удался", SystemReason(errno));
    }
}
