#pragma once
// The teacher's results window: the entries of a log or a class folder in a
// table, with a filter, a summary, a chart of the scores, the damaged
// entries, export to CSV, printing and PDF. It shows what its loader
// (ResultsLoader) reads, on a helper thread and again by itself when the
// source changes.
#include <QFutureWatcher>
#include <QMainWindow>
#include <QPageLayout>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

#include "core/classresults/columns.h"
#include "core/classresults/report.h"
#include "reading/resultsource.h"
#include "results/exporter.h"
#include "testresults/teacherscoring.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTabWidget;
class QTableView;
class QTimer;
class QuestionView;
class RunView;
class ResultsLoader;
class ResultsProxyModel;
class ResultsTableModel;
class ScoreChart;
struct ArrivedReading;

class ResultsWindow : public QMainWindow {
    Q_OBJECT
public:
    // `classroomSettings`: the classroom settings file, whose tests_folder
    // is one of the places the teacher's own test files are looked for.
    explicit ResultsWindow(QString classroomSettings = {}, QWidget* parent = nullptr);

    // A log file or a folder. `asked` is true when the teacher named it
    // (a failure then gets a message box, not only the status line).
    void openSource(const QString& path, bool asked);
    QString source() const;

    // See ResultsLoader::stop: false when the reading is still busy, so the
    // program may end without it.
    bool stopReading(int waitMs);

    // Both report failures in a message box; true when the file was written.
    bool exportCsv(const QString& fileName);
    // The class sheet.
    bool savePdf(const QString& fileName);
    // The sheets of the pupil selected in the table, or of every entry shown.
    enum class PupilSheets { Selected, AllShown };
    bool savePupilSheets(const QString& fileName, PupilSheets which);

    // The class's name on the printed sheets: the title the teacher gave
    // the source (kept in the settings), else the folder's or file's name.
    QString classTitle() const;
    // An empty title brings back the folder's name.
    void setClassTitle(const QString& title);

    // For tests: the parts a teacher looks at.
    QTableView* table() const { return table_; }
    ResultsProxyModel* proxy() const { return proxy_; }
    QLabel* summaryLabel() const { return summary_; }
    QLabel* statusLabel() const { return status_; }
    QListWidget* damagedList() const { return damaged_; }
    ScoreChart* chart() const { return chart_; }
    QLineEdit* nameFilter() const { return nameFilter_; }
    QComboBox* testFilter() const { return testFilter_; }
    QCheckBox* lastAttemptsOnly() const { return lastAttemptsOnly_; }
    QAction* leaveMarkedOut() const { return leaveMarkedOut_; }
    QComboBox* dateOf() const { return dateOf_; }
    QLabel* trustBanner() const { return trustBanner_; }

    // The question view over the entries shown, and the run of the entry at
    // `index` of the table (nullptr, with a word in the status line, for an
    // entry without a run record). Each window is deleted when closed.
    QuestionView* showQuestions();
    RunView* showRun(const QModelIndex& index);

    // «Анализ ▸ Файл теста учителя…» without its dialog: reads the file
    // off the window thread, then scores the rows it fits or says why not
    // (teacherTestJudged).
    void openTeacherTest(const QString& path);

signals:
    // A reading has been put into the window.
    void readingShown();
    // A file opened as the teacher's test was taken (its rows are read
    // again, scored) or refused; `message` says which, as the window does.
    void teacherTestJudged(bool taken, const QString& message);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    QWidget* buildFilterBar();
    void buildLayout();
    void setKeyboardOrder();
    // Sizes the columns to their contents and headers and widens the window
    // to show them all.
    void fitColumns();
    QWidget* buildSummaryBar();

    void showReading(const ArrivedReading& reading);
    void showFailure(const QString& error);
    void showDamaged(const std::vector<DamagedBlock>& damaged);
    void showStatus(const QString& text);
    void showTrustProblem(const QString& problem);
    void rememberSelection();
    void restoreSelection();

    // The test filter's choices: «все тесты» and each test present.
    void refreshTestChoices();
    void applyFilter();
    void refreshSummary();
    void refreshTitle();

    void chooseTeacherTest();
    void judgeTeacherTest();
    void chooseFile();
    void chooseFolder();
    void askExportCsv();
    void askPrint();
    void askSavePdf();
    void rememberRecent(const QString& path);
    void rebuildRecentMenu();
    void askClassTitle();
    void askPupilSheets(PupilSheets which, bool pdf);
    SheetHead sheetHead() const;
    PrintedSheet classSheet() const;
    // The runs of teachers' tests the question view counts.
    std::vector<ShownTeacherRun> shownTeacherRuns(bool markedOut) const;
    // Nothing, with a word in the status line, when no entry is selected.
    std::optional<PrintedSheet> pupilSheets(PupilSheets which);

    std::shared_ptr<TeacherScoring> scoring_;
    QFutureWatcher<KeyRead>* keyReader_;
    ResultsLoader* loader_;
    ResultsTableModel* model_; // the loader's
    ResultsProxyModel* proxy_;
    QTableView* table_ = nullptr;
    QLineEdit* nameFilter_ = nullptr;
    QComboBox* testFilter_ = nullptr;
    QComboBox* dateOf_ = nullptr; // which date the range is of
    QCheckBox* fromOn_ = nullptr;
    QDateEdit* from_ = nullptr;
    QCheckBox* toOn_ = nullptr;
    QDateEdit* to_ = nullptr;
    QLabel* summary_ = nullptr;
    QCheckBox* lastAttemptsOnly_ = nullptr;
    QAction* leaveMarkedOut_ = nullptr; // in the menu Анализ
    QTimer* summaryTimer_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* trustBanner_ = nullptr;
    ScoreChart* chart_ = nullptr;
    QListWidget* damaged_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QMenu* recentMenu_ = nullptr;

    bool askedForSource_ = false;
    QSet<QPair<QString, int>> selectedKeys_; // file and line of the selected entries
};
