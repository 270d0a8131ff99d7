/*
 * Asks where an export goes, writes it there and reports a failure to the user, for CSV, PDF and
 * paper. The two Ask functions share AskFile, while SavePdf and PrintReport share Print, which
 * lays a sheet's HTML out in a text document. The start folder is kept in QSettings, so a folder
 * chosen for one kind of export is where the others start too, in later runs as well.
 */
#include "results/exporter.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

#include "core/classresults/report.h"
#include "core/privatefile.h"
#include "reading/resultsource.h"
#include "results/scorechart.h"

namespace {

const QString kExportFolderKey = QStringLiteral("exportFolder");

QString AskFile(QWidget* parent, const QString& title, const QString& fileName,
                const QString& filter)
{
    const QString chosen = QFileDialog::getSaveFileName(
        parent, title, QDir(ExportFolder()).filePath(fileName), filter);
    // A cancelled dialog returns an empty string, which must not replace the folder remembered.
    if (!chosen.isEmpty())
        RememberExportFolder(chosen);
    return chosen;
}

// On paper the chart is black on white, whatever the screen's colours.
QImage ChartImage(const Histogram& bins)
{
    QImage image(1600, 700, QImage::Format_RGB32);
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(QPalette::Highlight, QColor(60, 60, 60));
    QPainter painter(&image);
    QFont font = painter.font();
    // A size in pixels keeps the lettering in proportion to the image whatever the screen's
    // resolution: 28 pixels are 4% of its height of 700.
    font.setPixelSize(28);
    painter.setFont(font);
    PaintScoreChart(painter, QRectF(image.rect()), bins, palette);
    return image;
}

void Print(const PrintedSheet& sheet, QPrinter& printer)
{
    printer.setDocName(sheet.title);
    QTextDocument document;
    document.setMetaInformation(QTextDocument::DocumentTitle, sheet.title);
    // The image is added before setHtml, so that it is there under the name kChartImage when the
    // HTML is laid out.
    if (sheet.chart) {
        document.addResource(QTextDocument::ImageResource, QUrl(QLatin1String(kChartImage)),
                             ChartImage(*sheet.chart));
    }
    document.setHtml(sheet.html);
    document.print(&printer);
}

} // namespace

QString ExportFolder()
{
    const QString last = QSettings().value(kExportFolderKey).toString();
    // A folder deleted or unmounted since it was stored fails isDir, and the choice falls through
    // to the documents folder, then home.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void RememberExportFolder(const QString& fileName)
{
    QSettings().setValue(kExportFolderKey, QFileInfo(fileName).absolutePath());
}

QString AskCsvFile(QWidget* parent, const QString& baseName)
{
    return AskFile(parent, QStringLiteral("Экспорт в CSV"), baseName + QStringLiteral(".csv"),
                   QStringLiteral("Таблица CSV (*.csv)"));
}

QString AskPdfFile(QWidget* parent, const QString& baseName)
{
    return AskFile(parent, QStringLiteral("Сохранить в PDF"), baseName + QStringLiteral(".pdf"),
                   QStringLiteral("Документ PDF (*.pdf)"));
}

bool SaveCsv(QWidget* parent, const QString& fileName, const QByteArray& bytes)
{
    // The answer is the error's text; an empty one means the file was written.
    const QString error = SavePrivateFile(fileName, bytes);
    if (!error.isEmpty()) {
        QMessageBox::warning(
            parent, QStringLiteral("Экспорт не удался"),
            QStringLiteral("Не удалось сохранить %1: %2").arg(QuotedPath(fileName), error));
        return false;
    }
    return true;
}

bool SavePdf(QWidget* parent, const QString& fileName, const PrintedSheet& sheet)
{
    // The printer writes into the file as it finds it: a new one is made
    // private first (where it cannot be, printing fails too and says so
    // below), one saved over keeps the teacher's permissions.
    if (!QFileInfo::exists(fileName)) {
        // NewOnly makes the open fail if the file has appeared since the check, so nothing is
        // truncated here. The temporary QFile closes at the end of the statement, before the
        // printer opens the path.
        QFile(fileName).open(QIODevice::WriteOnly | QIODevice::NewOnly,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // Set before Print, because the document is laid out for the page the printer has at that
    // moment.
    printer.setPageOrientation(sheet.orientation);
    Print(sheet, printer);
    if (QFileInfo(fileName).size() == 0) {
        QMessageBox::warning(
            parent, QStringLiteral("PDF не сохранён"),
            QStringLiteral("Не удалось записать файл %1").arg(QuotedPath(fileName)));
        return false;
    }
    return true;
}

void PrintReport(QWidget* parent, const PrintedSheet& sheet, const QString& baseName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(sheet.orientation);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printer.setOutputFileName(QDir(ExportFolder()).filePath(baseName + QStringLiteral(".pdf")));
    }
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read after the dialog, where the name can change. An empty name means the job goes to a
    // printer and leaves no folder to remember.
    if (!printer.outputFileName().isEmpty())
        RememberExportFolder(printer.outputFileName());
    Print(sheet, printer);
}
