#pragma once
// The printed table: a title, the summary and the rows shown, as HTML for a
// text document that Qt prints or saves as PDF.
#include <QString>
#include <QStringList>

#include <vector>

#include "core/classresults/columns.h"
#include "core/classresults/statistics.h"

// A table of texts under a title and a summary; the first row is the header.
QString TableReportHtml(const QString& title, const QString& summaryText,
                        const std::vector<QStringList>& rows);

QString ResultsReportHtml(const QString& title, const QString& summaryText,
                          const std::vector<const ResultRow*>& rows,
                          const std::vector<Column>& columns);
