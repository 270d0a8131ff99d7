#pragma once
// The test's questions in their order: number, type, the start of the text,
// the group, and a mark where a check found a problem. A question is moved
// by dragging it or with Alt+Up and Alt+Down (the window's actions).
#include <QListWidget>

#include <map>

#include "testfile/test.h"

class QuestionList : public QListWidget {
    Q_OBJECT

public:
    explicit QuestionList(QWidget* parent = nullptr);

    // Lists the questions of `test`, keeping the chosen one where it still is.
    void Show(const Test& test);
    // Writes the row of question `id` again, the rest as they are.
    void Refresh(const Test& test, const QString& id);
    // The mark of each question with a problem ("ошибка", "предупреждение").
    void SetMarks(std::map<QString, QString> marks);
    QString ChosenId() const;
    void Choose(const QString& id);

signals:
    void questionChosen(const QString& id);
    // A question dragged to the position `to`.
    void questionDropped(const QString& id, int to);

protected:
    void dropEvent(QDropEvent* event) override;

private:
    QString RowText(const Test& test, int index) const;

    Test shown_;
    std::map<QString, QString> marks_;
};
