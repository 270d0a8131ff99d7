/*
 * Builds a results table as one HTML string: heading, summary, a header row, then one row per
 * entry. The caller's column list drives both the header and the data rows, so the cells line up.
 * With no rows, the heading and column titles still come out.
 */
#include "results/report.h"

namespace {

QString Cell(const QString& tag, const QString& text)
{
    // Line breaks put into a name by hand stay visible.
    QString escaped = text.toHtmlEscaped();
    // Must follow the escaping, or the inserted break tag would be escaped too and shown as text.
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<%1>%2</%1>").arg(tag, escaped);
}

}  // namespace

QString ResultsReportHtml(const QString& title, const QString& summaryText,
                          const std::vector<const ResultEntry*>& rows,
                          const std::vector<Column>& columns) {
    QString html = QStringLiteral("<html><body><h2>%1</h2><p>%2</p>"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>")
                       .arg(title.toHtmlEscaped(), summaryText.toHtmlEscaped());
    for (Column column : columns) html += Cell(QStringLiteral("th"), ColumnTitle(column));
    html += QStringLiteral("</tr>");
    for (const ResultEntry* entry : rows) {
        html += QStringLiteral("<tr>");
        for (Column column : columns) html += Cell(QStringLiteral("td"), CellText(*entry, column));
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    return html;
}
