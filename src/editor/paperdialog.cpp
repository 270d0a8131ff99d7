/*
 * Asks for the number of variants and for key sheets, then writes a PDF or prints. Both ways take
 * their pages from Variants() and WithKeys(), which read the controls at that moment, so nothing
 * chosen is stored elsewhere. The dialog closes after a written PDF or a print, and stays open
 * when the teacher cancels the file or printer choice or the PDF fails.
 */
#include "editor/paperdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/privatefile.h"

namespace {

constexpr int kMostVariants = 50;

// "<title> — варианты.pdf" in the documents folder, the title without the
// characters a file name cannot hold.
QString SuggestedPdf(const QString& title)
{
    // Each unfit character becomes an underscore: "Дроби 1/2" gives "Дроби 1_2 — варианты.pdf".
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString name = QString(title).replace(unfit, QStringLiteral("_")).trimmed();
    // A leading dot would make the file hidden on Unix.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("Тест");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // A hundred Cyrillic letters take 200 bytes in UTF-8 and the ending 25 more, which stays
    // within the 255 bytes common file systems allow a name.
    return QDir(folder).filePath(name.left(100) + QStringLiteral(" — варианты.pdf"));
}

} // namespace

// The test is copied, so later edits in the caller don't reach the pages. The count and key
// controls are made in the initializer list because BuildChoices only places them in the form.
PaperDialog::PaperDialog(const Test& test, PaperPictures pictures, QWidget* parent)
    : QDialog(parent), test_(test), pictures_(std::move(pictures)),
      firstSeed_(QRandomGenerator::global()->generate64()), count_(new QSpinBox(this)),
      keys_(new QCheckBox(QStringLiteral("Листы с &ключом (верные ответы каждого варианта)"), this))
{
    setWindowTitle(QStringLiteral("Печать вариантов"));
    count_->setRange(1, kMostVariants);
    count_->setValue(2);
    count_->setAccessibleName(QStringLiteral("Число вариантов"));
    keys_->setAccessibleName(QStringLiteral("Листы с ключом"));
    // A test without its key starts with the box cleared and locked.
    keys_->setChecked(!test_.withoutKey);
    keys_->setEnabled(!test_.withoutKey);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(BuildChoices());
    layout->addWidget(BuildButtons());
}

QFormLayout* PaperDialog::BuildChoices()
{
    auto* form = new QFormLayout;
    auto* countLabel = new QLabel(QStringLiteral("&Число вариантов:"), this);
    countLabel->setBuddy(count_);
    form->addRow(countLabel, count_);
    form->addRow(keys_);
    if (test_.withoutKey) {
        auto* note = new QLabel(
            QStringLiteral("Это копия для учеников: ключа в ней нет, листов с ключом не будет."),
            this);
        note->setWordWrap(true);
        form->addRow(note);
    }
    return form;
}

QDialogButtonBox* PaperDialog::BuildButtons()
{
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* print =
        buttons->addButton(QStringLiteral("&Печать…"), QDialogButtonBox::ActionRole);
    QPushButton* pdf =
        buttons->addButton(QStringLiteral("Сохранить в P&DF…"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(QStringLiteral("Закрыть"));
    print->setAccessibleName(QStringLiteral("Печать"));
    pdf->setAccessibleName(QStringLiteral("Сохранить в PDF"));
    close->setAccessibleName(QStringLiteral("Закрыть"));
    print->setDefault(true);
    // Action roles: the box closes nothing by itself, the dialog closes once
    // the file is written or the pages are sent.
    connect(print, &QPushButton::clicked, this, &PaperDialog::AskPrinter);
    connect(pdf, &QPushButton::clicked, this, &PaperDialog::AskPdf);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    return buttons;
}

QString PaperDialog::savePdf(const QString& fileName) const
{
    return SavePrivateFile(fileName, PaperPdf(test_, Variants(), WithKeys(), pictures_));
}

void PaperDialog::print(QPrinter& printer) const
{
    PrintPaper(test_, Variants(), WithKeys(), pictures_, printer);
}

// Variants are made anew at each call, not stored; the seed kept since the constructor is what
// makes a print and a PDF with the same count agree.
std::vector<PaperVariant> PaperDialog::Variants() const
{
    return MakePaperVariants(test_, count_->value(), firstSeed_);
}

// The test is asked again, so a box ticked from code still can't bring key sheets into a copy that
// has no key.
bool PaperDialog::WithKeys() const { return keys_->isChecked() && !test_.withoutKey; }

void PaperDialog::AskPdf()
{
    QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить варианты в PDF"), SuggestedPdf(test_.title),
        QStringLiteral("Документ PDF (*.pdf)"));
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    SavePdfOrSay(fileName);
}

void PaperDialog::AskPrinter()
{
    QPrinter printer(QPrinter::HighResolution);
    // The document name is what the print queue shows.
    printer.setDocName(test_.title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать вариантов"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Printing into a file goes the way of the PDF button: whole, and private.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return SavePdfOrSay(printer.outputFileName());
    print(printer);
    accept();
}

// Shared by the PDF button and by printing into a PDF file. A failure is shown with its reason and
// leaves the dialog open with the same choices and seed, so another place can be tried.
void PaperDialog::SavePdfOrSay(const QString& fileName)
{
    const QString error = savePdf(fileName);
    if (!error.isEmpty()) {
        // Both values go into one arg() call: with two chained calls, a "%2" inside the file name
        // would be replaced by the error text.
        QMessageBox::warning(this, QStringLiteral("PDF не сохранён"),
                             QStringLiteral("Не удалось сохранить «%1»: %2")
                                 .arg(QDir::toNativeSeparators(fileName), error));
        return;
    }
    accept();
}
