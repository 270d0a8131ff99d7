#pragma once
// Wall and CPU time of repeated rounds, for the benchmarks that time a
// program against a command doing the same work.
#include <sys/resource.h>

#include <chrono>
#include <vector>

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
