#pragma once
// The question-by-question view of one test over the entries shown: per
// question its text, the share answered right, the options chosen in
// words (a bar each, the right one marked), the median time and the
// discrimination index, hardest first; with CSV export and printing.
#include <QAbstractTableModel>
#include <QDialog>

#include <vector>

#include "core/classresults/questiontable.h"

class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QTableView;

// The rows of the question table. Qt::UserRole gives what a column sorts
// by; kOptionCountsRole the counts of options 1 to 3, the right one and
// how many options are shown (ShownOptions); kOptionWordsRole those
// options in words.
class QuestionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kOptionCountsRole = Qt::UserRole + 1;
    static constexpr int kOptionWordsRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<QuestionRow> rows);
    const std::vector<QuestionRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<QuestionRow> rows_;
};

class QuestionView : public QDialog {
    Q_OBJECT
public:
    explicit QuestionView(QWidget* parent = nullptr);

    // The records of the entries shown; `lastAttemptsOnly` counts each
    // pupil's last attempt per test only.
    void setRuns(std::vector<RecordedAttempt> runs, bool lastAttemptsOnly);

    // Reports a failure in a message box; true when the file was written.
    bool exportCsv(const QString& fileName);
    QString reportHtml() const;

    // For tests: the parts a teacher looks at.
    QComboBox* testChoice() const { return testChoice_; }
    QTableView* table() const { return table_; }
    QSortFilterProxyModel* proxy() const { return proxy_; }
    QLabel* summaryLabel() const { return summary_; }

protected:
    // Its frame is known once shown, and the window with it must fit.
    void showEvent(QShowEvent* event) override;

private:
    void showTest();
    void fitColumns();
    std::vector<QuestionRow> shownRows() const;
    // The table's rows in the order shown, as texts with their header.
    std::vector<QStringList> shownTexts() const;
    // "вопросы — <test>", what the exported files are called at first.
    QString exportName() const;
    void askExportCsv();
    void askPrint();

    std::vector<RecordedAttempt> runs_;
    bool lastAttemptsOnly_ = true;
    QuestionTableModel* model_;
    QSortFilterProxyModel* proxy_;
    QComboBox* testChoice_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableView* table_ = nullptr;
};
