// Saves per second into one local result log by 1, 4 and 16 programs at
// once, with the whole-file lock against the same appends without it (open,
// one write, fsync, close), interleaved round by round so both see the same
// machine; a class of 32 programs saving 200 times each into one log at the
// same moment (saves refused as busy, and how long each save took); and
// saves per second with a class folder, each program into its own log and
// through its outbox.
//   save_throughput [--runs N] [--saves N]
// Prints one line per figure, "key=value" fields, for bench/run.sh.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "arguments.h"
#include "saving/classfolder.h"
#include "base/errors.h"
#include "platform/startup.h"
#include "saving/logappend.h"
#include "base/appenderrors.h"
#include "core/resultlog/logentry.h"
#include "stats.h"

namespace fs = std::filesystem;

namespace {

const std::string kEntry = ComposeLogEntry("15.01.2006", "ученик", 22, 95, 80);

// The yardstick: the same append without the lock (same flags, one write,
// fsync and close), so the ratio shows what the lock costs.
void AppendWithoutLock(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || write(fd, kEntry.data(), kEntry.size()) != static_cast<ssize_t>(kEntry.size()) ||
        fsync(fd) != 0 || close(fd) != 0) {
        std::perror("append without lock");
        _exit(1);
    }
}

struct Sample {
    double perSecond;
    double cpuMs; // user + system time of all the programs
};

double CpuMsOfChildren()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// `processes` programs each do `each` saves with `save(program, n)` at once.
Sample Measure(int processes, int each, const std::function<void(int, int)>& save)
{
    const double cpuBefore = CpuMsOfChildren();
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int n = 0; n < each; ++n)
                save(p, n);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "a saving program failed\n");
            std::exit(1);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {processes * each / seconds, CpuMsOfChildren() - cpuBefore};
}

// "<label>_min=... <label>_max=..."
std::string Spread(const char* label, const std::vector<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%s_min=%.0f %s_max=%.0f", label, *low, label, *high);
    return text;
}

std::vector<double> Rates(const std::vector<Sample>& samples)
{
    std::vector<double> rates;
    for (const Sample& s : samples)
        rates.push_back(s.perSecond);
    return rates;
}

std::vector<double> Cpu(const std::vector<Sample>& samples)
{
    std::vector<double> cpu;
    for (const Sample& s : samples)
        cpu.push_back(s.cpuMs);
    return cpu;
}

void CompareSaves(const fs::path& dir, int processes, int totalSaves, int runs)
{
    const std::string log = (dir / "rezultat.txt").string();
    const int each = std::max(1, totalSaves / processes);
    std::vector<Sample> locked, unlocked;
    std::vector<double> ratios;
    for (int r = 0; r < runs; ++r) {
        fs::resize_file(log, 0);
        // Alternate which goes first, so neither always meets a warm cache.
        Sample withLock{}, without{};
        const auto measureLocked = [&] {
            withLock =
                Measure(processes, each, [&](int, int) { AppendToExistingFile(log, kEntry); });
        };
        const auto measureUnlocked = [&] {
            without = Measure(processes, each, [&](int, int) { AppendWithoutLock(log); });
        };
        if (r % 2 == 0) {
            measureLocked();
            measureUnlocked();
        } else {
            measureUnlocked();
            measureLocked();
        }
        locked.push_back(withLock);
        unlocked.push_back(without);
        ratios.push_back(without.perSecond / withLock.perSecond);
    }
    std::printf(
        "saves processes=%d saves_per_run=%d locked_per_s=%.0f %s "
        "unlocked_per_s=%.0f %s cpu_ms_locked=%.0f cpu_ms_unlocked=%.0f "
        "ratio_median=%.2f ratio_min=%.2f ratio_max=%.2f\n",
        processes, processes * each, Median(Rates(locked)), Spread("locked", Rates(locked)).c_str(),
        Median(Rates(unlocked)), Spread("unlocked", Rates(unlocked)).c_str(), Median(Cpu(locked)),
        Median(Cpu(unlocked)), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()));
}

// The yardstick for a crowd: a locked append that polls for the lock,
// pausing 1 ms and doubling up to 50 ms, and gives up as busy after 3 s.
// False when it gave up.
bool AppendPollingForLock(const std::string& path)
{
    using namespace std::chrono;
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const auto deadline = steady_clock::now() + kLogLockWait;
    auto pause = milliseconds(1);
    while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (steady_clock::now() + pause > deadline) {
            close(fd);
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, milliseconds(50));
    }
    if (write(fd, kEntry.data(), kEntry.size()) != static_cast<ssize_t>(kEntry.size()) ||
        fsync(fd) != 0 || close(fd) != 0) {
        std::perror("append polling for the lock");
        _exit(1);
    }
    return true;
}

// The program's own save; false when it was refused as busy.
bool AppendQueuedForLock(const std::string& path)
{
    try {
        AppendToExistingFile(path, kEntry);
    } catch (const EFOpenError& e) {
        if (e.what() != AppendErrorText(AppendFailure::Busy, path)) {
            std::fprintf(stderr, "%s\n", e.what());
            _exit(1);
        }
        return false;
    }
    return true;
}

