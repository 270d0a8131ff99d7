// The printed sheets' HTML: every text escaped, so a name is printed as
// typed; numbers right-aligned; the class sheet's head, figures and chart;
// a pupil's sheet with the right answers beside theirs, a page each.
#include <gtest/gtest.h>

#include "core/bank/questionbank.h"
#include "core/classresults/report.h"
#include "resultsfixture.h"

namespace {

const SheetHead kHead{QStringLiteral("7а"), QStringLiteral("все тесты"),
                      QStringLiteral("19.12.2026 10:05")};

} // namespace

TEST(ClassSheetHtml, HeadFiguresChartAndOneRowPerShownEntry)
{
    const std::vector<ResultRow> entries = SmallFixture();
    const std::vector<const ResultRow*> shown = {&entries[0], &entries[2]};
    const QLocale russian(QLocale::Russian);
    const QString html = ClassSheetHtml(kHead, QStringLiteral("Записей: 2"), SummarizeByTest(shown),
                                        true, shown, ColumnsFor(false), russian);
    const std::string text = html.toStdString();
    EXPECT_TRUE(html.startsWith(
        QStringLiteral("<html><body><h2>Результаты класса 7а</h2><p>Класс: 7а · Тест: все тесты · "
                       "Напечатано: 19.12.2026 10:05</p><p>Записей: 2</p>")))
        << text;
    // 80 and 9: a mean of 44,5, grades 4 and 2.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<tr><td>тест не указан</td><td align=\"right\">2</td><td align=\"right\">44,5</td>"
        "<td align=\"right\">44,5</td><td align=\"right\">9</td><td align=\"right\">80</td>"
        "<td align=\"right\">0</td><td align=\"right\">1</td><td align=\"right\">0</td>"
        "<td align=\"right\">1</td></tr>")))
        << text;
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"zachet-chart.png\"")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<tr><th>Дата</th><th>Имя</th><th>Возраст</th><th>Время, с (мин:с)</th>"
        "<th>Результат, %</th></tr>"
        "<tr><td>10.01.2007</td><td>Иван</td><td align=\"right\">9</td>"
        "<td align=\"right\">95 (1:35)</td><td align=\"right\">80</td></tr>"
        "<tr><td>15.01.2006</td><td>Алексей</td><td align=\"right\">10</td>"
        "<td align=\"right\">59 (0:59)</td><td align=\"right\">9</td></tr></table>")))
        << text;
    EXPECT_FALSE(ClassSheetHtml(kHead, {}, {}, false, shown, ColumnsFor(false), russian)
                     .contains(QStringLiteral("<img")));
}

// A name, a class title or a summary holding <, & or > is text, never
// markup; a line break typed into a name stays visible.
TEST(ClassSheetHtml, EscapesEveryText)
{
    std::vector<ResultRow> entries = {SmallFixture()[0]};
    entries[0].name = QStringLiteral("<b>Ваня</b> & Ко\nвторой");
    SheetHead head = kHead;
    head.className = QStringLiteral("<класс> & Ко");
    const QString html = ClassSheetHtml(head, QStringLiteral("a < b > c & d"), {}, false,
                                        Pointers(entries), ColumnsFor(false), QLocale::c());
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>Результаты класса &lt;класс&gt; &amp; Ко</h2>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<p>a &lt; b &gt; c &amp; d</p>")))
        << html.toStdString();
    EXPECT_TRUE(
        html.contains(QStringLiteral("<td>&lt;b&gt;Ваня&lt;/b&gt; &amp; Ко<br>второй</td>")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
}

// Two pupils, one of them with the record of a run of test 13 (question 1
// answered 1, wrong: its right answer is 3), one without.
TEST(PupilSheetsHtml, ThePupilsAnswersBesideTheRightOnesAPageEach)
{
    const std::vector<ResultRow> entries = SmallFixture();
    test t;
    LoadTest(t, 13);
    RunRecord run;
    run.testCode = 13;
    run.starts = {0};
    run.saves = 1;
    run.answers.push_back(
        {1, TextHash(t.questions[1].text), 1, TextHash(t.questions[1].answer1), false, 7});
    const QString html = PupilSheetsHtml(kHead, {{&entries[0], &run}, {&entries[2], nullptr}});
    const std::string text = html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<h2>Иван</h2><p>Класс: 7а · Тест: excel, итоговый тест · Напечатано: 19.12.2026 "
        "10:05</p><p>Дата в записи: 10.01.2007 · Результат: 80 % · Оценка: 4 · Время: 95 "
        "(1:35)</p>")))
        << text;
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<tr><td align=\"right\">1</td><td>Что можно ввести в &quot;строку формул&quot;:</td>"
        "<td>1. Цифры</td><td>3. Всё</td><td>нет</td><td align=\"right\">7</td></tr>")))
        << text;
    EXPECT_EQ(html.count(QStringLiteral("page-break-before: always")), 1) << text;
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<h2>Алексей</h2><p>Класс: 7а · Тест: тест не указан · Напечатано: 19.12.2026 10:05</p>"
        "<p>Дата в записи: 15.01.2006 · Результат: 9 % · Оценка: 2 · Время: 59 (0:59)</p>"
        "<p>Записи хода теста нет: ответы по вопросам не известны.</p>")))
        << text;
}

// A pupils' copy's run is printed with the score its teacher's file gave
// and that test's grade, or as not scored, never as 0 % and a 2.
TEST(PupilSheetsHtml, ACopysRunShowsItsOwnGradeOrNoneAtAll)
{
    ResultRow copy = SmallFixture()[0];
    copy.unscored = true;
    EXPECT_TRUE(PupilSheetsHtml(kHead, {{&copy, nullptr}})
                    .contains(QStringLiteral("Результат: не оценено · Оценка: — · Время")));
    copy.unscored = false;
    copy.percent = 75;
    copy.grade = 5;
    EXPECT_TRUE(PupilSheetsHtml(kHead, {{&copy, nullptr}})
                    .contains(QStringLiteral("Результат: 75 % · Оценка: 5 · Время")));
}
