/*
 * Checks the figures worked out from result rows: mean, median, extremes, grades, one summary line
 * per test and the histogram of scores. The rows are built in memory and handed on as pointers, so
 * a selection of rows can be summed up in the same way as the whole set. The expected values are
 * worked out by hand from small sets that sit on the edges of grades and bins. The text
 * comparisons fix the exact Russian wording and the locale's number format as well as the figures.
 */
#include <gtest/gtest.h>

#include "core/classresults/columns.h"
#include "core/classresults/statistics.h"
#include "resultsfixture.h"

namespace {

TEST(Summarize, MeanMedianExtremesAndMeanTime)
{
    const std::vector<ResultRow> entries = SmallFixture(); // scores 80 100 9 40
    // The mean is 229 / 4 = 57.25. With an even count no single score is in the middle, so the
    // median is the mean of the middle two in sorted order 9 40 80 100.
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
    // Sorted, the rest is 9 80 100. The middle element as stored is 100, so a median taken without
    // sorting would fail here.
    entries.pop_back(); // 80 100 9
    EXPECT_DOUBLE_EQ(Summarize(Pointers(entries)).medianPercent, 80.0);
}

TEST(Summarize, NothingShown)
{
    const Summary summary = Summarize({});
    EXPECT_EQ(summary.count, 0);
    // No rows give no lines at all, not one line of zeros, so a caller must not count on a first
    // element.
    EXPECT_TRUE(SummarizeByTest({}).empty());
}

TEST(GradeOf, EachThresholdIsReachedAtOrAbove)
{
    // 86, 71 and 51 are the lowest scores of the grades 5, 4 and 3; one per cent less gives the
    // grade below. A score of 0 still gets 2, and one above 100, here 250, still gets 5.
    const std::vector<std::pair<int, int>> cases = {{100, 5}, {86, 5}, {85, 4}, {71, 4}, {70, 3},
                                                    {51, 3},  {50, 2}, {0, 2},  {250, 5}};
    for (const auto& [percent, grade] : cases)
        EXPECT_EQ(GradeOf(percent), grade) << percent;
}

// Three tests given in one lesson, their entries interleaved as they were
// handed in; each test's figures below are worked out by hand.
std::vector<ResultRow> ThreeTests()
{
    const std::vector<std::pair<int, int>> codesAndScores = {
        {23, 86}, {13, 40}, {31, 51}, {23, 85}, {13, 100}, {23, 71}, {31, 50}, {13, 65}, {23, 70},
    };
    std::vector<ResultRow> entries;
    for (const auto& [code, score] : codesAndScores) {
        // The reference points into the vector and may dangle after the next emplace_back, so it
        // is used only within its own pass.
        ResultRow& entry = entries.emplace_back(MakeEntry("", "", 10, 60, score, std::nullopt));
        entry.testCode = code;
    }
    return entries;
}

TEST(SummarizeByTest, OneLinePerTestNeverAveragedTogether)
{
    const std::vector<ResultRow> entries = ThreeTests();
    const std::vector<TestSummary> tests = SummarizeByTest(Pointers(entries));
    QStringList lines;
    for (const TestSummary& test : tests)
        lines << SummaryText(test, QLocale(QLocale::Russian, QLocale::Russia));
    // Test 23 is handed in first but its line comes second: the order of the lines does not follow
    // the input.
    EXPECT_EQ(lines, (QStringList{
                         // 40 65 100: mean 205/3.
                         "excel, итоговый тест: записей 3 · средний 68,3 % · медиана 65 % · "
                         "наименьший 40 % · наибольший 100 % · оценки 5: 1, 4: 0, 3: 1, 2: 1",
                         // 70 71 85 86: each side of the 5 and 4 thresholds.
                         "paint, итоговый тест: записей 4 · средний 78 % · медиана 78 % · "
                         "наименьший 70 % · наибольший 86 % · оценки 5: 1, 4: 2, 3: 1, 2: 0",
                         // 50 51: each side of the 3 threshold.
                         "word, предтест: записей 2 · средний 50,5 % · медиана 50,5 % · "
                         "наименьший 50 % · наибольший 51 % · оценки 5: 0, 4: 0, 3: 1, 2: 1",
                     }));
}

// Teachers' tests share the code 0: each is apart by its title, or by its
// id while its record is unknown, and only the filter's test is shown.
TEST(SummarizeByTest, TeachersTestsApartByTitle)
{
    struct Row {
        int code;
        const char* id;
        const char* title;
        int score;
    };
    // The two rows titled Дроби merge into one line, the row with an id but no title is named by
    // that id, and the row with neither counts as having no test given. The row with code 13
    // stands first here, yet its line comes last.
    const std::vector<Row> rows = {{13, "", "", 40},
                                   {0, "drobi", "Дроби", 90},
                                   {0, "drobi", "Дроби", 70},
                                   {0, "uravn", "", 60},
                                   {0, "", "", 30}};
    std::vector<ResultRow> entries;
    for (const Row& row : rows) {
        ResultRow& entry = entries.emplace_back(MakeEntry("", "", 10, 60, row.score, std::nullopt));
        entry.testCode = row.code;
        entry.teacherTest = QString::fromUtf8(row.id);
        entry.testTitle = QString::fromUtf8(row.title);
    }
    QStringList lines;
    for (const TestSummary& test : SummarizeByTest(Pointers(entries)))
        lines << QStringLiteral("%1: %2").arg(test.test).arg(test.summary.count);
    EXPECT_EQ(lines, (QStringList{"Дроби: 2", "тест не указан: 1", "тест учителя uravn: 1",
                                  "excel, итоговый тест: 1"}));
    EntryFilter filter;
    // Two other rows share the code 0 with the two wanted ones, so filtering by code alone would
    // let too many through.
    filter.test = QStringLiteral("Дроби");
    std::vector<int> shown;
    for (const ResultRow& entry : entries) {
        if (filter.Accepts(entry))
            shown.push_back(entry.percent);
    }
    EXPECT_EQ(shown, (std::vector<int>{90, 70}));
}

TEST(SummaryText, InTheLocalesNumbersAndNamingTheTest)
{
    const std::vector<ResultRow> entries = SmallFixture(); // scores 80 100 9 40, no test known
    const std::vector<TestSummary> tests = SummarizeByTest(Pointers(entries));
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(tests.size(), 1u);
    // 57.25 is written with one decimal as 57.3, and the whole number 60 with none. 100 gives the
    // one 5, 80 the one 4, and 9 and 40 the two 2s.
    EXPECT_EQ(SummaryText(tests.front(), QLocale::c()),
              QStringLiteral("тест не указан: записей 4 · средний 57.3 % · медиана 60 % · "
                             "наименьший 9 % · наибольший 100 % · оценки 5: 1, 4: 1, 3: 0, 2: 2"));
}

TEST(EntriesOfTest, KeepsOnlyThatTestsEntriesInTheirOrder)
{
    const std::vector<ResultRow> entries = ThreeTests();
    std::vector<int> scores;
    for (const ResultRow* entry : EntriesOfTest(Pointers(entries), 13))
        scores.push_back(entry->percent);
    EXPECT_EQ(scores, (std::vector<int>{40, 100, 65}));
    EXPECT_TRUE(EntriesOfTest(Pointers(entries), 11).empty());
}

TEST(ScoreHistogram, TenBinsOfTenPerCent)
{
    std::vector<ResultRow> entries;
    for (int score : {0, 9, 10, 19, 55, 89, 90, 99, 100, 250}) {
        entries.push_back(MakeEntry("", "", 0, 0, score, std::nullopt));
    }
    const Histogram bins = ScoreHistogram(Pointers(entries));
    // A score falls into the bin of its tens: 19 into bin 1, 89 into bin 8. The last bin also
    // takes 100 and whatever lies above, so 90, 99, 100 and 250 make its count 4 and a score of
    // 250 does not run past the tenth bin.
    EXPECT_EQ(bins, (Histogram{2, 2, 0, 0, 0, 1, 0, 0, 1, 4}));
    EXPECT_EQ(BinLabel(0), QStringLiteral("0–9"));
    EXPECT_EQ(BinLabel(9), QStringLiteral("90–100"));
}

} // namespace
