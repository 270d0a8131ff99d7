/*
 * Turns lists of pointers to result rows into figures (mean, median, extremes, grade counts, a
 * score histogram) and into Russian text for display. SummarizeByTest groups the rows and passes
 * each group to Summarize and CountGrades, and SummaryText words one such group. Nothing is kept
 * between calls and the rows are only read. The list from EntriesOfTest points at the caller's
 * rows, so they must outlive it.
 */
#include "core/classresults/statistics.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include "core/classresults/columns.h"

Summary Summarize(const std::vector<const ResultRow*>& entries)
{
    Summary summary;
    summary.count = int(entries.size());
    // An empty list keeps the zero defaults; going on would divide by zero and read the front of
    // an empty vector.
    if (entries.empty())
        return summary;
    std::vector<int> scores;
    scores.reserve(entries.size());
    double seconds = 0;
    for (const ResultRow* entry : entries) {
        scores.push_back(entry->percent);
        seconds += double(entry->seconds);
    }
    std::sort(scores.begin(), scores.end());
    const std::size_t n = scores.size();
    double total = 0;
    for (int score : scores)
        total += score;
    summary.meanPercent = total / double(n);
    // Relies on the sort above: 40, 65, 100 gives scores[1] = 65, while 40, 65, 70, 100 gives (65
    // + 70) / 2.0 = 67.5.
    summary.medianPercent = n % 2 == 1 ? scores[n / 2] : (scores[n / 2 - 1] + scores[n / 2]) / 2.0;
    summary.minPercent = scores.front();
    summary.maxPercent = scores.back();
    summary.meanSeconds = seconds / double(n);
    return summary;
}

int GradeOf(int percent)
{
    if (percent >= 86)
        return 5;
    if (percent >= 71)
        return 4;
    return percent >= 51 ? 3 : 2;
}

int GradeOf(const ResultRow& entry)
{
    return entry.grade != 0 ? entry.grade : GradeOf(entry.percent);
}

GradeCounts CountGrades(const std::vector<const ResultRow*>& entries)
{
    // The index 5 - grade needs grades from 2 to 5: a 5 goes to slot 0, a 2 to slot 3.
    GradeCounts counts{};
    for (const ResultRow* entry : entries)
        ++counts[std::size_t(5 - GradeOf(*entry))];
    return counts;
}

std::vector<const ResultRow*> EntriesOfTest(const std::vector<const ResultRow*>& entries,
                                            int testCode)
{
    std::vector<const ResultRow*> ofTest;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(ofTest),
                 [testCode](const ResultRow* entry) { return entry->testCode == testCode; });
    return ofTest;
}

std::vector<TestSummary> SummarizeByTest(const std::vector<const ResultRow*>& entries)
{
    // The name is part of the key because teachers' tests share code 0, and the code alone would
    // merge them.
    std::map<std::pair<int, QString>, std::vector<const ResultRow*>> byTest;
    for (const ResultRow* entry : entries)
        byTest[{entry->testCode, ShownTestName(*entry)}].push_back(entry);
    std::vector<TestSummary> tests;
    for (const auto& [test, ofTest] : byTest)
        tests.push_back({test.second, Summarize(ofTest), CountGrades(ofTest)});
    return tests;
}

QString SummaryText(const TestSummary& test, const QLocale& locale)
{
    // One decimal, none where it is 0: "68,3", "65".
    const auto number = [&](double value) {
        // Rounding comes before the whole-number check, so 64.96 becomes 650 tenths and shows as
        // "65", not "65,0".
        const double tenths = std::round(value * 10);
        return locale.toString(tenths / 10, 'f', std::fmod(tenths, 10) == 0 ? 0 : 1);
    };
    const Summary& figures = test.summary;
    return QStringLiteral("%1: записей %2 · средний %3 % · медиана %4 % · наименьший %5 % · "
                          "наибольший %6 % · оценки 5: %7, 4: %8, 3: %9, 2: %10")
        .arg(test.test)
        .arg(figures.count)
        .arg(number(figures.meanPercent), number(figures.medianPercent))
        .arg(figures.minPercent)
        .arg(figures.maxPercent)
        .arg(test.grades[0])
        .arg(test.grades[1])
        .arg(test.grades[2])
        .arg(test.grades[3]);
}

QString NothingShownText() { return QStringLiteral("Записей: 0"); }

Histogram ScoreHistogram(const std::vector<const ResultRow*>& entries)
{
    Histogram bins{};
    for (const ResultRow* entry : entries) {
        // A score of 68 falls in bin 6; 100 gives 10, which the clamp brings back to 9.
        ++bins[std::clamp(entry->percent / 10, 0, kBins - 1)];
    }
    return bins;
}

QString BinLabel(int bin)
{
    const int low = bin * 10;
    const int high = bin == kBins - 1 ? 100 : low + 9;
    return QStringLiteral("%1–%2").arg(low).arg(high);
}
