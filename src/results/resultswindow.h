#pragma once
// The teacher's results window: the entries of a log or a class folder in a
// table, with a filter, a summary, a chart of the scores, the damaged
// entries, export to CSV, printing and PDF. It reads on a helper thread and
// reads again by itself when the source changes.
#include <QFutureWatcher>
#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "core/classresults/columns.h"
#include "reading/resultsource.h"

class QCheckBox;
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
class ResultsProxyModel;
class ResultsTableModel;
class ScoreChart;
class SourceWatcher;

// A reading and its rows' ranks in the order the view asked for when it
// was made (see SortRanks), both worked out off the window thread.
struct RankedReading {
    ResultsReading reading;
    int viewColumn = -1; // the view's column the ranks are for; -1: none asked
    std::optional<Column> rankedColumn;
    std::vector<int> ranks;
};

// The rows' ranks in the order of one column, for the rows of one
// generation of the table.
struct RowRanks {
    Column column = Column::Date;
    quint64 generation = 0;
    std::vector<int> ranks;
};

class ResultsWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ResultsWindow(QWidget* parent = nullptr);
    ~ResultsWindow() override;

    // A log file or a folder. `asked` is true when the teacher named it
    // (a failure then gets a message box, not only the status line).
    void openSource(const QString& path, bool asked);
    QString source() const { return source_; }

    // Asks a running reading to stop and waits for it at most `waitMs`;
    // false when it is still busy (a file system that does not answer), so
    // the program may end without it.
    bool stopReading(int waitMs);

    // Both report failures in a message box; true when the file was written.
    bool exportCsv(const QString& fileName);
    bool savePdf(const QString& fileName);

    // For tests: the parts a teacher looks at.
    QTableView* table() const { return table_; }
    ResultsProxyModel* proxy() const { return proxy_; }
    QLabel* summaryLabel() const { return summary_; }
    QLabel* statusLabel() const { return status_; }
    QListWidget* damagedList() const { return damaged_; }
    ScoreChart* chart() const { return chart_; }
    SourceWatcher* watcher() const { return watcher_; }
    QLineEdit* nameFilter() const { return nameFilter_; }
    QCheckBox* lastAttemptsOnly() const { return lastAttemptsOnly_; }
    bool reading() const { return reader_.isRunning(); }

    // The question view over the entries shown, and the run of the entry at
    // `index` of the table (nullptr, with a word in the status line, for an
    // entry without a run record). Each window is deleted when closed.
    QuestionView* showQuestions();
    RunView* showRun(const QModelIndex& index);

signals:
    // A reading has been put into the window.
    void readingShown();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    QWidget* buildFilterBar();
    void buildLayout();
    // Sizes the columns to their contents and headers and widens the window
    // to show them all.
    void fitColumns();
    QWidget* buildSummaryBar();

    void startReading();
    void showReading();
    // Works out the rows' ranks by `column` for the proxy to sort by: at
    // once for a small table, else on a helper thread (showRanks).
    void rankRows(Column column);
    void showRanks();
    // The column the view asks to sort by, if any.
    std::optional<Column> wantedColumn() const;
    // Ranks the rows by that column unless the table holds its ranks.
    void rankWantedColumn();
    void showDamaged(const std::vector<DamagedBlock>& damaged);
    void showStatus(const QString& text);
    void rememberSelection();
    void restoreSelection();

    void applyFilter();
    void refreshSummary();
    void refreshTitle();

    void chooseFile();
    void chooseFolder();
    void askExportCsv();
    void askPrint();
    void askSavePdf();
    void rememberRecent(const QString& path);
    void rebuildRecentMenu();
    QString reportHtml() const;

    ResultsTableModel* model_;
    ResultsProxyModel* proxy_;
    SourceWatcher* watcher_;
    QTableView* table_ = nullptr;
    QLineEdit* nameFilter_ = nullptr;
    QCheckBox* fromOn_ = nullptr;
    QDateEdit* from_ = nullptr;
    QCheckBox* toOn_ = nullptr;
    QDateEdit* to_ = nullptr;
    QLabel* summary_ = nullptr;
    QCheckBox* lastAttemptsOnly_ = nullptr;
    QTimer* summaryTimer_ = nullptr;
    QLabel* status_ = nullptr;
    ScoreChart* chart_ = nullptr;
    QListWidget* damaged_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QMenu* recentMenu_ = nullptr;

    QString source_;
    bool askedForSource_ = false;
    bool readAgain_ = false;
    // The source's reader keeps what it has read, so a class folder is read
    // again only where it changed; a new source gets a new one.
    std::shared_ptr<ResultsSource> sourceReader_;
    std::shared_ptr<ResultsSource> runningReader_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    // Readings run here, one at a time, so that closing can wait for them
    // with a limit.
    QThreadPool pool_;
    QFutureWatcher<std::shared_ptr<RankedReading>> reader_;
    QFutureWatcher<RowRanks> ranker_;
    QSet<QPair<QString, int>> selectedKeys_; // file and line of the selected entries
    QHash<QString, RecordedAttempt> runs_; // the entries' run records by RunKey
};
