#pragma once
// The question-by-question view of one test over the entries shown: per
// question its text, the share answered right, the options chosen in
// words (a bar each, the right one marked), the median time and the
// discrimination index, hardest first; with CSV export and printing. A
// teacher's own test shows its type, the share of full credit, the mean
// share of credit and the answers given in words by type, and opens a
// question in the test editor.
#include <QAbstractTableModel>
#include <QDialog>
#include <QFutureWatcher>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/classresults/questiontable.h"
#include "results/editorlaunch.h"
#include "testresults/teacherquestions.h"

class QAbstractItemDelegate;
class QComboBox;
class QLabel;
class QPushButton;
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

// The rows of a teacher's test's question table. Qt::UserRole gives what
// a column sorts by; kAnswerLinesRole the answers column's lines for its
// bars: "lines", each [words, heading, count, right], and "of", the runs
// a bar's full length stands for.
class TeacherQuestionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kAnswerLinesRole = Qt::UserRole + 3;

    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<TeacherQuestionFigures> rows);
    const std::vector<TeacherQuestionFigures>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<TeacherQuestionFigures> rows_;
};

// A teacher's test's figures, worked out off the window thread: none
// without its keyed file.
struct TeacherQuestions {
    QString path; // the keyed file's, which the editor opens
    std::optional<TeacherTestFigures> figures;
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
    std::optional<TeacherQuestions> teacher; // where a teacher's test is chosen
    // Gathered with the runs, when the gathering gave teachers' tests.
    std::shared_ptr<const std::vector<TeacherTestRuns>> teacherTests;
};

// Gives the records of the entries shown; called on a helper thread, so it
// must hold what it reads.
using RunsGathering = std::function<std::vector<RecordedAttempt>()>;
// The same for teachers' tests.
using TeacherTestsGathering = std::function<std::vector<TeacherTestRuns>()>;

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
    // The same, the records gathered on the helper thread too, and the
    // teachers' tests with them where `teachers` is given.
    void gatherRuns(RunsGathering gather, bool lastAttemptsOnly,
                    TeacherTestsGathering teachers = {});
    // Teachers' tests, listed in the chooser after the built-in ones, by
    // their titles; each one's runs are those to count.
    void setTeacherTests(std::vector<TeacherTestRuns> tests);
    // How «Открыть в редакторе» starts the editor; StartDetached unless a
    // test says otherwise.
    void setEditorLauncher(EditorLauncher launcher) { launchEditor_ = std::move(launcher); }

    // Reports a failure in a message box; true when the file was written.
    bool exportCsv(const QString& fileName);
    QString reportHtml() const;

    // For tests: the parts a teacher looks at.
    QComboBox* testChoice() const { return testChoice_; }
    QTableView* table() const { return table_; }
    QSortFilterProxyModel* proxy() const { return proxy_; }
    QLabel* summaryLabel() const { return summary_; }
    QPushButton* editorButton() const { return editorButton_; }

signals:
    // The table and the line above it show the chosen test's figures.
    void figuresShown();

protected:
    // Its frame is known once shown, and the window with it must fit.
    void showEvent(QShowEvent* event) override;

private:
    void showTest();
    void onFiguresDone();
    // The chosen teacher's test's place in teacherTests_; none for a built-in one.
    std::optional<std::size_t> chosenTeacherTest() const;
    void listTeacherTests();
    void showTeacherQuestions(const TeacherQuestions& teacher);
    // Puts the table of a built-in test or of a teacher's into view.
    void showTable(bool teachers);
    bool showsTeacherTest() const;
    void updateEditorButton();
    void openInEditor();
    void fitColumns();
    std::vector<QuestionRow> shownRows() const;
    std::vector<TeacherQuestionFigures> shownTeacherRows() const;
    // The table's rows in the order shown, as texts with their header.
    std::vector<QStringList> shownTexts() const;
    // "вопросы — <test>", what the exported files are called at first.
    QString exportName() const;
    void askExportCsv();
    void askPrint();

    // Shared with the figures under way, which a new choice leaves to end unseen.
    std::shared_ptr<const std::vector<RecordedAttempt>> runs_;
    std::shared_ptr<const std::vector<TeacherTestRuns>> teacherTests_;
    bool lastAttemptsOnly_ = true;
    // Records are being gathered: their end lists the tests and shows one.
    bool gathering_ = false;
    QString shownTeacherPath_; // of the teacher's test on view
    EditorLauncher launchEditor_ = StartDetached;
    QFutureWatcher<CountedQuestions>* figures_;
    QuestionTableModel* model_;
    TeacherQuestionModel* teacherModel_;
    QSortFilterProxyModel* proxy_;
    QComboBox* testChoice_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableView* table_ = nullptr;
    QAbstractItemDelegate* bars_ = nullptr; // the answers' column's
    QPushButton* editorButton_ = nullptr;
};
