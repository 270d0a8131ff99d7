#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "base/appenderrors.h"
#include "base/systemerrors.h"

namespace {

std::string SystemReason(int err) { return SystemErrorText(err); }

FileError ErrorOf(FileErrorKind kind, int err) { return {kind, SystemReason(err)}; }

FileError Failed(int err) { return ErrorOf(FileErrorKind::Failed, err); }

FileError OpenErrorOf(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return ErrorOf(FileErrorKind::NotFound, err);
    case EACCES:
    case EPERM:
    case EROFS: return ErrorOf(FileErrorKind::AccessDenied, err);
    case EISDIR:
    case ENXIO: // a FIFO with no reader, or a device that is not there
        return ErrorOf(FileErrorKind::NotRegularFile, err);
    case EEXIST: return ErrorOf(FileErrorKind::AlreadyExists, err);
    default: return ErrorOf(FileErrorKind::OpenFailed, err);
    }
}

int Fd(FileHandle file) { return static_cast<int>(file); }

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
FileError LockWholeFile(int fd, short type)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + kLogLockWait;
    const ThreadAlarm alarm(kLogLockWait, milliseconds(20));
    for (;;) {
        int err = 0;
        switch (LockWithFallback(fd, alarm.armed(), type, err)) {
        case LockResult::Taken: return {};
        case LockResult::Failed: return Failed(err);
        case LockResult::Busy: break;
        }
        if (!alarm.armed() || steady_clock::now() >= deadline) {
            return {FileErrorKind::Busy, {}};
        }
    }
}

mode_t ModeFor(DeliveryReaders readers)
{
    return readers == DeliveryReaders::FolderGroup ? S_IRGRP : S_IRUSR | S_IWUSR;
}

