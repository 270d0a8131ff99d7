/*
 * Edits a copy of the test's groups in a two-column table and hands the result back as a new list.
 * The table is the working state: the title cell holds the text and, hidden in it, the group's id,
 * and the second column holds a spin box. The constructor and AddGroup both fill rows through
 * AddRow, and groups() reads them back in row order. The list passed in stays in start_, because
 * the table doesn't show which questions belong to a group.
 */
#include "editor/groupsdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIdRole = Qt::UserRole;

} // namespace

GroupsDialog::GroupsDialog(const std::vector<QuestionGroup>& groups, QWidget* parent)
    : QDialog(parent), start_(groups)
{
    setWindowTitle(QStringLiteral("Группы вопросов"));
    table_ = new QTableWidget(0, 2, this);
    table_->setAccessibleName(QStringLiteral("Группы"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Название группы"), QStringLiteral("Выбрать вопросов (0 — все)")});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Tab leaves the table for the buttons instead of stepping from cell to cell.
    table_->setTabKeyNavigation(false);
    for (const QuestionGroup& group : groups)
        AddRow(group);
    auto* add = new QPushButton(QStringLiteral("&Добавить группу"), this);
    auto* remove = new QPushButton(QStringLiteral("&Удалить группу"), this);
    connect(add, &QPushButton::clicked, this, &GroupsDialog::AddGroup);
    // With no current cell currentRow() is -1, so the button then does nothing.
    connect(remove, &QPushButton::clicked, this, [this] {
        if (table_->currentRow() >= 0)
            table_->removeRow(table_->currentRow());
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(row);
    layout->addWidget(buttons);
    resize(560, 320);
}

void GroupsDialog::AddRow(const QuestionGroup& group)
{
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* title = new QTableWidgetItem(group.title);
    title->setData(kIdRole, group.id);
    table_->setItem(row, 0, title);
    auto* draw = new QSpinBox(table_);
    // The range comes before the value, since a spin box starts with 0 to 99 and would cut a draw
    // of 150 down to 99.
    draw->setRange(0, 10'000);
    draw->setValue(group.draw);
    draw->setAccessibleName(QStringLiteral("Выбрать вопросов из группы, 0 — все"));
    table_->setCellWidget(row, 1, draw);
}

void GroupsDialog::AddGroup()
{
    QuestionGroup group;
    // The id, not the title, ties a row to its group, so two groups may bear the same title.
    group.id = NewItemId();
    group.title = QStringLiteral("Группа %1").arg(table_->rowCount() + 1);
    AddRow(group);
    table_->setCurrentCell(table_->rowCount() - 1, 0);
    table_->setFocus();
}

std::vector<QuestionGroup> GroupsDialog::groups() const
{
    std::vector<QuestionGroup> groups;
    for (int row = 0; row < table_->rowCount(); ++row) {
        QuestionGroup group;
        group.id = table_->item(row, 0)->data(kIdRole).toString();
        group.title = table_->item(row, 0)->text().trimmed();
        // The cast is unchecked: it relies on AddRow having put a QSpinBox into each row's second
        // column, so change the two together.
        group.draw = static_cast<QSpinBox*>(table_->cellWidget(row, 1))->value();
        // Membership returns by id from the starting list; a group whose id isn't there goes out
        // with no questions.
        for (const QuestionGroup& before : start_) {
            if (before.id == group.id)
                group.questions = before.questions;
        }
        groups.push_back(group);
    }
    return groups;
}
