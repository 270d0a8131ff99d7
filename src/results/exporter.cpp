#include "results/exporter.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTextDocument>

#include "core/privatefile.h"
#include "reading/resultsource.h"

namespace {

const QString kExportFolderKey = QStringLiteral("exportFolder");

QString AskFile(QWidget* parent, const QString& title, const QString& fileName,
                const QString& filter)
{
    const QString chosen = QFileDialog::getSaveFileName(
        parent, title, QDir(ExportFolder()).filePath(fileName), filter);
    if (!chosen.isEmpty())
        RememberExportFolder(chosen);
    return chosen;
}

void Print(const QString& html, QPrinter& printer)
{
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}

} // namespace

QString ExportFolder()
{
    const QString last = QSettings().value(kExportFolderKey).toString();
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
    const QString error = SavePrivateFile(fileName, bytes);
    if (!error.isEmpty()) {
        QMessageBox::warning(
            parent, QStringLiteral("Экспорт не удался"),
            QStringLiteral("Не удалось сохранить %1: %2").arg(QuotedPath(fileName), error));
        return false;
    }
    return true;
}

bool SavePdf(QWidget* parent, const QString& fileName, const QString& html,
             QPageLayout::Orientation orientation)
{
    // The printer writes into the file as it finds it: a new one is made
    // private first (where it cannot be, printing fails too and says so
    // below), one saved over keeps the teacher's permissions.
    if (!QFileInfo::exists(fileName)) {
        QFile(fileName).open(QIODevice::WriteOnly | QIODevice::NewOnly,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageOrientation(orientation);
    Print(html, printer);
    if (QFileInfo(fileName).size() == 0) {
        QMessageBox::warning(
            parent, QStringLiteral("PDF не сохранён"),
            QStringLiteral("Не удалось записать файл %1").arg(QuotedPath(fileName)));
        return false;
    }
    return true;
}

void PrintReport(QWidget* parent, const QString& html, QPageLayout::Orientation orientation,
                 const QString& baseName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientation);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printer.setOutputFileName(QDir(ExportFolder()).filePath(baseName + QStringLiteral(".pdf")));
    }
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printer.outputFileName().isEmpty())
        RememberExportFolder(printer.outputFileName());
    Print(html, printer);
}
