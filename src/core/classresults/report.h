#pragma once
// The printed sheets, as HTML for a text document that Qt prints or saves as
// PDF: the class sheet (a title, the summary with the grades and the chart,
// the rows shown), the question table, and a sheet per pupil's run.
#include <QLocale>
#include <QString>
#include <QStringList>

#include <set>
#include <vector>

#include "core/classresults/columns.h"
#include "core/classresults/statistics.h"
#include "core/runrecord/runrecord.h"

// A table of texts under a title and a summary; the first row is the
// header; cells of the `numeric` columns are right-aligned.
QString TableReportHtml(const QString& title, const QString& summaryText,
                        const std::vector<QStringList>& rows, const std::set<int>& numeric = {});

// What heads every printed sheet.
struct SheetHead {
    QString className; // the class folder's name, or the title the teacher gave it
    QString test; // the test shown, or «все тесты»
    QString printed; // when it was printed, as the locale writes it
};

// The name of the chart's image in the document, which the printing adds.
inline constexpr const char* kChartImage = "zachet-chart.png";

// The class sheet: the class, the test and the date printed; the summary,
// each test's figures and grades in a table; the chart (the image
// kChartImage) where `withChart`; then the rows. Numbers right-aligned.
QString ClassSheetHtml(const SheetHead& head, const QString& summaryText,
                       const std::vector<TestSummary>& tests, bool withChart,
                       const std::vector<const ResultRow*>& rows,
                       const std::vector<Column>& columns, const QLocale& locale);

// One pupil's entry and its run record (nullptr without one).
struct PupilRun {
    const ResultRow* entry = nullptr;
    const RunRecord* run = nullptr;
};

// A sheet per pupil's run, each on a page of its own: the name, the test,
// the date typed, the score and grade, then the run question by question,
// the right answer beside the pupil's.
QString PupilSheetsHtml(const SheetHead& head, const std::vector<PupilRun>& pupils);
