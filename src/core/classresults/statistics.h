#pragma once
// The summary of the entries shown and the distribution of their scores.
#include <QLocale>
#include <QString>

#include <array>
#include <vector>

#include "core/classresults/resultrow.h"

struct Summary {
    int count = 0;
    double meanPercent = 0;
    double medianPercent = 0;
    int minPercent = 0;
    int maxPercent = 0;
    double meanSeconds = 0;
};

Summary Summarize(const std::vector<const ResultRow*>& entries);

// The school's 5-point grade of a built-in test's score: 5 from 86 %, 4
// from 71 %, 3 from 51 %, else 2 (each threshold reached at or above).
int GradeOf(int percent);
// An entry's grade: by its teacher's test's own thresholds where the test
// file gave them (ResultRow::grade), else as above.
int GradeOf(const ResultRow& entry);
// How many entries got each grade, 5 first: {5, 4, 3, 2}.
using GradeCounts = std::array<int, 4>;
GradeCounts CountGrades(const std::vector<const ResultRow*>& entries);

// The figures of one test: scores of different tests are never averaged
// together.
struct TestSummary {
    QString test; // the ShownTestName of its entries
    Summary summary;
    GradeCounts grades{};
};

// One summary per test among `entries`, in the order of the tests' codes
// (teachers' tests, of none, first), then of their names.
std::vector<TestSummary> SummarizeByTest(const std::vector<const ResultRow*>& entries);

// "excel, итоговый тест: записей 3 · средний 68,3 % · медиана 65 % ·
// наименьший 40 % · наибольший 100 % · оценки 5: 1, 4: 0, 3: 1, 2: 1", the
// numbers in the locale's format with at most one decimal.
QString SummaryText(const TestSummary& test, const QLocale& locale);
// What the summary says when no entry is shown.
QString NothingShownText();

// The entries of one test.
std::vector<const ResultRow*> EntriesOfTest(const std::vector<const ResultRow*>& entries,
                                            int testCode);

// Ten bins of 10 %: 0–9, 10–19, ..., 90–100 (a score above 100, written by
// hand, counts in the last).
inline constexpr int kBins = 10;
using Histogram = std::array<int, kBins>;
Histogram ScoreHistogram(const std::vector<const ResultRow*>& entries);
QString BinLabel(int bin);
