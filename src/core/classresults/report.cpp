/*
 * Writes the printed sheets as HTML strings. Table contents are first gathered as plain texts, by
 * the helpers here or by questiontable, and TableHtml turns them into markup, taking the first row
 * as the header. Cell escapes the texts at that last step, so the tables must hold unescaped text.
 * The sets of numeric columns hold positions counted from 0, so they have to follow any change in
 * a table's column order.
 */
#include "core/classresults/report.h"

#include "core/classresults/questiontable.h"

namespace {

// Line breaks put into a name by hand, and between the summary's tests,
// stay visible.
QString Escaped(const QString& text)
{
    // Escaping comes first; the other way round the inserted break tags would be escaped too and
    // show as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString Cell(const QString& tag, const QString& text, bool numeric)
{
    return numeric ? QStringLiteral("<%1 align=\"right\">%2</%1>").arg(tag, Escaped(text))
                   : QStringLiteral("<%1>%2</%1>").arg(tag, Escaped(text));
}

QString TableHtml(const std::vector<QStringList>& rows, const std::set<int>& numeric)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const QString tag = row == 0 ? QStringLiteral("th") : QStringLiteral("td");
        html += QStringLiteral("<tr>");
        // Row 0 is the header and keeps its default alignment, even over numeric columns.
        for (int column = 0; column < rows[row].size(); ++column)
            html += Cell(tag, rows[row][column], row > 0 && numeric.contains(column));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

QString HeadHtml(const QString& title, const SheetHead& head)
{
    return QStringLiteral("<h2>%1</h2><p>Класс: %2 · Тест: %3 · Напечатано: %4</p>")
        .arg(Escaped(title), Escaped(head.className), Escaped(head.test), Escaped(head.printed));
}

// Each test's figures and grades, a row per test.
std::vector<QStringList> TestsTable(const std::vector<TestSummary>& tests, const QLocale& locale)
{
    // Ten columns, the test's name and then nine numbers; ClassSheetHtml right-aligns positions 1
    // to 9 to match. grades[0] to grades[3] stand under «5» down to «2».
    std::vector<QStringList> table = {
        {QStringLiteral("Тест"), QStringLiteral("Записей"), QStringLiteral("Средний, %"),
         QStringLiteral("Медиана, %"), QStringLiteral("Наименьший, %"),
         QStringLiteral("Наибольший, %"), QStringLiteral("«5»"), QStringLiteral("«4»"),
         QStringLiteral("«3»"), QStringLiteral("«2»")}};
    for (const TestSummary& test : tests) {
        const Summary& s = test.summary;
        table.push_back({test.test, QString::number(s.count),
                         locale.toString(s.meanPercent, 'f', 1),
                         locale.toString(s.medianPercent, 'f', 1), QString::number(s.minPercent),
                         QString::number(s.maxPercent), QString::number(test.grades[0]),
                         QString::number(test.grades[1]), QString::number(test.grades[2]),
                         QString::number(test.grades[3])});
    }
    return table;
}

std::set<int> NumericColumns(const std::vector<Column>& columns)
{
    std::set<int> numeric;
    // Positions are collected, not column values, since the columns passed in can differ: Date,
    // Age, Score gives 1 and 2. This works because RowsTable gives each column one cell, unlike
    // the CSV, where Time takes two.
    for (int k = 0; k < int(columns.size()); ++k) {
        const Column column = columns[std::size_t(k)];
        if (column == Column::Age || column == Column::Time || column == Column::Score)
            numeric.insert(k);
    }
    return numeric;
}

std::vector<QStringList> RowsTable(const std::vector<const ResultRow*>& rows,
                                   const std::vector<Column>& columns)
{
    std::vector<QStringList> table(1);
    for (Column column : columns)
        table.front() << ColumnTitle(column);
    for (const ResultRow* entry : rows) {
        QStringList& cells = table.emplace_back();
        for (Column column : columns)
            cells << CellText(*entry, column);
    }
    return table;
}

QString PupilSheet(const SheetHead& head, const PupilRun& pupil)
{
    // `entry` must not be null; only `run` may be.
    const ResultRow& entry = *pupil.entry;
    // The run's own test code goes before the entry's. Its name replaces the head's test in a
    // copy, as one head serves all the sheets while pupils' tests may differ.
    const int test = pupil.run != nullptr ? pupil.run->testCode : entry.testCode;
    SheetHead own = head;
    own.test = ShownTestName(test);
    QString html = HeadHtml(entry.name, own);
    // A pupils' copy's run no file has scored has neither score nor grade.
    const QString score =
        entry.unscored ? CellText(entry, Column::Score) : QStringLiteral("%1 %").arg(entry.percent);
    const QString grade = entry.unscored ? QStringLiteral("—") : QString::number(GradeOf(entry));
    html += QStringLiteral("<p>Дата в записи: %1 · Результат: %2 · Оценка: %3 · Время: %4</p>")
                .arg(Escaped(CellText(entry, Column::Date)), score, grade,
                     Escaped(TimeText(entry.seconds)));
    // Without a run the sheet ends after the result line; past this point `run` is dereferenced.
    if (pupil.run == nullptr) {
        return html + QStringLiteral("<p>Записи хода теста нет: ответы по вопросам не "
                                     "известны.</p>");
    }
    html += QStringLiteral("<p>%1</p>").arg(Escaped(RunSummary(*pupil.run)));
    // 0 and 5 are the question's number and the seconds among RunTableTexts' six columns.
    return html + TableHtml(RunTableTexts(*pupil.run), {0, 5});
}

} // namespace

QString TableReportHtml(const QString& title, const QString& summaryText,
                        const std::vector<QStringList>& rows, const std::set<int>& numeric)
{
    return QStringLiteral("<html><body><h2>%1</h2><p>%2</p>%3</body></html>")
        .arg(title.toHtmlEscaped(), Escaped(summaryText), TableHtml(rows, numeric));
}

QString ClassSheetHtml(const SheetHead& head, const QString& summaryText,
                       const std::vector<TestSummary>& tests, bool withChart,
                       const std::vector<const ResultRow*>& rows,
                       const std::vector<Column>& columns, const QLocale& locale)
{
    QString html = QStringLiteral("<html><body>") +
                   HeadHtml(QStringLiteral("Результаты класса %1").arg(head.className), head) +
                   QStringLiteral("<p>%1</p>").arg(Escaped(summaryText));
    if (!tests.empty())
        html += TableHtml(TestsTable(tests, locale), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The HTML only names the picture, so the document it is loaded into needs an image under
    // kChartImage.
    if (withChart)
        html +=
            QStringLiteral("<p><img src=\"%1\" width=\"560\"></p>").arg(QLatin1String(kChartImage));
    html +=
        QStringLiteral("<p></p>") + TableHtml(RowsTable(rows, columns), NumericColumns(columns));
    return html + QStringLiteral("</body></html>");
}

QString PupilSheetsHtml(const SheetHead& head, const std::vector<PupilRun>& pupils)
{
    QString html = QStringLiteral("<html><body>");
    for (std::size_t k = 0; k < pupils.size(); ++k) {
        // Only sheets after the first ask for a page break, so that no empty page is called for
        // ahead of the first. With no pupils the body stays empty.
        html += k == 0 ? QStringLiteral("<div>")
                       : QStringLiteral("<div style=\"page-break-before: always\">");
        html += PupilSheet(head, pupils[k]) + QStringLiteral("</div>");
    }
    return html + QStringLiteral("</body></html>");
}
