#pragma once
// «Печать вариантов…»: how many variants, with or without their key
// sheets, then on a printer or into a PDF file the teacher chooses, which
// is written whole and, when new, readable by its owner alone (it holds the
// key). The variants are drawn once for the dialog, so a print and a PDF
// made from one dialog hold the same variants.
#include <QDialog>
#include <QString>

#include <cstdint>

#include "editor/papervariants.h"
#include "testfile/test.h"

class QCheckBox;
class QDialogButtonBox;
class QFormLayout;
class QPrinter;
class QSpinBox;

class PaperDialog : public QDialog {
    Q_OBJECT

public:
    // `pictures`: the test's pictures decoded, by name.
    PaperDialog(const Test& test, PaperPictures pictures, QWidget* parent = nullptr);

    // What the buttons do once their own dialog has given a file or a
    // printer. savePdf returns the reason in Russian, empty when written.
    QString savePdf(const QString& fileName) const;
    void print(QPrinter& printer) const;

private:
    QFormLayout* BuildChoices();
    QDialogButtonBox* BuildButtons();
    std::vector<PaperVariant> Variants() const;
    bool WithKeys() const;
    void AskPdf();
    void AskPrinter();
    void SavePdfOrSay(const QString& fileName);

    Test test_;
    PaperPictures pictures_;
    std::uint64_t firstSeed_;
    QSpinBox* count_;
    QCheckBox* keys_;
};
