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

// "Записей: 3 · средний результат 71,7 % · ..." in the locale's number
// format; a line saying there is nothing when `count` is 0.
QString SummaryText(const Summary& summary, const QLocale& locale);

// Ten bins of 10 %: 0–9, 10–19, ..., 90–100 (a score above 100, written by
// hand, counts in the last).
inline constexpr int kBins = 10;
using Histogram = std::array<int, kBins>;
Histogram ScoreHistogram(const std::vector<const ResultRow*>& entries);
QString BinLabel(int bin);
