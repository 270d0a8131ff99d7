// The collector on a local disk: deliveries a second it takes over when a
// burst of them is linked into new/ at once, against a bare safe copy of
// the same files (read, write the copy, fsync, rename, remove the original,
// one folder flush per 256 as the collector does) in the same round; and
// the time from link() into new/ to the file's journal line at a steady
// 500 deliveries a second.
//   collect_throughput [--runs N] [--files N]
// Prints one line per figure, "key=value" fields, for bench/run.sh. As root
// the collector runs as nobody, which it must.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "arguments.h"
#include "stats.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uid_t kNobody = 65534;
const std::string kEntry = "15.01.06\r\nУченик\r\n12\r\n94\r\n57\r\n";

// The same number always gives the same name, which lets Latencies look up a file's journal time
// by number. The part below a million fills the six-digit field and the rest is carried into the
// leading number: 1,000,002 gives 1765815001 and M000002.
std::string Name(int number)
{
    char name[128];
    std::snprintf(name, sizeof name, "%d.M%06dP4242R0123456789abcdef.pc07.13.ivanov",
                  1765815000 + number / 1000000, number % 1000000);
    return name;
}

struct Folder {
    fs::path root;
    explicit Folder(const fs::path& base, const std::string& purpose) : root(base / purpose)
    {
        fs::create_directories(root / "new");
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "out");
        // The root folder is handed over as well, since the collector makes cur/ in it under the
        // account it drops to; out/ is used by the copy round alone, which this process runs
        // itself.
        if (geteuid() == 0) {
            for (const fs::path& path : {root, root / "new", root / "tmp"})
                chown(path.c_str(), kNobody, kNobody);
        }
    }
    ~Folder() { fs::remove_all(root); }

    // The files waiting in tmp/, to be linked into new/.
    void Prepare(int files) const
    {
        for (int i = 0; i < files; ++i)
            std::ofstream(root / "tmp" / Name(i), std::ios::binary) << kEntry;
    }
    void Link(int number) const
    {
        // Both names lie under one root, as a hard link needs a single file system; the file shows
        // up in new/ already whole.
        const std::string name = Name(number);
        if (link((root / "tmp" / name).c_str(), (root / "new" / name).c_str()) != 0)
            std::perror("link");
    }
};

pid_t StartCollector(const std::string& program, const Folder& folder)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user id is given up, the process no longer has the right
        // to change its group.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        const std::string path = folder.root.string();
        execl(program.c_str(), program.c_str(), "--folder", path.c_str(), nullptr);
        _exit(127);
    }
    // Ready once it has opened its journal.
    while (!fs::exists(folder.root / "cur" / "journal.jsonl"))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pid;
}

// Stops it and returns its CPU time in milliseconds.
double StopCollector(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    // wait4 reports this one child, where RUSAGE_CHILDREN would add up the collectors of earlier
    // rounds; the figure spans the collector's whole life, start-up and shutdown included.
    wait4(pid, &status, 0, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Follows the journal as it grows: when each name's line appeared.
class JournalWatch {
public:
    explicit JournalWatch(const fs::path& path) : path_(path) {}
    // Reads what was appended since the last call.
    void Poll(std::map<std::string, Clock::time_point>& seen)
    {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset_));
        std::string line;
        // One time stands for all the lines found in this call, so a line's time can be late by as
        // much as the gap between polls.
        const auto now = Clock::now();
        while (std::getline(in, line)) {
            // Meeting the end of the file before a newline means the line is still being written;
            // offset_ stays put, so the next call reads it again from its start.
            if (in.eof())
                break; // not whole yet
            offset_ += line.size() + 1;
            const auto at = line.find("\"name\":\"");
            if (at != std::string::npos) {
                // 8 is the length of the text searched for, so start is the name's first character
                // and the next quote ends it. emplace keeps the first time if a name appears
                // again.
                const auto start = at + 8;
                seen.emplace(line.substr(start, line.find('"', start) - start), now);
            }
        }
    }

private:
    fs::path path_;
    std::size_t offset_ = 0;
};

// For the collector, cpuMs is that process's whole life, the linking being done here; for the copy
// it covers the linking and the copying.
struct Round {
    double perSecond;
    double cpuMs;
};

