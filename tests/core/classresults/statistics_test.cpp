#include <gtest/gtest.h>

#include "core/classresults/statistics.h"
#include "resultsfixture.h"

namespace {

TEST(Summarize, MeanMedianExtremesAndMeanTime)
{
    const std::vector<ResultRow> entries = SmallFixture(); // scores 80 100 9 40
    const Summary summary = Summarize(Pointers(entries));
    EXPECT_EQ(summary.count, 4);
    EXPECT_DOUBLE_EQ(summary.meanPercent, 57.25);
    EXPECT_DOUBLE_EQ(summary.medianPercent, 60.0); // between 40 and 80
    EXPECT_EQ(summary.minPercent, 9);
    EXPECT_EQ(summary.maxPercent, 100);
    EXPECT_DOUBLE_EQ(summary.meanSeconds, (95 + 600 + 59 + 1000) / 4.0);
}

TEST(Summarize, OddCountTakesTheMiddleScore)
{
    std::vector<ResultRow> entries = SmallFixture();
    entries.pop_back(); // 80 100 9
    EXPECT_DOUBLE_EQ(Summarize(Pointers(entries)).medianPercent, 80.0);
}

TEST(Summarize, NothingShown)
{
    const Summary summary = Summarize({});
    EXPECT_EQ(summary.count, 0);
    EXPECT_EQ(SummaryText(summary, QLocale::c()), QStringLiteral("Записей: 0"));
}

TEST(SummaryText, InTheLocalesNumbers)
{
    const std::vector<ResultRow> entries = SmallFixture();
    EXPECT_EQ(
        SummaryText(Summarize(Pointers(entries)), QLocale(QLocale::Russian, QLocale::Russia)),
        QStringLiteral("Записей: 4 · средний результат 57,3 % · медиана 60,0 % · наименьший 9 % · "
                       "наибольший 100 % · среднее время 438,5 с (7:19)"));
}

TEST(ScoreHistogram, TenBinsOfTenPerCent)
{
    std::vector<ResultRow> entries;
    for (int score : {0, 9, 10, 19, 55, 89, 90, 99, 100, 250}) {
        entries.push_back(MakeEntry("", "", 0, 0, score, std::nullopt));
    }
    const Histogram bins = ScoreHistogram(Pointers(entries));
    EXPECT_EQ(bins, (Histogram{2, 2, 0, 0, 0, 1, 0, 0, 1, 4}));
    EXPECT_EQ(BinLabel(0), QStringLiteral("0–9"));
    EXPECT_EQ(BinLabel(9), QStringLiteral("90–100"));
}

} // namespace
