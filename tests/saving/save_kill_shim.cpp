// Preloaded into save_helper by the interrupted-save tests (and into the
// collector by its own): it counts the
// system calls that change files under one folder and kills the program
// with SIGKILL just before the one with the chosen number, as a power
// button or the out-of-memory killer would; or stops that call for good, as
// a share whose server went silent does.
//   ZACHET_KILL_DIR  the folder whose files count (the log, the outbox and
//                  the class folder all lie under it)
//   ZACHET_KILL_AT   the number of the call that never happens (from 1); the
//                  program ends normally when it makes fewer
//   ZACHET_HANG_AT   the number of the call that waits for ever instead
//   ZACHET_KILL_LOG  a file that gets "<number> <call> <file>" for every call
//                  counted, to show which step each number is
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Under(const char* path)
{
    const char* folder = std::getenv("ZACHET_KILL_DIR");
    if (folder == nullptr || path == nullptr)
        return false;
    char absolute[PATH_MAX];
    if (path[0] != '/') {
        if (getcwd(absolute, sizeof absolute) == nullptr)
            return false;
        std::strncat(absolute, "/", sizeof absolute - std::strlen(absolute) - 1);
        std::strncat(absolute, path, sizeof absolute - std::strlen(absolute) - 1);
        path = absolute;
    }
    return std::strncmp(path, folder, std::strlen(folder)) == 0;
}

std::string PathOfDescriptor(int fd)
{
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0)
        return {};
    return std::string(path, static_cast<std::size_t>(length));
}

template <class Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Counts one call on `path`; at the chosen number the program dies here.
void Step(const char* call, const std::string& path)
{
    if (!Under(path.c_str()))
        return;
    static int count = 0;
    ++count;
    if (const char* log = std::getenv("ZACHET_KILL_LOG")) {
        if (FILE* out = std::fopen(log, "a")) {
            std::fprintf(out, "%d %s %s\n", count, call, path.c_str());
            std::fclose(out);
        }
    }
    const char* at = std::getenv("ZACHET_KILL_AT");
    if (at != nullptr && std::atoi(at) == count)
        raise(SIGKILL);
    const char* hang = std::getenv("ZACHET_HANG_AT");
    if (hang != nullptr && std::atoi(hang) == count) {
        for (;;)
            pause();
    }
}

void Step(const char* call, int fd) { Step(call, PathOfDescriptor(fd)); }

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    Step("open", path);
    return real(path, flags, mode);
}

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    Step("write", fd);
    return real(fd, data, size);
}

extern "C" int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    Step("fsync", fd);
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    Step("fdatasync", fd);
    return real(fd);
}

extern "C" int close(int fd)
{
    static const auto real = Real<int (*)(int)>("close");
    Step("close", fd);
    return real(fd);
}

extern "C" int ftruncate(int fd, off_t length)
{
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    Step("ftruncate", fd);
    return real(fd, length);
}

extern "C" int fchmod(int fd, mode_t mode)
{
    static const auto real = Real<int (*)(int, mode_t)>("fchmod");
    Step("fchmod", fd);
    return real(fd, mode);
}

extern "C" int fcntl(int fd, int command, ...)
{
    static const auto real = Real<int (*)(int, int, ...)>("fcntl");
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_SETLK ||
        command == F_SETLKW) {
        Step("lock", fd);
    }
    return real(fd, command, argument);
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    Step("rename", from);
    return real(from, to);
}

extern "C" int link(const char* from, const char* to)
{
    static const auto real = Real<int (*)(const char*, const char*)>("link");
    Step("link", to);
    return real(from, to);
}

extern "C" int unlink(const char* path)
{
    static const auto real = Real<int (*)(const char*)>("unlink");
    Step("unlink", path);
    return real(path);
}

extern "C" int remove(const char* path)
{
    static const auto real = Real<int (*)(const char*)>("remove");
    Step("remove", path);
    return real(path);
}

extern "C" int mkdir(const char* path, mode_t mode)
{
    static const auto real = Real<int (*)(const char*, mode_t)>("mkdir");
    Step("mkdir", path);
    return real(path, mode);
}
