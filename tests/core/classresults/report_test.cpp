// The printed report's HTML: every text escaped, so a name is printed as typed.
#include <gtest/gtest.h>

#include "core/classresults/report.h"
#include "resultsfixture.h"

TEST(ResultsReportHtml, TitleSummaryHeaderAndOneRowPerShownEntry)
{
    const std::vector<ResultRow> entries = SmallFixture();
    const QString html =
        ResultsReportHtml(QStringLiteral("Результаты"), QStringLiteral("Записей: 2"),
                          {&entries[0], &entries[2]}, ColumnsFor(false));
    EXPECT_EQ(html.toStdString(),
              "<html><body><h2>Результаты</h2><p>Записей: 2</p>"
              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>"
              "<th>Дата</th><th>Имя</th><th>Возраст</th>"
              "<th>Время, с (мин:с)</th><th>Результат, %</th></tr>"
              "<tr><td>10.01.2007</td><td>Иван</td><td>9</td><td>95 (1:35)</td><td>80</td></tr>"
              "<tr><td>15.01.2006</td><td>Алексей</td><td>10</td><td>59 (0:59)</td><td>9</td></tr>"
              "</table></body></html>");
}

// A name, a path in the title or a summary holding <, & or > is text, never
// markup; a line break typed into a name stays visible.
TEST(ResultsReportHtml, EscapesEveryText)
{
    std::vector<ResultRow> entries = {SmallFixture()[0]};
    entries[0].name = QStringLiteral("<b>Ваня</b> & Ко\nвторой");
    const QString html =
        ResultsReportHtml(QStringLiteral("C:\\<класс> & Ко"), QStringLiteral("a < b > c & d"),
                          Pointers(entries), ColumnsFor(false));
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>C:\\&lt;класс&gt; &amp; Ко</h2>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<p>a &lt; b &gt; c &amp; d</p>")))
        << html.toStdString();
    EXPECT_TRUE(
        html.contains(QStringLiteral("<td>&lt;b&gt;Ваня&lt;/b&gt; &amp; Ко<br>второй</td>")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
}
