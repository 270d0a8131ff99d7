#pragma once
// Wall and CPU time of repeated rounds, for the benchmarks that time a
// program against a command doing the same work.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "stats.h"

using Clock = std::chrono::steady_clock;

struct Times {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
};

// CPU time used so far by this process (RUSAGE_SELF) or by its waited-for
// children (RUSAGE_CHILDREN), user and system together.
inline double CpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Records one round that began at `start` with `cpuBefore` and ends now.
inline void Add(Times& times, Clock::time_point start, double cpuBefore, double cpuAfter)
{
    times.wallMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    times.cpuMs.push_back(cpuAfter - cpuBefore);
}

// Runs `command` (its first word looked up in PATH) with its output thrown
// away and records the round in `times`; false when it did not succeed.
inline bool TimeCommand(const std::vector<std::string>& command, Times& times)
{
    const double cpu = CpuMs(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> words;
        for (const std::string& word : command)
            words.push_back(const_cast<char*>(word.c_str()));
        words.push_back(nullptr);
        execvp(words[0], words.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Add(times, start, cpu, CpuMs(RUSAGE_CHILDREN));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct ChildRun {
    bool ok = false;
    long peakKib = -1; // the program's peak resident set
};

// Runs `command` (its first word a path or looked up in PATH) in `folder`
// (here when empty) under GNU time, standard output thrown away and
// standard error into `errors` (/dev/null when empty), and adds the round
// to `times`. GNU time writes the program's peak resident set into
// `peakFile`: the one the kernel reports for a child forked straight from
// here counts this process's own resident set until the child's exec.
inline ChildRun RunUnderTime(const std::vector<std::string>& command, const std::string& peakFile,
                             const std::string& folder, const std::string& errors, Times& times)
{
    const double cpu = CpuMs(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
        dup2(
            open(errors.empty() ? "/dev/null" : errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
            STDERR_FILENO);
        std::vector<std::string> timed = {"time", "-f", "%M", "-o", peakFile};
        timed.insert(timed.end(), command.begin(), command.end());
        std::vector<char*> words;
        for (std::string& word : timed)
            words.push_back(word.data());
        words.push_back(nullptr);
        execvp(words[0], words.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Add(times, start, cpu, CpuMs(RUSAGE_CHILDREN));
    ChildRun run{WIFEXITED(status) && WEXITSTATUS(status) == 0, -1};
    if (std::FILE* peak = std::fopen(peakFile.c_str(), "r")) {
        if (std::fscanf(peak, "%ld", &run.peakKib) != 1)
            run.peakKib = -1;
        std::fclose(peak);
    }
    return run;
}

// One line of `benchmark`'s output for `program`: median, least and most
// wall time and median CPU time, then `extra`.
inline void PrintTimes(const char* benchmark, const char* program, const Times& times,
                       const char* extra = "")
{
    std::printf(
        "%s program=%s median_ms=%.2f min_ms=%.2f max_ms=%.2f median_cpu_ms=%.2f%s\n", benchmark,
        program, Median(times.wallMs), *std::min_element(times.wallMs.begin(), times.wallMs.end()),
        *std::max_element(times.wallMs.begin(), times.wallMs.end()), Median(times.cpuMs), extra);
}
