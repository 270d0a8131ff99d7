#pragma once
// The test's groups: a title and how many of its questions a run draws
// (0: all). Which question is in which group is chosen in the question's
// own editor.
#include <QDialog>

#include "testfile/test.h"

class QTableWidget;

class GroupsDialog : public QDialog {
    Q_OBJECT

public:
    GroupsDialog(const std::vector<QuestionGroup>& groups, QWidget* parent = nullptr);

    std::vector<QuestionGroup> groups() const;
    QTableWidget* table() const { return table_; }
    void AddGroup();

private:
    void AddRow(const QuestionGroup& group);

    std::vector<QuestionGroup> start_;
    QTableWidget* table_ = nullptr;
};
