#pragma once
// The checks of the test being written, for the editor's window: one line
// for each problem, an error or a warning told by its words and its icon,
// and the problem's question chosen by a click or Enter.
#include <QString>
#include <QWidget>

#include <vector>

#include "testfile/testcheck.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

class CheckList : public QWidget {
    Q_OBJECT

public:
    explicit CheckList(QWidget* parent = nullptr);

    // Replaces the lines; the current line keeps its place where it still
    // can, so checks rerun as the teacher types do not throw the keyboard
    // back to the top.
    void showProblems(const std::vector<TestProblem>& problems);
    // Whether an error stands: publishing is refused then.
    bool hasErrors() const;

signals:
    void questionChosen(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose(const QListWidgetItem* item);

    QLabel* summary_;
    QListWidget* list_;
    bool hasErrors_ = false;
};
