// The guide keeps up with the table: every column and every mark a row can
// show is explained, and the grade thresholds are those the figures use.
#include <gtest/gtest.h>

#include "core/classresults/columns.h"
#include "core/classresults/guide.h"
#include "core/classresults/questiontable.h"
#include "core/classresults/statistics.h"

namespace {

TEST(ResultsGuideText, ExplainsEveryColumnMarkAndThreshold)
{
    const QString guide = ResultsGuideText();
    for (Column column : ColumnsFor(true))
        EXPECT_TRUE(guide.contains(ColumnTitle(column))) << ColumnTitle(column).toStdString();
    ResultRow marked;
    marked.user = QStringLiteral("x");
    marked.marks = kSavedForAnotherUser | kChangedAfterDelivery | kRunRestarted | kSavedAgain |
                   kDateUnlikeSaveTime;
    marked.attempt = 1;
    marked.attempts = 2;
    for (const QString& mark : MarksText(marked).split(QStringLiteral("; "))) {
        // The claimed user's name stands in brackets after the mark.
        const QString general = mark.section(QStringLiteral(" ("), 0, 0);
        EXPECT_TRUE(guide.contains(general)) << general.toStdString();
    }
    for (DeliveryCheck check :
         {DeliveryCheck::Unchecked, DeliveryCheck::Copied, DeliveryCheck::NotTaken})
        EXPECT_TRUE(guide.contains(CheckText(check))) << CheckText(check).toStdString();
    // Each threshold is the lowest score of its grade.
    for (int percent : {86, 71, 51}) {
        EXPECT_EQ(GradeOf(percent), GradeOf(percent - 1) + 1) << percent;
        EXPECT_TRUE(guide.contains(QStringLiteral("от %1 %").arg(percent))) << percent;
    }
}

// The question view's words for a two-answer question's hidden third button
// (question 2 of test 13 has two answers) are explained as it shows them.
TEST(ResultsGuideText, ExplainsTheHiddenThirdAnswer)
{
    TestFigures figures;
    figures.testCode = 13;
    figures.questions.push_back({});
    figures.questions.back().number = 2;
    const std::vector<QuestionRow> rows = QuestionRows(figures);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows.front().optionCount, 2);
    const QString hidden = OptionWords(rows.front(), 3).section(QStringLiteral(". "), 1);
    EXPECT_FALSE(hidden.isEmpty());
    EXPECT_TRUE(ResultsGuideText().contains(QStringLiteral("«%1»").arg(hidden)))
        << hidden.toStdString();
}

} // namespace
