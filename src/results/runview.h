#pragma once
// One pupil's run: each question, the answer, right or wrong, the time and
// the restarts.
#include <QDialog>

#include "core/runrecord/runrecord.h"

class QLabel;
class QTableView;

class RunView : public QDialog {
    Q_OBJECT
public:
    RunView(const QString& pupil, const RunRecord& record, QWidget* parent = nullptr);

    QTableView* table() const { return table_; }
    QLabel* summaryLabel() const { return summary_; }

private:
    QTableView* table_ = nullptr;
    QLabel* summary_ = nullptr;
};