// One program of the crowd: waits for `go` to close, then saves `each`
// times, and writes each save's duration in milliseconds to `times`,
// negative when it ended in a refusal as busy.
void CrowdMember(const std::string& log, int each, bool (*save)(const std::string&), int go,
                 const fs::path& times)
{
    char byte = 0;
    (void)!read(go, &byte, 1);
    std::vector<double> durations;
    for (int n = 0; n < each; ++n) {
        const auto start = std::chrono::steady_clock::now();
        const bool saved = save(log);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        durations.push_back(saved ? ms : -ms);
    }
    std::FILE* out = std::fopen(times.c_str(), "wb");
    std::fwrite(durations.data(), sizeof(double), durations.size(), out);
    std::fclose(out);
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

struct CrowdRound {
    int busy = 0;
    double p50 = 0;
    double p99 = 0;
    double worst = 0;
    double perSecond = 0;
};

// `processes` programs saving `each` times into one log with `save`, all
// let go at once.
CrowdRound MeasureCrowd(const fs::path& dir, bool (*save)(const std::string&), int processes,
                        int each)
{
    const std::string log = (dir / "rezultat.txt").string();
    fs::resize_file(log, 0);
    int go[2];
    if (pipe(go) != 0)
        std::exit(1);
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(go[1]);
            CrowdMember(log, each, save, go[0], dir / ("times-" + std::to_string(p)));
            _exit(0);
        }
        children.push_back(pid);
    }
    close(go[0]);
    const auto start = std::chrono::steady_clock::now();
    close(go[1]);
    for (const pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::exit(1);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CrowdRound round;
    std::vector<double> durations;
    for (int p = 0; p < processes; ++p) {
        const fs::path times = dir / ("times-" + std::to_string(p));
        std::vector<double> own(fs::file_size(times) / sizeof(double));
        std::FILE* in = std::fopen(times.c_str(), "rb");
        if (std::fread(own.data(), sizeof(double), own.size(), in) != own.size())
            std::exit(1);
        std::fclose(in);
        for (const double d : own) {
            round.busy += d < 0;
            durations.push_back(std::abs(d));
        }
    }
    round.p50 = Percentile(durations, 0.5);
    round.p99 = Percentile(durations, 0.99);
    round.worst = Percentile(durations, 1.0);
    round.perSecond = static_cast<double>(durations.size() - round.busy) / seconds;
    return round;
}

void PrintCrowd(const char* label, int processes, int each, const std::vector<CrowdRound>& rounds)
{
    std::vector<double> p50, p99, worst, rates;
    int busy = 0;
    for (const CrowdRound& r : rounds) {
        busy += r.busy;
        p50.push_back(r.p50);
        p99.push_back(r.p99);
        worst.push_back(r.worst);
        rates.push_back(r.perSecond);
    }
    std::printf("crowd lock=%s processes=%d saves_each=%d runs=%zu busy=%d per_s=%.0f "
                "wait_p50_ms=%.1f wait_p99_ms=%.1f wait_p99_max_ms=%.1f wait_max_ms=%.1f\n",
                label, processes, each, rounds.size(), busy, Median(rates), Median(p50),
                Median(p99), *std::max_element(p99.begin(), p99.end()),
                *std::max_element(worst.begin(), worst.end()));
}

// The program's queue for the lock against polling for it, round by round.
void CompareCrowds(const fs::path& dir, int processes, int each, int runs)
{
    std::vector<CrowdRound> queued, polled;
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 0) {
            queued.push_back(MeasureCrowd(dir, AppendQueuedForLock, processes, each));
            polled.push_back(MeasureCrowd(dir, AppendPollingForLock, processes, each));
        } else {
            polled.push_back(MeasureCrowd(dir, AppendPollingForLock, processes, each));
            queued.push_back(MeasureCrowd(dir, AppendQueuedForLock, processes, each));
        }
    }
    PrintCrowd("queued", processes, each, queued);
    PrintCrowd("polled", processes, each, polled);
}

void MeasureDeliveries(const fs::path& dir, int processes, int totalSaves, int runs)
{
    const fs::path folder = dir / "class";
    const int each = std::max(1, totalSaves / processes);
    std::vector<Sample> samples;
    for (int r = 0; r < runs; ++r) {
        fs::remove_all(folder);
        fs::create_directories(folder / "tmp");
        fs::create_directories(folder / "new");
        for (int p = 0; p < processes; ++p) {
            std::FILE* log = std::fopen((dir / ("log-" + std::to_string(p))).c_str(), "w");
            std::fclose(log);
        }
        samples.push_back(Measure(processes, each, [&](int p, int) {
            const std::string pupil = std::to_string(p);
            const ClassFolder classFolder(folder.string(), (dir / ("outbox-" + pupil)).string());
            classFolder.Save((dir / ("log-" + pupil)).string(), kEntry, 13);
        }));
    }
    std::printf("deliveries processes=%d deliveries_per_run=%d per_s=%.0f %s cpu_ms=%.0f\n",
                processes, processes * each, Median(Rates(samples)),
                Spread("per_s", Rates(samples)).c_str(), Median(Cpu(samples)));
}

} // namespace

int main(int argc, char* argv[])
{
    const auto [runs, saves] = ParseRunsAndCount(argc, argv, "--saves", {5, 400});
    PlatformInit();
    std::string pattern = (fs::temp_directory_path() / "save-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path dir = pattern;
    std::FILE* created = std::fopen((dir / "rezultat.txt").c_str(), "w");
    std::fclose(created);

    for (const int processes : {1, 4, 16})
        CompareSaves(dir, processes, saves, runs);
    CompareCrowds(dir, 32, 200, runs);
    for (const int processes : {1, 4, 16})
        MeasureDeliveries(dir, processes, saves, runs);
    fs::remove_all(dir);
    return 0;
}
