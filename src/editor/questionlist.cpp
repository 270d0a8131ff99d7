/*
 * Shows a test as one row of text per question and tells the window when a question is chosen or
 * dropped. The question's id is kept in each item under kIdRole, so choosing goes by id and not by
 * row number. Show makes the rows anew and keeps a copy of the test; Refresh and SetMarks then
 * rewrite single rows from that copy. A drop moves no row here: it is told as questionDropped, and
 * the new order comes with the next Show.
 */
#include "editor/questionlist.h"

#include <QDropEvent>

#include "editor/testdocument.h"

namespace {

constexpr int kIdRole = Qt::UserRole;

} // namespace

QuestionList::QuestionList(QWidget* parent) : QListWidget(parent)
{
    setAccessibleName(QStringLiteral("Вопросы теста"));
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item && signalsBlocked() == false)
            emit questionChosen(item->data(kIdRole).toString());
    });
}

QString QuestionList::RowText(const Test& test, int index) const
{
    const Question& question = test.questions[std::size_t(index)];
    // Type and text go in with one arg call, so a "%3" inside the type's name is not taken for a
    // place to fill.
    QString text = QStringLiteral("%1. %2: %3")
                       .arg(index + 1)
                       .arg(TypeName(question.type),
                            question.name.isEmpty() ? ShortText(question.text) : question.name);
    if (const QuestionGroup* group = GroupOf(test, question.id))
        text += QStringLiteral(" [%1]").arg(group->title.isEmpty() ? group->id : group->title);
    const auto mark = marks_.find(question.id);
    if (mark != marks_.end())
        text = QStringLiteral("(%1) ").arg(mark->second) + text;
    return text;
}

void QuestionList::Show(const Test& test)
{
    shown_ = test;
    const QString chosen = ChosenId();
    // Clearing the list and choosing the row again would otherwise be told as questionChosen.
    const QSignalBlocker blocker(this);
    clear();
    for (int i = 0; i < int(test.questions.size()); ++i) {
        auto* item = new QListWidgetItem(RowText(test, i), this);
        item->setData(kIdRole, test.questions[std::size_t(i)].id);
        item->setData(Qt::AccessibleTextRole, item->text());
    }
    Choose(chosen);
}

void QuestionList::Refresh(const Test& test, const QString& id)
{
    for (int i = 0; i < count() && i < int(test.questions.size()); ++i) {
        if (test.questions[std::size_t(i)].id != id)
            continue;
        // The question alone is copied into shown_, matched by its row; a change of order or of
        // groups needs Show.
        shown_.questions[std::size_t(i)] = test.questions[std::size_t(i)];
        item(i)->setText(RowText(shown_, i));
        item(i)->setData(Qt::AccessibleTextRole, item(i)->text());
    }
}

void QuestionList::SetMarks(std::map<QString, QString> marks)
{
    // Only the rows whose mark changed are written again: a check runs at
    // every pause in typing, over tests of a thousand questions.
    std::swap(marks_, marks);
    // After the swap `marks` holds the old marks and marks_ the new ones; a question without a
    // mark compares as an empty string.
    const auto markOf = [](const std::map<QString, QString>& all, const QString& id) {
        const auto it = all.find(id);
        return it == all.end() ? QString() : it->second;
    };
    for (int i = 0; i < count() && i < int(shown_.questions.size()); ++i) {
        const QString& id = shown_.questions[std::size_t(i)].id;
        if (markOf(marks, id) == markOf(marks_, id))
            continue;
        item(i)->setText(RowText(shown_, i));
        item(i)->setData(Qt::AccessibleTextRole, item(i)->text());
    }
}

QString QuestionList::ChosenId() const
{
    return currentItem() ? currentItem()->data(kIdRole).toString() : QString();
}

void QuestionList::Choose(const QString& id)
{
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(kIdRole).toString() == id) {
            setCurrentRow(i);
            return;
        }
    }
}

void QuestionList::dropEvent(QDropEvent* event)
{
    // The move goes through the test's undo stack; the list is made again
    // from the test.
    const QString id = ChosenId();
    const QModelIndex target = indexAt(event->position().toPoint());
    int to = target.isValid() ? target.row() : count() - 1;
    if (target.isValid() && dropIndicatorPosition() == QAbstractItemView::BelowItem)
        ++to;
    // `to` has counted the dragged row so far, while the signal gives the place once that row is
    // taken out: row 1 dropped below row 3 gives 4, then 3.
    const int from = currentRow();
    if (to > from)
        --to;
    // A finished move action would make the view delete the dragged row by itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!id.isEmpty())
        emit questionDropped(id, to);
}
