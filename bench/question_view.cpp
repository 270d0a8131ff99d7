// The question view over a class folder of 100,000 entries of test 13, each
// with its run record: reading the folder (entries and records) and building
// the view's table, against reading the same files with cat, in turns within
// one run, in wall and CPU time (cat and find as children). Peak memory is
// the process's after the last round.
//
// Then the window thread's longest stop: the folder open in the results
// window, the question view opened over every entry (Ctrl+T) until its
// figures are on view, and closed, a timer on the window thread noting
// each time it got its turn; against the same figures worked out on the
// window thread, in turns.
//
//   question_view [--runs N] [--entries N]
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>
#include <QTimer>
#include <QTableView>
#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "arguments.h"
#include "core/bank/questionbank.h"
#include "delivery.h"
#include "procstatus.h"
#include "results/questionview.h"
#include "results/resultswindow.h"
#include "core/resultlog/logentry.h"
#include "reading/resultsource.h"
#include "stats.h"
#include "timing.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Entry `i` of test 13 and its record, answers varied over the options.
void Deliver(const QString& folder, const test& t, int i)
{
    const std::string file = BenchDeliveryName(i, 13);
    const std::string entry =
        ComposeLogEntry("15.01.2006", "Иванов Иван", 12, 30 + i % 900, i * 13 % 101);
    RunRecord record;
    record.testCode = 13;
    record.testName = QStringLiteral("excel, итоговый тест");
    for (int k = 1; k <= t.count; ++k) {
        const vopros& q = t.questions[k];
        const std::string* texts[] = {&q.answer1, &q.answer2, &q.answer3};
        const int option = 1 + (i + k) % 3;
        record.answers.push_back({k, TextHash(q.text), option, TextHash(*texts[option - 1]),
                                  option == q.right, (i * k) % 60});
    }
    record.starts = {0};
    record.saves = 1;
    record.version = QStringLiteral("1.0");
    record.deliveryName = QString::fromStdString(file);
    record.entrySha256 = EntryHash(entry);
    const std::string dir = (folder + QStringLiteral("/new/")).toStdString();
    WriteFile(dir + file, entry);
    WriteFile(dir + file + ".run", ComposeRunRecord(record));
}

