#include "platform/platform.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

#include "base/errors.h"
#include "base/appenderrors.h"
#include "base/systemerrors.h"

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
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int fd() const { return fd_; }

    // Hands the open descriptor over to the caller.
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

    // Returns 0, or the errno of a failed close. The descriptor is gone
    // either way (Linux frees it even on EINTR), so it is never retried.
    int Close()
    {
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
    case ENOTDIR: throw EFOpenError(AppendErrorText(AppendFailure::NotFound, path));
    case EACCES:
    case EPERM:
    case EROFS:
        throw EFOpenError(AppendErrorText(AppendFailure::AccessDenied, path, SystemReason(err)));
    case EISDIR:
    case ENXIO: // a FIFO with no reader, or a device that is not there
        throw EFOpenError(AppendErrorText(AppendFailure::NotRegularFile, path));
    default: throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path, SystemReason(err)));
    }
}

// Never O_CREAT: a missing log is the user's error to hear about. O_NONBLOCK
// makes a FIFO of that name fail at once instead of waiting for a writer or
// reader; it changes nothing for a regular file.
int OpenLog(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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

LockResult LockCommand(int fd, int command, short type, int& err)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (::fcntl(fd, command, &lock) == 0) {
        return LockResult::Taken;
    }
    err = errno;
    return (err == EAGAIN || err == EACCES || err == EINTR) ? LockResult::Busy : LockResult::Failed;
}

LockResult LockWithFallback(int fd, bool wait, short type, int& err)
{
    const LockResult result = LockCommand(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, type, err);
    if (result == LockResult::Failed && err == EINVAL) {
        return LockCommand(fd, wait ? F_SETLKW : F_SETLK, type, err);
    }
    return result;
}

// The signal that cuts a lock request off when its time is up. Real-time
// signals above the C library's own are free; the toolkit uses none.
int LockTimeoutSignal() { return SIGRTMIN + 4; }

void IgnoreLockTimeout(int) {}

// Installed once, without SA_RESTART, so the signal ends the waiting
// request with EINTR instead of restarting it.
void InstallLockTimeoutHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = IgnoreLockTimeout;
        sigemptyset(&action.sa_mask);
        ::sigaction(LockTimeoutSignal(), &action, nullptr);
    });
}

// A timer that signals this thread at `first`, then every `period` until it
// is destroyed: repeating, because a signal that comes just before the lock
// request starts would otherwise leave it waiting for good.
class ThreadAlarm {
public:
    ThreadAlarm(std::chrono::nanoseconds first, std::chrono::nanoseconds period)
    {
        InstallLockTimeoutHandler();
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = LockTimeoutSignal();
        event._sigev_un._tid = static_cast<pid_t>(::gettid());
        armed_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
        if (armed_) {
            itimerspec when{};
            when.it_value = TimeSpec(first);
            when.it_interval = TimeSpec(period);
            ::timer_settime(timer_, 0, &when, nullptr);
        }
    }
    ~ThreadAlarm()
    {
        if (armed_) {
            ::timer_delete(timer_);
        }
    }
    ThreadAlarm(const ThreadAlarm&) = delete;
    ThreadAlarm& operator=(const ThreadAlarm&) = delete;

    bool armed() const { return armed_; }

private:
    static timespec TimeSpec(std::chrono::nanoseconds span)
    {
        return {static_cast<time_t>(span.count() / 1'000'000'000),
                static_cast<long>(span.count() % 1'000'000'000)};
    }

    timer_t timer_{};
    bool armed_ = false;
};

// Waits in the kernel's queue for the lock, so the waiting programs are
// served as soon as the holder lets go instead of each polling for it; a
// timer ends the wait after kLogLockWait, so a program that holds the file
// for long (or a server that lost a client's lock) costs a few seconds, not
// a frozen window. Without a timer to spare, a single request that does
// not wait.
void LockWholeFile(int fd, const std::string& path, short type)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + kLogLockWait;
    const ThreadAlarm alarm(kLogLockWait, milliseconds(20));
    for (;;) {
        int err = 0;
        switch (LockWithFallback(fd, alarm.armed(), type, err)) {
        case LockResult::Taken: return;
        case LockResult::Failed:
            throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path, SystemReason(err)));
        case LockResult::Busy: break;
        }
        if (!alarm.armed() || steady_clock::now() >= deadline) {
            throw EFOpenError(AppendErrorText(AppendFailure::Busy, path));
        }
    }
}