std::optional<FileIdentity> IdentityFrom(const struct stat& info)
{
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

// Gives the file made at `fd` the owner, group and rights of the file at
// `like` as far as this account may (see FileSystem::OpenBeside). Without
// them the file stays its maker's alone, which loses others' lines but
// shows them to nobody.
void ShareLike(int fd, const std::string& like)
{
    struct stat model {};
    if (::stat(like.c_str(), &model) != 0) {
        return;
    }
    const bool grouped = ::fchown(fd, model.st_uid, model.st_gid) == 0 ||
                         ::fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0;
    const mode_t rights =
        model.st_mode & (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    ::fchmod(fd, grouped ? rights : rights & ~(S_IRGRP | S_IWGRP));
}

class PosixFiles final : public FileSystem {
public:
    // Never O_CREAT for the log: a missing log is the user's error to hear
    // about. O_NONBLOCK makes a FIFO of that name fail at once instead of
    // waiting for a writer or reader; it changes nothing for a regular file.
    FileHandle Open(const std::string& path, OpenMode mode, FileError& error) override
    {
        const int how = mode == OpenMode::AppendExisting ? O_WRONLY | O_APPEND
                        : mode == OpenMode::ReadExisting ? O_RDONLY
                                                         : O_RDWR | O_APPEND | O_CREAT;
        const int fd = ::open(path.c_str(), how | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        if (fd < 0) {
            error = OpenErrorOf(errno);
            return kNoFile;
        }
        return fd;
    }

    FileHandle OpenBeside(const std::string& path, const std::string& like,
                          FileError& error) override
    {
        constexpr int kAppend = O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        // Another program may make it between our tries: then it is opened.
        for (int attempt = 0; attempt < 2; ++attempt) {
            int fd = ::open(path.c_str(), kAppend);
            if (fd >= 0) {
                return fd;
            }
            if (errno != ENOENT) {
                break;
            }
            // Nobody else's until it has the rights of the log.
            fd = ::open(path.c_str(), kAppend | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);
            if (fd >= 0) {
                ShareLike(fd, like);
                return fd;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        error = OpenErrorOf(errno);
        return kNoFile;
    }

    FileHandle CreateNew(const std::string& path, DeliveryReaders readers,
                         FileError& error) override
    {
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                   ModeFor(readers));
        if (fd < 0) {
            error = OpenErrorOf(errno);
            return kNoFile;
        }
        return fd;
    }

    FileError SetReaders(FileHandle file, DeliveryReaders readers) override
    {
        return ::fchmod(Fd(file), ModeFor(readers)) == 0 ? FileError{} : Failed(errno);
    }

    FileError Lock(FileHandle file, LockKind kind) override
    {
        return LockWholeFile(Fd(file), kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK);
    }

    std::optional<FileIdentity> IdentityOf(FileHandle file) override
    {
        struct stat info {};
        return ::fstat(Fd(file), &info) == 0 ? IdentityFrom(info) : std::nullopt;
    }

    std::optional<FileIdentity> IdentityAt(const std::string& path) override
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? IdentityFrom(info) : std::nullopt;
    }

    FileError SizeOf(FileHandle file, std::uint64_t& size) override
    {
        struct stat info {};
        if (::fstat(Fd(file), &info) != 0) {
            return ErrorOf(FileErrorKind::OpenFailed, errno);
        }
        if (!S_ISREG(info.st_mode)) {
            return {FileErrorKind::NotRegularFile, {}};
        }
        size = static_cast<std::uint64_t>(info.st_size);
        return {};
    }

    FileError WriteAtEnd(FileHandle file, std::string_view bytes) override
    {
        ssize_t written = 0;
        do {
            written = ::write(Fd(file), bytes.data(), bytes.size());
        } while (written < 0 && errno == EINTR);
        if (written < 0) {
            return Failed(errno);
        }
        if (static_cast<std::size_t>(written) != bytes.size()) {
            return {FileErrorKind::Failed,
                    ShortWriteReason(static_cast<std::size_t>(written), bytes.size())};
        }
        return {};
    }

    std::size_t ReadAt(FileHandle file, std::uint64_t offset, char* into,
                       std::size_t count) override
    {
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n =
                ::pread(Fd(file), into + got, count - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    FileError Flush(FileHandle file) override
    {
        return ::fsync(Fd(file)) == 0 ? FileError{} : Failed(errno);
    }

    FileError Truncate(FileHandle file, std::uint64_t size) override
    {
        return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 ? FileError{} : Failed(errno);
    }

    // The descriptor is gone even when close fails (Linux frees it even on
    // EINTR), so it is never retried.
    FileError Close(FileHandle file) override
    {
        return ::close(Fd(file)) == 0 ? FileError{} : Failed(errno);
    }

    FileError Remove(const std::string& path) override
    {
        return ::unlink(path.c_str()) == 0 ? FileError{} : OpenErrorOf(errno);
    }

    // A hard link puts the file in place only where the name is free.
    FileError LinkWithoutReplacing(const std::string& from, const std::string& to) override
    {
        if (::link(from.c_str(), to.c_str()) == 0) {
            return {};
        }
        const int err = errno;
        switch (err) {
        case EEXIST: return ErrorOf(FileErrorKind::AlreadyExists, err);
        case EPERM:
        case EOPNOTSUPP:
        case ENOSYS: return ErrorOf(FileErrorKind::NoHardLinks, err);
        default: return Failed(err);
        }
    }

    FileError Rename(const std::string& from, const std::string& to) override
    {
        return ::rename(from.c_str(), to.c_str()) == 0 ? FileError{} : Failed(errno);
    }

    FileError MakeFolder(const std::string& path) override
    {
        return ::mkdir(path.c_str(), 0777) == 0 ? FileError{} : OpenErrorOf(errno);
    }

    FileError KeepToOwner(const std::string& folder) override
    {
        return ::chmod(folder.c_str(), S_IRWXU) == 0 ? FileError{} : Failed(errno);
    }

    FileError FlushFolder(const std::string& folder) override
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return OpenErrorOf(errno);
        }
        const FileError flushed = Flush(fd);
        ::close(fd);
        return flushed;
    }
};

} // namespace

FileSystem& SystemFiles()
{
    static PosixFiles files;
    return files;
}
