// The log reader measured from outside the process: `zachet-results LOG
// --summary` reading a log of 100,000 entries (about 9 MB) and printing its
// summary, less the same program on an empty log (start-up and ending),
// against iconv converting the log from Windows-1251 to UTF-8. All three are
// children, timed in CPU (user and system) and wall time, in turns within
// one run; the locale is the one the benchmark runs under (LC_ALL).
//
//   log_reader PROGRAM [--runs N] [--entries N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "arguments.h"
#include "core/resultlog/logentry.h"
#include "stats.h"
#include "timing.h"

namespace {

// Names, ages, times and scores vary as in a school's log.
std::string MakeLog(int entries)
{
    static const char* names[] = {"Иванов Иван",
                                  "Петрова Мария",
                                  "Сидоров Пётр",
                                  "Ёлкина Анна",
                                  "Кузнецов Алексей Викторович",
                                  "Оля"};
    std::string log;
    for (int i = 0; i < entries; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d.%02d.20%02d", 1 + i % 28, 1 + i / 28 % 12,
                      6 + i % 19);
        log += ComposeLogEntry(date, names[i % 6], 7 + i % 11, 30 + i * 7 % 900, i * 13 % 101);
    }
    return log;
}

void PrintMs(const char* program, const std::vector<double>& ms, const char* what)
{
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("log_reader program=%s median_%s_ms=%.1f q1_ms=%.1f q3_ms=%.1f\n", program, what,
                Median(ms), sorted[sorted.size() / 4], sorted[sorted.size() * 3 / 4]);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: log_reader PROGRAM [--runs N] [--entries N]\n");
        return 2;
    }
    const std::string program = argv[1];
    const auto [runs, entries] = ParseRunsAndCount(argc - 1, argv + 1, "--entries", {15, 100000});
    char pattern[] = "/tmp/zachet-log-reader-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::string dir = pattern;
    const std::string log = dir + "/rezultat.txt";
    const std::string empty = dir + "/empty.txt";
    std::ofstream(log, std::ios::binary) << MakeLog(entries);
    std::ofstream(empty, std::ios::binary) << ComposeLogEntry("01.01.2006", "Оля", 7, 30, 50);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    Times read, started, iconv;
    bool ok = true;
    for (int round = 0; round <= runs && ok; ++round) {
        Times r, s, i;
        const auto summary = [&] { return TimeCommand({program, log, "--summary"}, r); };
        const auto startUp = [&] { return TimeCommand({program, empty, "--summary"}, s); };
        const auto convert = [&] {
            return TimeCommand({"iconv", "-f", "CP1251", "-t", "UTF-8", log}, i);
        };
        // Which one goes first alternates.
        ok = round % 2 ? convert() && startUp() && summary() : summary() && startUp() && convert();
        if (round == 0)
            continue; // the caches warmed up
        for (auto [into, from] : {std::pair{&read, &r}, {&started, &s}, {&iconv, &i}}) {
            into->wallMs.push_back(from->wallMs.back());
            into->cpuMs.push_back(from->cpuMs.back());
        }
    }
    std::system(("rm -rf " + dir).c_str());
    if (!ok) {
        std::fprintf(stderr, "log_reader: a round failed\n");
        return 1;
    }
    std::vector<double> readingCpu;
    for (std::size_t k = 0; k < read.cpuMs.size(); ++k)
        readingCpu.push_back(read.cpuMs[k] - started.cpuMs[k]);
    const char* locale = std::getenv("LC_ALL");
    std::printf("log_reader entries=%d runs=%d locale=%s\n", entries, runs,
                locale != nullptr ? locale : "unset");
    PrintMs("zachet-results", read.cpuMs, "cpu");
    PrintMs("start-up", started.cpuMs, "cpu");
    PrintMs("iconv", iconv.cpuMs, "cpu");
    const std::vector<double> ratios = Ratios(readingCpu, iconv.cpuMs);
    std::printf("log_reader against=iconv reading_cpu_median_ms=%.1f cpu_ratio_median=%.2f "
                "cpu_ratio_min=%.2f cpu_ratio_max=%.2f goal=3\n",
                Median(readingCpu), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
