// Saves per second into one local result log by 1, 4 and 16 programs at
// once, with the whole-file lock against the same appends without it (open,
// one write, fsync, close), interleaved round by round so both see the same
// machine; and deliveries per second into a class folder.
//   save_throughput [--runs N] [--saves N]
// Prints one line per figure, "key=value" fields, for bench/run.sh.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "classroom.h"
#include "platform.h"
#include "resultlog/logentry.h"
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
    double cpuMs;  // user + system time of all the programs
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
            for (int n = 0; n < each; ++n) save(p, n);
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
    for (const Sample& s : samples) rates.push_back(s.perSecond);
    return rates;
}

std::vector<double> Cpu(const std::vector<Sample>& samples)
{
    std::vector<double> cpu;
    for (const Sample& s : samples) cpu.push_back(s.cpuMs);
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
            withLock = Measure(processes, each, [&](int, int) { AppendToExistingFile(log, kEntry); });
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
    std::printf("saves processes=%d saves_per_run=%d locked_per_s=%.0f %s "
                "unlocked_per_s=%.0f %s cpu_ms_locked=%.0f cpu_ms_unlocked=%.0f "
                "ratio_median=%.2f ratio_min=%.2f ratio_max=%.2f\n",
                processes, processes * each, Median(Rates(locked)), Spread("locked", Rates(locked)).c_str(),
                Median(Rates(unlocked)), Spread("unlocked", Rates(unlocked)).c_str(), Median(Cpu(locked)),
                Median(Cpu(unlocked)), Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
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
        samples.push_back(Measure(processes, each, [&](int p, int) {
            const ClassFolder classFolder(folder.string(),
                                          (dir / ("outbox-" + std::to_string(p))).string());
            classFolder.Deliver(kEntry, 13);
        }));
    }
    std::printf("deliveries processes=%d deliveries_per_run=%d per_s=%.0f %s cpu_ms=%.0f\n",
                processes, processes * each, Median(Rates(samples)), Spread("per_s", Rates(samples)).c_str(),
                Median(Cpu(samples)));
}

}  // namespace

int main(int argc, char* argv[]) {
    int runs = 5;
    int saves = 400;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--saves") == 0) saves = std::atoi(argv[i + 1]);
    }
    PlatformInit();
    std::string pattern = (fs::temp_directory_path() / "save-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path dir = pattern;
    std::FILE* created = std::fopen((dir / "rezultat.txt").c_str(), "w");
    std::fclose(created);

    for (const int processes : {1, 4, 16}) CompareSaves(dir, processes, saves, runs);
    for (const int processes : {1, 4, 16}) MeasureDeliveries(dir, processes, saves, runs);
    fs::remove_all(dir);
    return 0;
}
