#pragma once
// The table as CSV for a spreadsheet: UTF-8 with a byte order mark (so a
// double click opens it as UTF-8), CR LF rows, and the separator and decimal
// mark the locale's spreadsheet expects. Time is given in seconds and in
// minutes with two decimals.
#include <QByteArray>
#include <QChar>
#include <QLocale>
#include <QStringList>

#include <vector>

#include "core/classresults/columns.h"

struct CsvStyle {
    QChar separator = QLatin1Char(',');
    QChar decimalMark = QLatin1Char('.');
};

// ';' and ',' where the locale writes decimals with a comma (Russian),
// otherwise ',' and '.'.
CsvStyle CsvStyleFor(const QLocale& locale);

// A text that a spreadsheet would take for a formula (starting with = + - @,
// a tab or a carriage return) gets a leading apostrophe; a cell holding the
// separator, a quote or a line break is quoted.
QString CsvCell(const QString& text, const CsvStyle& style);

// Rows of cells (the header first) as a CSV file.
QByteArray CsvTable(const std::vector<QStringList>& rows, const CsvStyle& style);

QByteArray ResultsCsv(const std::vector<const ResultRow*>& rows, const std::vector<Column>& columns,
                      const CsvStyle& style);
