/*
 * Shows the outcome of a test's checks as a summary above a list of lines, and turns the choice of
 * a line into a signal with its question's id. showProblems rebuilds both from a vector of
 * problems and keeps whether an error was among them, which hasErrors answers until the next call.
 * A click comes through itemClicked and Enter through eventFilter, and both end in Choose.
 */
#include "editor/checklist.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Summary(int errors, int warnings)
{
    if (errors == 0 && warnings == 0)
        return QStringLiteral("Ошибок и предупреждений нет.");
    QString summary = QStringLiteral("Ошибок: %1, предупреждений: %2.").arg(errors).arg(warnings);
    if (errors > 0)
        summary += QStringLiteral(" Пока есть ошибки, тест не опубликовать.");
    return summary;
}

} // namespace

CheckList::CheckList(QWidget* parent)
    : QWidget(parent), summary_(new QLabel(this)), list_(new QListWidget(this))
{
    summary_->setWordWrap(true);
    // A label or the window's shortcut giving this widget the focus gives it to the lines.
    setFocusProxy(list_);
    list_->setAccessibleName(QStringLiteral("Ошибки и предупреждения теста"));
    list_->setWordWrap(true);
    list_->setTextElideMode(Qt::ElideNone);
    // Lets eventFilter see the list's key presses before the list handles them itself.
    list_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    connect(list_, &QListWidget::itemClicked, this, &CheckList::Choose);
    showProblems({});
}

void CheckList::showProblems(const std::vector<TestProblem>& problems)
{
    // Read before clear(), which leaves the list without a current row.
    const int row = list_->currentRow();
    list_->clear();
    int errors = 0;
    for (const TestProblem& problem : problems) {
        const bool error = problem.severity == TestProblem::Severity::Error;
        errors += error ? 1 : 0;
        // Giving list_ as the parent appends the item and makes the list its owner, so the next
        // clear() deletes it.
        auto* item = new QListWidgetItem(
            style()->standardIcon(error ? QStyle::SP_MessageBoxCritical
                                        : QStyle::SP_MessageBoxWarning),
            (error ? QStringLiteral("Ошибка. ") : QStringLiteral("Предупреждение. ")) +
                problem.text,
            list_);
        item->setData(Qt::UserRole, problem.questionId);
    }
    hasErrors_ = errors > 0;
    // What is not an error counts as a warning: 5 problems with 2 errors give 3 warnings.
    const QString summary = Summary(errors, int(problems.size()) - errors);
    summary_->setText(summary);
    list_->setAccessibleDescription(summary);
    // std::clamp needs a lower bound no greater than the upper, so an empty list is left out. Row
    // 4 with three lines left becomes 2, and -1, no current row, becomes 0.
    if (list_->count() > 0)
        list_->setCurrentRow(std::clamp(row, 0, list_->count() - 1));
}

bool CheckList::hasErrors() const { return hasErrors_; }

bool CheckList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose(list_->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CheckList::Choose(const QListWidgetItem* item)
{
    const QString id = item != nullptr ? item->data(Qt::UserRole).toString() : QString();
    // A problem of the whole test has no question to go to.
    if (!id.isEmpty())
        emit questionChosen(id);
}
