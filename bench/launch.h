#pragma once
// Starting a program whose start-up is timed, and ending it.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

// Starts `command` (a program's path and its arguments) with the launcher's
// environment, where `environment` entries ("NAME=value") replace or add
// variables. Standard output goes to /dev/null,
// standard error to a pipe when `captureStderr`, else to /dev/null. Throws
// std::runtime_error when the process cannot be started. The program is
// killed at the latest when the object goes.
class LaunchedProgram {
public:
    LaunchedProgram(const std::vector<std::string>& command,
                    const std::vector<std::string>& environment, bool captureStderr);
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    pid_t pid() const { return pid_; }
    // Read end of the program's standard error; -1 unless captured.
    int stderrFd() const { return stderrFd_; }
    // Taken just before the process was forked.
    Clock::time_point started() const { return started_; }

    // Kills the program with `signal` and reaps it; later calls do nothing.
    // Returns the CPU time (user and system, all its threads) it used, in
    // milliseconds; 0 on later calls.
    double Kill(int signal = SIGKILL);

private:
    pid_t pid_ = -1;
    int stderrFd_ = -1;
    Clock::time_point started_;
};
