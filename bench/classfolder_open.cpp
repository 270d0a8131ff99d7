// Opening a class folder of 100,000 delivered entries into the results
// window's table, against reading the same files with cat, in turns within
// one run, in wall and CPU time (the helper thread's reading included; cat
// and find as children). Then one more delivery at a time into the open
// folder, timed until its row is in the table, while a timer on the window
// thread records the longest time it was kept busy at once. Peak memory is
// the process's after the first showing. Last, the table is sorted as header
// clicks sort it, by name, by name the other way, by score and by the marks,
// each timed until the rows are in that order, while the timer records the
// longest time the window thread was busy at once.
//
//   classfolder_open [--runs N] [--entries N]
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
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
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "arguments.h"
#include "delivery.h"
#include "procstatus.h"
#include "core/resultlog/logentry.h"
#include "results/resultsproxy.h"
#include "results/resultswindow.h"
#include "stats.h"
#include "timing.h"

namespace {

// Delivered as the quiz delivers: written into tmp/, renamed into new/. A
// class of 30 pupils on 30 computers, nine tests, each pupil in their own
// account's name.
void Deliver(const QString& folder, int i)
{
    static const char* names[] = {"Иванов Иван", "Петрова Мария", "Сидоров Пётр", "Ёлкина Анна",
                                  "Оля"};
    const std::string file = BenchDeliveryName(i, 10 * (1 + i % 3) + 1 + i / 3 % 3);
    const std::string bytes =
        ComposeLogEntry("15.01.2006", names[i % 5], 7 + i % 11, 30 + i * 7 % 900, i * 13 % 101);
    const std::string scratch = (folder + QStringLiteral("/tmp/")).toStdString() + file;
    std::ofstream(scratch, std::ios::binary) << bytes;
    std::rename(scratch.c_str(),
                (folder + QStringLiteral("/new/")).toStdString().append(file).c_str());
}

// The longest time the window thread went without running a 5 ms timer.
class BusyWatch {
public:
    BusyWatch()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 longestMs() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

bool WaitForRows(ResultsWindow& window, int rows)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (window.table()->model()->rowCount() == rows)
            loop.exit(0);
    });
    QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
    check.start();
    return loop.exec() == 0;
}

bool OpenInWindow(const QString& folder, int expected, Times& times)
{
    ResultsWindow window;
    window.show();
    const double cpu = CpuMs(RUSAGE_SELF);
    const auto start = Clock::now();
    window.openSource(folder, false);
    if (!WaitForRows(window, expected))
        return false;
    Add(times, start, cpu, CpuMs(RUSAGE_SELF));
    return true;
}

bool CatAll(const QString& folder, Times& times)
{
    const std::string dir = (folder + QStringLiteral("/new")).toStdString();
    return TimeCommand({"find", dir, "-type", "f", "-exec", "cat", "{}", "+"}, times);
}

// Sorts as a header click does; the time until the rows are in that order.
std::optional<double> SortAndWait(ResultsWindow& window, int column, Qt::SortOrder order)
{
    const auto start = Clock::now();
    window.table()->sortByColumn(column, order);
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (window.proxy()->sortColumn() == column && window.proxy()->sortOrder() == order)
            loop.exit(0);
    });
    QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
    check.start();
    if (loop.exec() != 0)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Report(const char* program, const Times& times, const char* extra = "")
{
    PrintTimes("classfolder_open", program, times, extra);
}

} // namespace

