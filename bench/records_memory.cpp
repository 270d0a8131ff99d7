// Peak memory of `zachet-results LOG --summary` when the run records file
// beside the log (rezultat-hod.jsonl) holds 64 MiB of what is not records
// (empty lines, short junk lines, one line without an end), against the same
// command with no records file beside the log, the yardstick: the
// difference is what reading the junk costs. Each run is a child of its
// own, its peak resident set (ru_maxrss) and wall time taken when it ends;
// `wc -l` over the same file is timed for scale.
//
//   records_memory [--runs N] [--entries N]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "arguments.h"
#include "core/resultlog/logentry.h"
#include "stats.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kJunkBytes = std::size_t(64) << 20;

struct Run {
    double wallMs = 0;
    long peakKib = 0;
};

// Runs `command` to its end with its output thrown away.
Run RunToEnd(const std::vector<std::string>& command)
{
    std::fflush(stdout); // else the child's copy of the buffer is printed twice
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "records_memory: %s failed (status %d)\n", command[0].c_str(), status);
        std::exit(1);
    }
    return {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        usage.ru_maxrss};
}

void WriteJunk(const fs::path& path, const std::string& kind)
{
    std::ofstream out(path, std::ios::binary);
    std::string bytes;
    bytes.reserve(kJunkBytes);
    std::mt19937 random(20261219);
    if (kind == "empty_lines") {
        bytes.assign(kJunkBytes, '\n');
    } else if (kind == "junk_lines") {
        while (bytes.size() < kJunkBytes) {
            const std::size_t length = random() % 80;
            for (std::size_t k = 0; k < length; ++k)
                bytes += char(' ' + random() % 94);
            bytes += '\n';
        }
        bytes.resize(kJunkBytes);
    } else {
        bytes.assign(kJunkBytes, '{');
    }
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

void Report(const char* what, const std::vector<Run>& runs)
{
    std::vector<double> wall, peak;
    for (const Run& run : runs) {
        wall.push_back(run.wallMs);
        peak.push_back(double(run.peakKib));
    }
    std::printf("%s median_ms=%.0f peak_rss_kib=%.0f\n", what, Median(wall), Median(peak));
}

} // namespace

int main(int argc, char* argv[])
{
    const RunsAndCount args = ParseRunsAndCount(argc, argv, "--entries", {5, 1000});
    const fs::path work =
        fs::temp_directory_path() / ("records_memory." + std::to_string(getpid()));
    fs::create_directories(work / "bare");
    std::string log;
    for (int i = 0; i < args.count; ++i)
        log += ComposeLogEntry("15.01.2006", "Иванов Иван", 12, 30 + i % 900, i * 13 % 101);
    for (const char* dir : {"bare", "."})
        std::ofstream(work / dir / "rezultat.txt", std::ios::binary) << log;
    const std::string program = ZACHET_RESULTS_PROGRAM;
    std::printf("records_memory entries=%d junk_bytes=%zu runs=%d\n", args.count, kJunkBytes,
                args.runs);
    std::vector<Run> bare;
    for (int r = 0; r < args.runs; ++r)
        bare.push_back(RunToEnd({program, (work / "bare" / "rezultat.txt").string(), "--summary"}));
    Report("records_memory program=zachet-results records=none", bare);
    for (const std::string kind : {"empty_lines", "junk_lines", "one_line_without_end"}) {
        WriteJunk(work / "rezultat-hod.jsonl", kind);
        std::vector<Run> ours, wc;
        for (int r = 0; r < args.runs; ++r) {
            ours.push_back(RunToEnd({program, (work / "rezultat.txt").string(), "--summary"}));
            wc.push_back(RunToEnd({"/usr/bin/wc", "-l", (work / "rezultat-hod.jsonl").string()}));
        }
        Report(("records_memory program=zachet-results records=" + kind).c_str(), ours);
        Report(("records_memory program=wc records=" + kind).c_str(), wc);
    }
    fs::remove_all(work);
    return 0;
}
