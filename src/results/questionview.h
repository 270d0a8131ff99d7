#pragma once
// The question-by-question view of one test over the entries shown: per
// question its text, the share answered right, the options chosen in
// words (a bar each, the right one marked), the median time and the
// discrimination index, hardest first; with CSV export and printing.
#include <QAbstractTableModel>
#include <QDialog>
#include <QFutureWatcher>

#include <functional>
#include <memory>
#include <optional>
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

// One test's figures and its table's rows, worked out off the window thread.
struct TestQuestions {
    TestFigures figures;
    std::vector<QuestionRow> rows;
};

// What a helper thread hands the view: the records gathered, the tests of
// the bank they are of, in code order, and the chosen test's figures.
struct CountedQuestions {
    std::shared_ptr<const std::vector<RecordedAttempt>> runs;
    std::vector<int> tests;
    bool gathered = false; // runs and tests are new; else only `shown` is
    std::optional<TestQuestions> shown; // none without records
};

// Gives the records of the entries shown; called on a helper thread, so it
// must hold what it reads.
using RunsGathering = std::function<std::vector<RecordedAttempt>()>;

class QuestionView : public QDialog {
    Q_OBJECT
public:
    explicit QuestionView(QWidget* parent = nullptr);
    // The records are freed on a helper thread: 100,000 of them take the
    // window a while.
    ~QuestionView() override;

    // The records of the entries shown; `lastAttemptsOnly` counts each
    // pupil's last attempt per test only. The figures are worked out on a
    // helper thread (a class's records may be 100,000), the window
    // answering meanwhile; figuresShown() tells when they are on view.
    void setRuns(std::vector<RecordedAttempt> runs, bool lastAttemptsOnly);
    // The same, the records gathered on the helper thread too.
    void gatherRuns(RunsGathering gather, bool lastAttemptsOnly);

    // Reports a failure in a message box; true when the file was written.
    bool exportCsv(const QString& fileName);
    QString reportHtml() const;

    // For tests: the parts a teacher looks at.
    QComboBox* testChoice() const { return testChoice_; }
    QTableView* table() const { return table_; }
    QSortFilterProxyModel* proxy() const { return proxy_; }
    QLabel* summaryLabel() const { return summary_; }

signals:
    // The table and the line above it show the chosen test's figures.
    void figuresShown();

protected:
    // Its frame is known once shown, and the window with it must fit.
    void showEvent(QShowEvent* event) override;

private:
    void showTest();
    void onFiguresDone();
    void fitColumns();
    std::vector<QuestionRow> shownRows() const;
    // The table's rows in the order shown, as texts with their header.
    std::vector<QStringList> shownTexts() const;
    // "вопросы — <test>", what the exported files are called at first.
    QString exportName() const;
    void askExportCsv();
    void askPrint();

    // Shared with the figures under way, which a new choice leaves to end unseen.
    std::shared_ptr<const std::vector<RecordedAttempt>> runs_;
    bool lastAttemptsOnly_ = true;
    QFutureWatcher<CountedQuestions>* figures_;
    QuestionTableModel* model_;
    QSortFilterProxyModel* proxy_;
    QComboBox* testChoice_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableView* table_ = nullptr;
};