int main(int argc, char* argv[])
{
    const auto [runs, entries] = ParseRunsAndCount(argc, argv, "--entries", {15, 100000});
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // The window's record of entries seen goes there too: one kept from an
    // earlier run would grow with every run and weigh on the figures.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // the figures are read by scripts
    const QString folder = dir.filePath(QStringLiteral("class"));
    QDir().mkpath(folder + QStringLiteral("/tmp"));
    QDir().mkpath(folder + QStringLiteral("/new"));
    for (int i = 0; i < entries; ++i)
        Deliver(folder, i);

    Times window, cat, warmUp;
    BusyWatch busy;
    busy.start();
    if (!OpenInWindow(folder, entries, warmUp) || !CatAll(folder, warmUp)) {
        std::fprintf(stderr, "classfolder_open: the first round failed\n");
        return 1;
    }
    const long peakKib = OwnPeakRssKib();
    const qint64 firstBusyMs = busy.longestMs();
    for (int round = 0; round < runs; ++round) {
        const bool ok = round % 2 ? CatAll(folder, cat) && OpenInWindow(folder, entries, window)
                                  : OpenInWindow(folder, entries, window) && CatAll(folder, cat);
        if (!ok) {
            std::fprintf(stderr, "classfolder_open: round %d failed\n", round);
            return 1;
        }
    }

    ResultsWindow open;
    open.show();
    open.openSource(folder, false);
    if (!WaitForRows(open, entries))
        return 1;
    std::vector<double> deliveryMs;
    busy.start();
    for (int round = 0; round < runs; ++round) {
        const auto start = Clock::now();
        Deliver(folder, entries + round);
        if (!WaitForRows(open, entries + round + 1)) {
            std::fprintf(stderr, "classfolder_open: delivery %d never showed\n", round);
            return 1;
        }
        deliveryMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    const qint64 deliveryBusyMs = busy.longestMs();

    struct SortCase {
        const char* name;
        int column;
        Qt::SortOrder order;
        std::vector<double> ms;
    };
    std::vector<SortCase> sorts = {{"by_name", 1, Qt::AscendingOrder, {}},
                                   {"by_name_reversed", 1, Qt::DescendingOrder, {}},
                                   {"by_score", 4, Qt::AscendingOrder, {}},
                                   {"by_marks", 8, Qt::AscendingOrder, {}}};
    busy.start();
    for (int round = 0; round < runs; ++round) {
        for (SortCase& sort : sorts) {
            const std::optional<double> ms = SortAndWait(open, sort.column, sort.order);
            if (!ms) {
                std::fprintf(stderr, "classfolder_open: sorting %s never ended\n", sort.name);
                return 1;
            }
            sort.ms.push_back(*ms);
        }
        open.table()->sortByColumn(-1, Qt::AscendingOrder);
    }

    std::printf("classfolder_open entries=%d runs=%d\n", entries, runs);
    char extra[64];
    std::snprintf(extra, sizeof extra, " peak_rss_kib=%ld first_longest_busy_ms=%lld", peakKib,
                  static_cast<long long>(firstBusyMs));
    Report("zachet-results", window, extra);
    Report("cat", cat);
    const std::vector<double> wall = Ratios(window.wallMs, cat.wallMs);
    std::printf("classfolder_open against=cat ratio_median=%.1f ratio_min=%.1f ratio_max=%.1f "
                "cpu_ratio_median=%.1f\n",
                Median(wall), *std::min_element(wall.begin(), wall.end()),
                *std::max_element(wall.begin(), wall.end()),
                Median(Ratios(window.cpuMs, cat.cpuMs)));
    std::printf(
        "classfolder_open delivery runs=%d median_ms=%.1f max_ms=%.1f longest_busy_ms=%lld\n", runs,
        Median(deliveryMs), *std::max_element(deliveryMs.begin(), deliveryMs.end()),
        static_cast<long long>(deliveryBusyMs));
    for (const SortCase& sort : sorts) {
        std::printf("classfolder_open sort %s median_ms=%.1f min_ms=%.1f max_ms=%.1f\n", sort.name,
                    Median(sort.ms), *std::min_element(sort.ms.begin(), sort.ms.end()),
                    *std::max_element(sort.ms.begin(), sort.ms.end()));
    }
    std::printf("classfolder_open sort runs=%d longest_busy_ms=%lld\n", runs,
                static_cast<long long>(busy.longestMs()));
    return 0;
}
