#include "core/classresults/report.h"

namespace {

// Line breaks put into a name by hand, and between the summary's tests,
// stay visible.
QString Escaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString Cell(const QString& tag, const QString& text)
{
    return QStringLiteral("<%1>%2</%1>").arg(tag, Escaped(text));
}

} // namespace

QString TableReportHtml(const QString& title, const QString& summaryText,
                        const std::vector<QStringList>& rows)
{
    QString html = QStringLiteral("<html><body><h2>%1</h2><p>%2</p>"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">")
                       .arg(title.toHtmlEscaped(), Escaped(summaryText));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const QString tag = row == 0 ? QStringLiteral("th") : QStringLiteral("td");
        html += QStringLiteral("<tr>");
        for (const QString& text : rows[row])
            html += Cell(tag, text);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}

QString ResultsReportHtml(const QString& title, const QString& summaryText,
                          const std::vector<const ResultRow*>& rows,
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
    return TableReportHtml(title, summaryText, table);
}
