// The question view over a class folder of 100,000 entries of test 13, each
// with its run record: reading the folder (entries and records) and building
// the view's table, against reading the same files with cat, in turns within
// one run, in wall and CPU time (cat and find as children). Peak memory is
// the process's after the last round.
//
//   question_view [--runs N] [--entries N]
#include <QAbstractItemModel>
#include <QApplication>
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
#include <string>
#include <vector>

#include "arguments.h"
#include "core/bank/questionbank.h"
#include "delivery.h"
#include "procstatus.h"
#include "results/questionview.h"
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

bool ShowQuestions(const QString& folder, int expected, int questions, Times& times)
{
    const DateReading dates{DateOrder::DMY, U'.', 2026};
    const double cpu = CpuMs(RUSAGE_SELF);
    const auto start = Clock::now();
    ResultsReading reading = ReadResults(folder, dates);
    QuestionView view;
    view.setRuns(std::move(reading.runs), false);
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
    return 0;
}