// Runs the event loop until `signal` of `sender` or `ms` have passed;
// false on the time.
template <typename Sender, typename Signal>
bool WaitFor(Sender* sender, Signal signal, int ms)
{
    QEventLoop loop;
    bool came = false;
    QObject::connect(sender, signal, &loop, [&] {
        came = true;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return came;
}

bool ShowQuestions(const QString& folder, int expected, int questions, Times& times)
{
    const DateReading dates{DateOrder::DMY, U'.', 2026};
    const double cpu = CpuMs(RUSAGE_SELF);
    const auto start = Clock::now();
    ResultsReading reading = ReadResults(folder, dates);
    QuestionView view;
    view.setRuns(std::move(reading.runs), false);
    if (!WaitFor(&view, &QuestionView::figuresShown, 60000))
        return false;
    Add(times, start, cpu, CpuMs(RUSAGE_SELF));
    return reading.log.entries.size() == std::size_t(expected) &&
           view.table()->model()->rowCount() == questions;
}

bool CatAll(const QString& folder, Times& times)
{
    const std::string dir = (folder + QStringLiteral("/new")).toStdString();
    return TimeCommand({"find", dir, "-type", "f", "-exec", "cat", "{}", "+"}, times);
}

void Print(const char* program, const Times& times) { PrintTimes("question_view", program, times); }

// The longest time in milliseconds the window thread went without its
// events from the start of `work` until it calls the function it is given.
double LongestStop(const std::function<void(const std::function<void()>&)>& work)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    ticker.start();
    clock.start();
    QTimer::singleShot(0, [&] { work([&] { loop.quit(); }); });
    loop.exec();
    return double(std::max(longest, clock.nsecsElapsed() - last)) / 1e6;
}

// The longest stops, opening the view through the window and working its
// figures out on the window thread, in turns.
bool MeasureStops(const QString& folder, int entries, int runs, std::vector<double>& view,
                  std::vector<double>& onThread)
{
    ResultsWindow window;
    window.openSource(folder, false);
    if (!WaitFor(&window, &ResultsWindow::readingShown, 600000) ||
        window.table()->model()->rowCount() != entries)
        return false;
    window.lastAttemptsOnly()->setChecked(false);
    // What the window does after a reading (its summary, the folder's
    // watch) is over before the rounds.
    QEventLoop settle;
    QTimer::singleShot(3000, &settle, &QEventLoop::quit);
    settle.exec();
    // The yardstick's own records are read on a thread of their own: read on
    // the window thread, the reading's millions of freed blocks were left for
    // the next allocation there to sort, and the first opening of the view
    // paid for the yardstick (about 270 ms at 100,000 records).
    const std::vector<RecordedAttempt> runsOf =
        std::async(std::launch::async, [&folder] {
            return ReadResults(folder, DateReading{DateOrder::DMY, U'.', 2026}).runs;
        }).get();
    for (int round = 0; round < runs; ++round) {
        QuestionView* opened = nullptr;
        view.push_back(LongestStop([&](const std::function<void()>& done) {
            opened = window.showQuestions();
            QObject::connect(opened, &QuestionView::figuresShown, opened, done);
        }));
        if (opened->table()->model()->rowCount() != 5)
            return false;
        // Closing it, its records freed, is part of the round.
        view.back() = std::max(view.back(), LongestStop([&](const std::function<void()>& done) {
                                   delete opened;
                                   done();
                               }));
        QuestionTableModel model;
        onThread.push_back(LongestStop([&](const std::function<void()>& done) {
            model.setRows(QuestionRows(QuestionStatistics(13, runsOf, CountedAttempts::All)));
            done();
        }));
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto [runs, entries] = ParseRunsAndCount(argc, argv, "--entries", {5, 100000});
    QTemporaryDir dir;
    const QString folder = dir.path();
    QDir(folder).mkpath(QStringLiteral("new"));
    QDir(folder).mkpath(QStringLiteral("tmp"));
    test t;
    LoadTest(t, 13);
    for (int i = 0; i < entries; ++i)
        Deliver(folder, t, i);

    Times view;
    Times cat;
    for (int round = 0; round < runs; ++round) {
        if (!ShowQuestions(folder, entries, t.count, view) || !CatAll(folder, cat)) {
            std::fprintf(stderr, "question_view: round %d failed\n", round);
            return 1;
        }
    }
    std::printf("question_view entries=%d records=%d runs=%d\n", entries, entries, runs);
    Print("zachet-results", view);
    Print("cat", cat);
    const std::vector<double> wall = Ratios(view.wallMs, cat.wallMs);
    std::printf("question_view against=cat ratio_median=%.1f ratio_min=%.1f ratio_max=%.1f "
                "cpu_ratio_median=%.1f "
                "peak_rss_kib=%ld\n",
                Median(wall), *std::min_element(wall.begin(), wall.end()),
                *std::max_element(wall.begin(), wall.end()), Median(Ratios(view.cpuMs, cat.cpuMs)),
                OwnPeakRssKib());

    std::vector<double> stops;
    std::vector<double> onThread;
    if (!MeasureStops(folder, entries, runs, stops, onThread)) {
        std::fprintf(stderr, "question_view: the window's rounds failed\n");
        return 1;
    }
    const auto printStops = [](const char* program, const std::vector<double>& ms) {
        std::printf("question_view_stop program=%s longest_stop_median_ms=%.1f "
                    "longest_stop_max_ms=%.1f\n",
                    program, Median(ms), *std::max_element(ms.begin(), ms.end()));
    };
    printStops("zachet-results", stops);
    printStops("on_window_thread", onThread);
    std::printf("question_view_stop against=on_window_thread ratio_median=%.2f goal_ms=100\n",
                Median(Ratios(stops, onThread)));
    return 0;
}