off_t RegularFileSize(int fd, const std::string& path)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path, SystemReason(errno)));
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

// Cuts the file back to its length before this append; returns `reason`,
// extended when that failed.
std::string CutBack(int fd, off_t sizeBefore, const std::string& reason)
{
    if (::ftruncate(fd, sizeBefore) != 0) {
        return WithCutBackFailure(reason, SystemReason(errno));
    }
    return reason;
}

// How often a save follows a log that is replaced while it waits for it.
constexpr int kReplacedLogRetries = 5;

bool IsFileAtPath(int fd, const std::string& path)
{
    struct stat locked {};
    struct stat atPath {};
    return ::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &atPath) == 0 &&
           locked.st_dev == atPath.st_dev && locked.st_ino == atPath.st_ino;
}

// Opens the log with `flags` and locks it as `type`, then makes sure the
// locked file is still the one at `path`: a file renamed into its place
// while we waited would otherwise take nothing of what we write.
int OpenAndLockFileAtPath(const std::string& path, int flags, short type)
{
    for (int attempt = 0; attempt < kReplacedLogRetries; ++attempt) {
        FileDescriptor file(OpenLog(path, flags));
        RegularFileSize(file.fd(), path); // refuse a device before waiting for it
        LockWholeFile(file.fd(), path, type);
        if (IsFileAtPath(file.fd(), path)) {
            return file.Release();
        }
    }
    throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path, kReplacedWhileWaiting));
}

} // namespace

void AppendToExistingFile(const std::string& path, std::string_view bytes,
                          AppendCompanion* companion)
{
    FileDescriptor file(OpenAndLockFileAtPath(path, O_WRONLY | O_APPEND, F_WRLCK));
    // Read under the lock: no other saver can grow the file until it is
    // released, so cutting back to this size erases only our own bytes.
    const off_t sizeBefore = RegularFileSize(file.fd(), path);
    if (companion) {
        companion->BeforeWrite(static_cast<std::uint64_t>(sizeBefore));
    }
    // The log first: a program that dies in between leaves the queued
    // copy, which the start-up check then finds missing from the log.
    const auto failed = [&](AppendFailure failure, const std::string& why) {
        const std::string reason = CutBack(file.fd(), sizeBefore, why);
        if (companion) {
            companion->Withdraw();
        }
        throw EInOutError(AppendErrorText(failure, path, reason));
    };
    if (const std::string why = WriteWhole(file.fd(), bytes); !why.empty()) {
        failed(AppendFailure::WriteFailed, why);
    }
    if (::fsync(file.fd()) != 0) {
        failed(AppendFailure::FlushFailed, SystemReason(errno));
    }
    if (companion) {
        companion->AfterWrite();
    }
    // Closing releases the lock, after the entry is on disk.
    if (const int err = file.Close(); err != 0) {
        throw EInOutError(AppendErrorText(AppendFailure::CloseFailed, path, SystemReason(err)));
    }
}

namespace {

// True when the file's last byte is not a line break.
bool EndsInTornLine(int fd, off_t size)
{
    char last = '\n';
    return size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n';
}

} // namespace

void AppendLineBesideLog(const std::string& path, std::string_view line)
{
    const int fd =
        ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        ThrowOpenError(path, errno);
    }
    FileDescriptor file(fd);
    const off_t sizeBefore = RegularFileSize(fd, path);
    const std::string bytes = (EndsInTornLine(fd, sizeBefore) ? "\n" : "") + std::string(line);
    std::string why = WriteWhole(fd, bytes);
    if (why.empty() && ::fsync(fd) != 0) {
        why = SystemReason(errno);
    }
    if (!why.empty()) {
        throw EInOutError(
            AppendErrorText(AppendFailure::WriteFailed, path, CutBack(fd, sizeBefore, why)));
    }
    if (const int err = file.Close(); err != 0) {
        throw EInOutError(AppendErrorText(AppendFailure::CloseFailed, path, SystemReason(err)));
    }
}

