/*
 * Forks a program with a merged environment and its output redirected, then ends it and adds up
 * its CPU time. The constructor prepares strings and descriptors, forks, and leaves the parent
 * holding the pid and, if asked for, the pipe's read end. Kill signals and reaps the child once,
 * and the destructor calls it before closing that end.
 */
#include "launch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace {
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// Inherited entries whose name is overridden are dropped and the overrides appended, so with A=1
// and B=2 inherited, overriding A=3 gives B=2, A=3.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name = NameOf(*entry);
        const bool replaced =
            std::any_of(overrides.begin(), overrides.end(),
                        [name](const std::string& o) { return NameOf(o) == name; });
        if (!replaced)
            merged.emplace_back(*entry);
    }
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// The pointers reach into `strings`, which must outlive them unchanged; the closing null is what
// execve needs to find the end.
std::vector<char*> PointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}
} // namespace

LaunchedProgram::LaunchedProgram(const std::vector<std::string>& command,
                                 const std::vector<std::string>& environment, bool captureStderr)
{
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls are allowed.
    std::vector<std::string> envStrings = MergedEnvironment(environment);
    std::vector<char*> envp = PointersTo(envStrings);
    std::vector<std::string> argStrings = command;
    std::vector<char*> argv = PointersTo(argStrings);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0)
        Fail("/dev/null");
    int pipeFds[2] = {-1, -1};
    if (captureStderr && pipe2(pipeFds, O_CLOEXEC) != 0)
        Fail("pipe");
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(devNull, STDOUT_FILENO);
        // dup2 clears close-on-exec on the copy, so only the standard streams survive execve.
        dup2(captureStderr ? pipeFds[1] : devNull, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Saved because the close calls below may overwrite errno.
    const int forkError = errno;
    close(devNull);
    // While the parent held a write end, a reader would never see end of file.
    if (captureStderr)
        close(pipeFds[1]);
    if (pid_ < 0) {
        if (captureStderr)
            close(pipeFds[0]);
        errno = forkError;
        Fail("fork " + command.front());
    }
    stderrFd_ = pipeFds[0];
}

LaunchedProgram::~LaunchedProgram()
{
    Kill();
    if (stderrFd_ >= 0)
        close(stderrFd_);
}

double LaunchedProgram::Kill(int signal)
{
    // After reaping, pid_ is -1, and kill(-1) would signal every process it may.
    if (pid_ <= 0)
        return 0;
    kill(pid_, signal);
    rusage usage{};
    wait4(pid_, nullptr, 0, &usage);
    pid_ = -1;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}
