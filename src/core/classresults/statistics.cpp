#include "core/classresults/statistics.h"

#include <algorithm>

Summary Summarize(const std::vector<const ResultRow*>& entries)
{
    Summary summary;
    summary.count = int(entries.size());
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
    summary.medianPercent = n % 2 == 1 ? scores[n / 2] : (scores[n / 2 - 1] + scores[n / 2]) / 2.0;
    summary.minPercent = scores.front();
    summary.maxPercent = scores.back();
    summary.meanSeconds = seconds / double(n);
    return summary;
}

QString SummaryText(const Summary& summary, const QLocale& locale)
{
    if (summary.count == 0)
        return QStringLiteral("Записей: 0");
    const auto number = [&](double value) { return locale.toString(value, 'f', 1); };
    const qint64 meanSeconds = qint64(summary.meanSeconds + 0.5);
    return QStringLiteral("Записей: %1 · средний результат %2 % · медиана %3 % · "
                          "наименьший %4 % · наибольший %5 % · среднее время %6 с (%7:%8)")
        .arg(summary.count)
        .arg(number(summary.meanPercent), number(summary.medianPercent))
        .arg(summary.minPercent)
        .arg(summary.maxPercent)
        .arg(number(summary.meanSeconds))
        .arg(meanSeconds / 60)
        .arg(meanSeconds % 60, 2, 10, QLatin1Char('0'));
}

Histogram ScoreHistogram(const std::vector<const ResultRow*>& entries)
{
    Histogram bins{};
    for (const ResultRow* entry : entries) {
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