LockedLogReader::LockedLogReader(const std::string& path)
    : handle_(OpenAndLockFileAtPath(path, O_RDONLY, F_RDLCK))
{}

LockedLogReader::~LockedLogReader() { ::close(static_cast<int>(handle_)); }

std::string LockedLogReader::ReadAt(std::uint64_t offset, std::size_t count) const
{
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(static_cast<int>(handle_), bytes.data() + got, count - got,
                                  static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

SaverIdentity CurrentSaver()
{
    SaverIdentity saver;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
        saver.computer = host;
    }
    const uid_t uid = ::getuid();
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        saver.user = found->pw_name;
    } else {
        saver.user = std::to_string(uid); // an account the system cannot name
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

// Creates `path` with `mode` and writes `bytes` into it, flushed to disk.
void CreateFlushedFile(const std::string& folder, const std::string& path, std::string_view bytes,
                       mode_t mode)
{
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
    if (fd < 0) {
        DeliveryFailed(folder, {}, "файл в «tmp» не создаётся", SystemReason(errno));
    }
    FileDescriptor file(fd);
    // Set again after creating: the user's umask must not take the
    // teacher's read access away.
    if (::fchmod(fd, mode) != 0) {
        DeliveryFailed(folder, path, "права файла не устанавливаются", SystemReason(errno));
    }
    if (const std::string why = WriteWhole(fd, bytes); !why.empty()) {
        DeliveryFailed(folder, path, "запись не удалась", why);
    }
    if (::fsync(fd) != 0) {
        DeliveryFailed(folder, path, "сброс на диск не удался", SystemReason(errno));
    }
    if (const int err = file.Close(); err != 0) {
        DeliveryFailed(folder, path, "файл не закрывается", SystemReason(err));
    }
}

// A hard link puts the file in place only where the name is free; a file
// system without hard links gets a rename, which replaces.
void PlaceWithoutReplacing(const std::string& folder, const std::string& tmpPath,
                           const std::string& newPath)
{
    if (::link(tmpPath.c_str(), newPath.c_str()) == 0 || errno == EEXIST) {
        ::unlink(tmpPath.c_str()); // EEXIST: delivered before, and left as it was
        return;
    }
    const int err = errno;
    const bool noHardLinks = err == EPERM || err == EOPNOTSUPP || err == ENOSYS;
    if (!noHardLinks || ::rename(tmpPath.c_str(), newPath.c_str()) != 0) {
        DeliveryFailed(folder, tmpPath, "перенос в «new» не удался",
                       SystemReason(noHardLinks ? errno : err));
    }
}

} // namespace

void DeliverFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 DeliveryReaders readers)
{
    // A temporary name of its own for every attempt: the deliverer's number
    // keeps two programs that deliver the same waiting entry apart, and the
    // count keeps a retry clear of a file an interrupted attempt left behind
    // (a pupil cannot list tmp/ to clear it).
    static std::atomic<unsigned> attempts{0};
    const std::string tmpPath = folder + "/tmp/" + name + "." + std::to_string(::getpid()) + "." +
                                std::to_string(attempts++);
    const mode_t mode = readers == DeliveryReaders::FolderGroup ? S_IRGRP : S_IRUSR | S_IWUSR;
    CreateFlushedFile(folder, tmpPath, bytes, mode);
    PlaceWithoutReplacing(folder, tmpPath, folder + "/new/" + name);
}

void WriteNewFile(const std::string& folder, const std::string& path, std::string_view bytes)
{
    CreateFlushedFile(folder, path, bytes, S_IRUSR | S_IWUSR);
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        DeliveryFailed(folder, {}, "папка не открывается", SystemReason(errno));
    }
    FileDescriptor directory(fd);
    if (::fsync(fd) != 0) {
        DeliveryFailed(folder, {}, "сброс папки на диск не удался", SystemReason(errno));
    }
}
