#pragma once
// Saving what a window of the results program shows, for every window that
// exports: CSV, PDF and printing. The save dialogs and a print into a file
// start where the exports go and remember the folder a file went to;
// failures get a message box.
#include <QByteArray>
#include <QPageLayout>
#include <QString>

#include <optional>

#include "core/classresults/statistics.h"

class QWidget;

// The folder last saved into, else the user's documents folder, else home.
// Never the class folder's parent, which belongs to the administrator.
QString ExportFolder();

// Remembers the folder of `fileName` for the next dialog.
void RememberExportFolder(const QString& fileName);

// The save dialog for "<baseName>.csv" or "<baseName>.pdf" in the export
// folder; the file chosen, its folder remembered, or empty when cancelled.
QString AskCsvFile(QWidget* parent, const QString& baseName);
QString AskPdfFile(QWidget* parent, const QString& baseName);

// Writes `bytes` to `fileName` whole or not at all; a file already there
// keeps its permissions, so one the teacher made private stays so. True
// when the file was written.
bool SaveCsv(QWidget* parent, const QString& fileName, const QByteArray& bytes);

// A printed sheet: its HTML (see core/classresults/report.h), the title
// its PDF carries, its page's orientation and, where the HTML shows one,
// the chart drawn into the image kChartImage.
struct PrintedSheet {
    QString title;
    QString html;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::optional<Histogram> chart;
};

// `sheet` as a PDF file. True when the file was written.
bool SavePdf(QWidget* parent, const QString& fileName, const PrintedSheet& sheet);

// The print dialog, then `sheet` on the printer chosen. Without an
// installed printer the dialog can only print into a file, which then
// starts as "<baseName>.pdf" where the exports go.
void PrintReport(QWidget* parent, const PrintedSheet& sheet, const QString& baseName);
