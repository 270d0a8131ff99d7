// Preloaded into append_helper by the lock tests: it makes the helper's
// writes to one file slow or failing, as a full disk or a slow network would,
// at the moment the tests need.
//   ZACHET_SHIM_TARGET       the file whose write() and fsync() are affected
//   ZACHET_SHIM_DELAY_MS     pause before each write to it; ZACHET_SHIM_MARKER is
//                          created when the pause begins and
//                          ZACHET_SHIM_MARKER.after when it ends, so a test can
//                          prove the pause happened and act inside it
//   ZACHET_SHIM_FAIL_PERCENT chance of a write that stores half the bytes and
//                          of an fsync that fails with EIO
//   ZACHET_SHIM_NO_OFD       refuse open-file-description locks with EINVAL,
//                          as a kernel older than 3.15 does, and create
//                          the file ZACHET_SHIM_NO_OFD when it first does so
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* Setting(const char* name) { return std::getenv(name); }

bool IsTarget(int fd)
{
    const char* target = Setting("ZACHET_SHIM_TARGET");
    if (target == nullptr)
        return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0)
        return false;
    path[length] = '\0';
    return std::strcmp(path, target) == 0;
}

void Touch(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}

bool FailsThisTime()
{
    const char* percent = Setting("ZACHET_SHIM_FAIL_PERCENT");
    if (percent == nullptr)
        return false;
    static unsigned seed = static_cast<unsigned>(getpid());
    return rand_r(&seed) % 100 < std::atoi(percent);
}

template <class Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static const auto realWrite = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (!IsTarget(fd))
        return realWrite(fd, data, size);
    if (const char* delay = Setting("ZACHET_SHIM_DELAY_MS")) {
        const std::string marker = Setting("ZACHET_SHIM_MARKER");
        Touch(marker);
        usleep(static_cast<useconds_t>(std::atoi(delay)) * 1000);
        Touch(marker + ".after");
    }
    if (FailsThisTime() && size > 1) {
        return realWrite(fd, data, size / 2);
    }
    return realWrite(fd, data, size);
}

extern "C" int fsync(int fd)
{
    static const auto realFsync = Real<int (*)(int)>("fsync");
    if (IsTarget(fd) && FailsThisTime()) {
        errno = EIO;
        return -1;
    }
    return realFsync(fd);
}

// The record-lock commands pass a struct flock*; others are passed through
// with their one argument as it came.
extern "C" int fcntl(int fd, int command, ...)
{
    static const auto realFcntl = Real<int (*)(int, int, ...)>("fcntl");
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (const char* marker = Setting("ZACHET_SHIM_NO_OFD");
        marker != nullptr &&
        (command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK)) {
        Touch(marker);
        errno = EINVAL;
        return -1;
    }
    return realFcntl(fd, command, argument);
}
