/*
 * Turns tables of texts, or a class's result rows, into the bytes of a CSV file. ResultsCsv
 * gathers a header and one list of cells per result and hands them to CsvTable, which joins them
 * row by row, with CsvCell escaping each cell. The same CsvStyle has to go through the whole path,
 * since both the decimal mark and the quoting depend on it.
 */
#include "core/classresults/csvexport.h"

#include <QStringList>

namespace {

const char kBom[] = "\xEF\xBB\xBF";
const QString kRowEnd = QStringLiteral("\r\n");

QString Minutes(qint64 seconds, const CsvStyle& style)
{
    // QString::number writes a dot whatever the locale, so the replacement below can find it: 90 s
    // gives 1.50, then 1,50 with a comma mark.
    QString text = QString::number(double(seconds) / 60.0, 'f', 2);
    text.replace(QLatin1Char('.'), style.decimalMark);
    return text;
}

QStringList HeaderCells(Column column)
{
    // Time takes two cells, so this and Cells must split it alike, or the header slips against the
    // data.
    if (column == Column::Time)
        return {QStringLiteral("Время, с"), QStringLiteral("Время, мин")};
    return {ColumnTitle(column)};
}

QStringList Cells(const ResultRow& entry, Column column, const CsvStyle& style)
{
    if (column == Column::Time)
        return {QString::number(entry.seconds), Minutes(entry.seconds, style)};
    return {CellText(entry, column)};
}

QString Row(const QStringList& cells, const CsvStyle& style)
{
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString& cell : cells)
        quoted << CsvCell(cell, style);
    return quoted.join(style.separator) + kRowEnd;
}

} // namespace

CsvStyle CsvStyleFor(const QLocale& locale)
{
    if (locale.decimalPoint() == QStringLiteral(","))
        return {QLatin1Char(';'), QLatin1Char(',')};
    return {QLatin1Char(','), QLatin1Char('.')};
}

QString CsvCell(const QString& text, const CsvStyle& style)
{
    QString cell = text;
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // Done before quoting, so that the apostrophe lands inside the quotes: =a;b becomes "'=a;b"
    // where the separator is a semicolon.
    if (!cell.isEmpty() && formulaStarts.contains(cell.front()))
        cell.prepend(QLatin1Char('\''));
    const bool needsQuotes = cell.contains(style.separator) || cell.contains(QLatin1Char('"')) ||
                             cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return cell;
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QByteArray CsvTable(const std::vector<QStringList>& rows, const CsvStyle& style)
{
    QString text;
    for (const QStringList& cells : rows)
        text += Row(cells, style);
    return QByteArray(kBom) + text.toUtf8();
}

QByteArray ResultsCsv(const std::vector<const ResultRow*>& rows, const std::vector<Column>& columns,
                      const CsvStyle& style)
{
    std::vector<QStringList> table(1);
    for (Column column : columns)
        table.front() << HeaderCells(column);
    for (const ResultRow* entry : rows) {
        QStringList& cells = table.emplace_back();
        for (Column column : columns)
            cells << Cells(*entry, column, style);
    }
    return CsvTable(table, style);
}
