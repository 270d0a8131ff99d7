// Opening a result log of 100,000 entries (about 9 MB) into the results
// window's table, against only converting the same bytes from Windows-1251
// to UTF-8 with iconv. The two take turns in one run; each is timed in wall
// and CPU time (the helper thread's reading included; iconv as a child).
// Of a log bigger than the window reads (kMaxLogBytes), the window shows the
// entries of its last part; iconv then converts that part alone, and the
// rows expected are the entries that begin in it. Dates are read in the
// locale the benchmark runs under (LC_ALL), as the window reads them.
//
//   results_open [--runs N] [--entries N]
#include <QApplication>
#include <QEventLoop>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <vector>

#include "arguments.h"
#include "core/resultlog/logentry.h"
#include "reading/resultsource.h"
#include "results/resultswindow.h"
#include "stats.h"
#include "timing.h"

namespace {

struct Log {
    std::string bytes;
    std::vector<std::size_t> starts; // where each entry begins
};

// Names, ages, times and scores vary as in a school's log.
Log MakeLog(int entries)
{
    static const char* names[] = {"Иванов Иван",
                                  "Петрова Мария",
                                  "Сидоров Пётр",
                                  "Ёлкина Анна",
                                  "Кузнецов Алексей Викторович",
                                  "Оля"};
    Log log;
    log.starts.reserve(std::size_t(entries));
    for (int i = 0; i < entries; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d.%02d.20%02d", 1 + i % 28, 1 + i / 28 % 12,
                      6 + i % 19);
        log.starts.push_back(log.bytes.size());
        log.bytes +=
            ComposeLogEntry(date, names[i % 6], 7 + i % 11, 30 + i * 7 % 900, i * 13 % 101);
    }
    return log;
}

// The part of the log the window shows: from the first whole line inside
// its last kMaxLogBytes.
std::size_t ShownStart(const Log& log)
{
    if (log.bytes.size() <= std::size_t(kMaxLogBytes))
        return 0;
    return log.bytes.find('\n', log.bytes.size() - std::size_t(kMaxLogBytes)) + 1;
}

void WriteFile(const QString& path, std::string_view bytes)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

bool OpenInWindow(const QString& path, int expected, Times& times)
{
    ResultsWindow window;
    window.show();
    QEventLoop loop;
    QObject::connect(&window, &ResultsWindow::readingShown, &loop, [&] { loop.exit(0); });
    QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
    const double cpu = CpuMs(RUSAGE_SELF);
    const auto start = Clock::now();
    window.openSource(path, false);
    if (loop.exec() != 0)
        return false;
    Add(times, start, cpu, CpuMs(RUSAGE_SELF));
    const int rows = window.table()->model()->rowCount();
    if (rows != expected)
        std::fprintf(stderr, "results_open: %d rows shown, %d expected\n", rows, expected);
    return rows == expected;
}

bool ConvertWithIconv(const std::string& path, Times& times)
{
    return TimeCommand({"iconv", "-f", "CP1251", "-t", "UTF-8", path}, times);
}

void Report(const char* program, const Times& times) { PrintTimes("results_open", program, times); }

} // namespace

int main(int argc, char* argv[])
{
    const auto [runs, entries] = ParseRunsAndCount(argc, argv, "--entries", {15, 100000});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // the figures are read by scripts
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rezultat.txt"));
    const Log log = MakeLog(entries);
    WriteFile(path, log.bytes);
    const std::size_t start = ShownStart(log);
    const int shown =
        int(log.starts.end() - std::lower_bound(log.starts.begin(), log.starts.end(), start));
    // iconv converts what the window shows.
    const QString shownPath = dir.filePath(QStringLiteral("shown.txt"));
    WriteFile(shownPath, std::string_view(log.bytes).substr(start));
    const std::string file = shownPath.toStdString();

    Times window, iconv;
    Times warmUp;
    if (!OpenInWindow(path, shown, warmUp) || !ConvertWithIconv(file, warmUp)) {
        std::fprintf(stderr, "results_open: the warm-up round failed\n");
        return 1;
    }
    for (int round = 0; round < runs; ++round) {
        // Which one goes first alternates.
        const bool ok = round % 2
                            ? ConvertWithIconv(file, iconv) && OpenInWindow(path, shown, window)
                            : OpenInWindow(path, shown, window) && ConvertWithIconv(file, iconv);
        if (!ok) {
            std::fprintf(stderr, "results_open: round %d failed\n", round);
            return 1;
        }
    }
    const char* locale = std::getenv("LC_ALL");
    std::printf(
        "results_open entries=%d bytes=%zu shown_entries=%d shown_bytes=%zu runs=%d locale=%s\n",
        entries, log.bytes.size(), shown, log.bytes.size() - start, runs,
        locale != nullptr ? locale : "unset");
    Report("zachet-results", window);
    Report("iconv", iconv);
    const std::vector<double> wall = Ratios(window.wallMs, iconv.wallMs);
    std::printf("results_open against=iconv ratio_median=%.1f ratio_min=%.1f ratio_max=%.1f "
                "cpu_ratio_median=%.1f\n",
                Median(wall), *std::min_element(wall.begin(), wall.end()),
                *std::max_element(wall.begin(), wall.end()),
                Median(Ratios(window.cpuMs, iconv.cpuMs)));
    return 0;
}
