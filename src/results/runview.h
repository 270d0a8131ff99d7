#pragma once
// One pupil's run: each question, the answer and the right one, right or
// wrong, the time and the restarts, and whether its answers give its score.
#include <QDialog>

#include "core/runrecord/questionstatistics.h"

class QLabel;
class QTableView;

class RunView : public QDialog {
    Q_OBJECT
public:
    RunView(const QString& pupil, const RecordedAttempt& run, QWidget* parent = nullptr);

    QTableView* table() const { return table_; }
    QLabel* summaryLabel() const { return summary_; }

protected:
    // Its frame is known once shown, and the window with it must fit.
    void showEvent(QShowEvent* event) override;

private:
    void fitColumns();

    QTableView* table_ = nullptr;
    QLabel* summary_ = nullptr;
};