Round BurstWithCollector(const std::string& program, const fs::path& base, int files)
{
    Folder folder(base, "burst");
    folder.Prepare(files);
    const pid_t pid = StartCollector(program, folder);
    JournalWatch journal(folder.root / "cur" / "journal.jsonl");
    std::map<std::string, Clock::time_point> seen;
    // The collector is already running, so its start-up is left out; the linking itself counts, as
    // it does in BurstWithCopy.
    const auto start = Clock::now();
    for (int i = 0; i < files; ++i)
        folder.Link(i);
    while (static_cast<int>(seen.size()) < files) {
        journal.Poll(seen);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The elapsed time is taken before the stop, so shutting down does not lower the rate; the
    // collector is gone before folder's destructor removes the files under it.
    return {files / seconds, StopCollector(pid)};
}

double CpuMsSelf()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The yardstick: each linked file read, copied, flushed, renamed into
// place and removed, a folder flush for each 256.
Round BurstWithCopy(const fs::path& base, int files)
{
    Folder folder(base, "copy");
    folder.Prepare(files);
    const double cpuBefore = CpuMsSelf();
    const auto start = Clock::now();
    for (int i = 0; i < files; ++i)
        folder.Link(i);
    char buffer[65537];
    for (int i = 0; i < files; ++i) {
        const std::string name = Name(i);
        const std::string from = (folder.root / "new" / name).string();
        const std::string part = (folder.root / "out" / ("." + name + ".part")).string();
        const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        const ssize_t got = read(in, buffer, sizeof buffer);
        close(in);
        const int out = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
        // fsync comes before the rename, so that after a crash the final name does not stand for
        // contents that never reached the disk; a failure is only printed and the round goes on.
        if (got < 0 || write(out, buffer, static_cast<size_t>(got)) != got || fsync(out) != 0)
            std::perror("copy");
        close(out);
        rename(part.c_str(), (folder.root / "out" / name).c_str());
        // The second condition flushes a last batch short of 256: 5,000 files make 19 full batches
        // and one of 136, so 20 flushes.
        if ((i + 1) % 256 == 0 || i + 1 == files) {
            const int dir = open((folder.root / "out").c_str(), O_RDONLY | O_DIRECTORY);
            fsync(dir);
            close(dir);
        }
        unlink(from.c_str());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {files / seconds, CpuMsSelf() - cpuBefore};
}

// Link-to-journal times at a steady `rate` a second, in milliseconds.
std::vector<double> Latencies(const std::string& program, const fs::path& base, int files, int rate)
{
    Folder folder(base, "steady");
    folder.Prepare(files);
    const pid_t pid = StartCollector(program, folder);
    JournalWatch journal(folder.root / "cur" / "journal.jsonl");
    std::map<std::string, Clock::time_point> seen;
    std::vector<Clock::time_point> linked(files);
    const auto start = Clock::now();
    // Due times count from start, not from the previous link, so one late pass does not shift the
    // files after it: at 500 a second the gap is 2 ms and file 500 is due at 1 s. The inner loop
    // links whatever fell due during a poll or sleep.
    const auto gap = std::chrono::nanoseconds(1'000'000'000 / rate);
    int next = 0;
    while (static_cast<int>(seen.size()) < files) {
        while (next < files && Clock::now() >= start + next * gap) {
            // The real moment of linking, not the due time, so this loop's own lateness is not
            // charged to the collector.
            linked[next] = Clock::now();
            folder.Link(next++);
        }
        journal.Poll(seen);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    StopCollector(pid);
    std::vector<double> ms;
    for (int i = 0; i < files; ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(seen[Name(i)] - linked[i]).count());
    std::sort(ms.begin(), ms.end());
    return ms;
}

double Max(const std::vector<double>& values)
{
    // The values must not be empty; ParseRunsAndCount sees to at least one run.
    return *std::max_element(values.begin(), values.end());
}
double Min(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char* argv[])
{
    const RunsAndCount options = ParseRunsAndCount(argc, argv, "--files", {5, 5000});
    const fs::path base =
        fs::temp_directory_path() / ("zachet-collect-bench-" + std::to_string(getpid()));
    fs::create_directories(base);
    // The collector may run as nobody, which must be able to pass through this folder whatever the
    // umask left.
    fs::permissions(base, fs::perms(0755));
    std::vector<double> ours, copies, ourCpu, copyCpu;
    // Both kinds of round run in each pass, so the same index in each vector means the same pass,
    // and a slow spell of the disk is more likely to fall on both.
    for (int run = 0; run < options.runs; ++run) {
        const Round collected = BurstWithCollector(ZACHET_COLLECT, base, options.count);
        const Round copied = BurstWithCopy(base, options.count);
        ours.push_back(collected.perSecond);
        copies.push_back(copied.perSecond);
        ourCpu.push_back(collected.cpuMs);
        copyCpu.push_back(copied.cpuMs);
    }
    const std::vector<double> ratios = Ratios(ours, copies);
    std::printf("collect_throughput files=%d runs=%d\n", options.count, options.runs);
    std::printf("collect_throughput program=zachet-collect median_per_s=%.0f min_per_s=%.0f "
                "max_per_s=%.0f median_cpu_ms=%.1f\n",
                Median(ours), Min(ours), Max(ours), Median(ourCpu));
    std::printf("collect_throughput program=copy median_per_s=%.0f min_per_s=%.0f max_per_s=%.0f "
                "median_cpu_ms=%.1f\n",
                Median(copies), Min(copies), Max(copies), Median(copyCpu));
    std::printf("collect_throughput against=copy ratio_median=%.2f ratio_min=%.2f ratio_max=%.2f "
                "cpu_ratio_median=%.2f\n",
                Median(ratios), Min(ratios), Max(ratios), Median(Ratios(ourCpu, copyCpu)));
    constexpr int kRate = 500;
    const std::vector<double> ms = Latencies(ZACHET_COLLECT, base, 2000, kRate);
    // The times come back sorted, so percentiles are read by position: of 2,000, p50 is element
    // 1000, p99 is element 2000 * 99 / 100 = 1980, and the last is the maximum.
    std::printf("collect_latency rate_per_s=%d files=%zu p50_ms=%.1f p99_ms=%.1f max_ms=%.1f\n",
                kRate, ms.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());
    fs::remove_all(base);
    return 0;
}
