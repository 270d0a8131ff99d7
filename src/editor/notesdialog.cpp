/*
 * Shows a summary above the list of conversion notes, each turned into a line by NoteLine.
 */
#include "editor/notesdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

NotesDialog::NotesDialog(const QString& title, const QString& summary,
                         const std::vector<ConversionNote>& notes, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* label = new QLabel(summary, this);
    label->setWordWrap(true);
    list_ = new QListWidget(this);
    list_->setAccessibleName(QStringLiteral("Что пропущено или потеряно"));
    for (const ConversionNote& note : notes)
        list_->addItem(NoteLine(note));
    // An empty list would leave a screen reader nothing to read, so it gets one line saying
    // nothing was skipped.
    if (notes.empty())
        list_->addItem(QStringLiteral("Ничего не пропущено."));
    list_->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box emits rejected; here that ends the dialog as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(640, 360);
}
