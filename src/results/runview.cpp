/*
 * Builds the dialog that shows one pupil's run. The texts made from the record pass through
 * TextTable into a read-only table, laid out under a title and a summary. Columns and window are
 * fitted once at the end of the constructor and again on each show event.
 */
#include "results/runview.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/classresults/columns.h"
#include "core/classresults/questiontable.h"
#include "results/keyboardorder.h"
#include "results/tablefit.h"

namespace {

// The first row of `texts` becomes the header, so `texts` must not be empty; row 1 lands in model
// row 0. The view does not own its model, so `parent` owns both.
QTableView* TextTable(const std::vector<QStringList>& texts, QWidget* parent)
{
    auto* model = new QStandardItemModel(int(texts.size()) - 1, int(texts.front().size()), parent);
    model->setHorizontalHeaderLabels(texts.front());
    for (std::size_t row = 1; row < texts.size(); ++row) {
        for (int column = 0; column < texts[row].size(); ++column) {
            auto* item = new QStandardItem(texts[row][column]);
            item->setEditable(false);
            model->setItem(int(row) - 1, column, item);
        }
    }
    auto* table = new QTableView(parent);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setWordWrap(true);
    LetTabLeave(table);
    return table;
}

} // namespace

RunView::RunView(const QString& pupil, const RecordedAttempt& run, QWidget* parent)
    : QDialog(parent)
{
    const RunRecord& record = run.record;
    setWindowTitle(QStringLiteral("Ход теста: %1").arg(pupil));
    auto* title = new QLabel(QStringLiteral("%1, %2").arg(pupil, TestTitle(record.testCode)));
    summary_ = new QLabel(RunSummary(record, run.agreesWithScore));
    summary_->setWordWrap(true);
    StopTabAt(summary_);
    table_ = TextTable(RunTableTexts(record), this);
    table_->setAccessibleName(QStringLiteral("Ответы ученика"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(summary_);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    // Both widgets must be in the same window here; `summary_` was made without a parent and joins
    // the dialog only through the layout.
    setTabOrder(summary_, table_); // the summary first, as it stands above
    resize(800, 420);
    fitColumns();
}

void RunView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitColumns();
}

// The question and the answers wrap.
void RunView::fitColumns()
{
    // Needs the layout, so the constructor calls this last.
    const QMargins margins = layout()->contentsMargins();
    FitWindowToTable(this, table_, {1, 2, 3}, margins.left() + margins.right());
}
