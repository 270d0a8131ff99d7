#pragma once
// The reading behind the teacher's results window, without the window: the
// open log or class folder read on a helper thread, read again by itself
// when it changes, and its entries in a table (ResultsTableModel) sorted by
// the rows' ranks, worked out off the window thread for a big table. It
// lives on the window thread and tells what changed; whoever shows the
// table only reacts.
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/classresults/columns.h"
#include "reading/resultsource.h"

// The date format the quiz on this computer writes, as its log is read.
DateReading CurrentDateReading();

class ResultsTableModel;
class SourceWatcher;

// A reading and its rows' ranks in the order the view asked for when it
// was made (see SortRanks), both worked out off the window thread.
// The entries' run records by RunKey, as one reading found them; shared
// with whoever works on them off the window thread, never changed.
using RunsByKey = QHash<QString, RecordedAttempt>;

struct RankedReading {
    ResultsReading reading;
    std::shared_ptr<const RunsByKey> runs; // reading.runs by their keys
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

// What a reading brought beside its entries, which are in the table by the
// time it is told.
struct ArrivedReading {
    bool classFolder = false;
    QString notice; // see ResultsReading
    QString trustProblem; // see ResultsReading
    std::vector<DamagedBlock> damaged;
    bool firstRows = false; // the table was empty before
    bool valuesChanged = false; // rows kept changed their values (see setEntries)
};

class ResultsLoader : public QObject {
    Q_OBJECT
public:
    // `seenIndex`: where the record of delivered entries already seen is
    // kept (see SeenIndex); empty keeps none.
    explicit ResultsLoader(SeenIndexFiles seenIndex = {}, QObject* parent = nullptr);
    // Waits for a reading under way, asked to stop; see stop() for one
    // that may not end.
    ~ResultsLoader() override;

    // A log file or a folder, read now or, while a reading is under way,
    // right after it. Another source than the one open starts from an empty
    // table, so nothing of the old one is mistaken for it; true then.
    bool open(const QString& path);
    QString source() const { return source_; }
    bool reading() const { return reader_.isRunning(); }

    // Asks a running reading to stop and waits for it at most `waitMs`;
    // false when it is still busy (a file system that does not answer).
    // Nothing is read again until a source is opened.
    bool stop(int waitMs);

    // The view's column the table is to be sorted by, -1 for the source's
    // own order, whether or not the rows are ranked by it yet. The rows are
    // ranked by it at once when few, else on a helper thread, or by the
    // reading under way; ranksArrived() tells when the table has them.
    void sortBy(int viewColumn);

    // Done to each reading on its helper thread before it is shown (the
    // teachers' tests scored with their own files), with the source and
    // the stop flag it was read with.
    using ReadingStep = std::function<void(ResultsReading& reading, const QString& source,
                                           const std::atomic<bool>* stop)>;
    void setReadingStep(ReadingStep step) { step_ = std::move(step); }
    // Reads the open source again, as when it changes: a reading step that
    // would now do more is seen at once.
    void readAgain() { startReading(); }

    ResultsTableModel* table() const { return table_; }
    SourceWatcher* watcher() const { return watcher_; }
    // The run record of a shown entry, or nullptr.
    const RecordedAttempt* runOf(const ResultRow& entry) const;
    // All the entries' run records, for work off the window thread.
    std::shared_ptr<const RunsByKey> runs() const { return runs_; }

signals:
    // A reading of source() has begun.
    void readingStarted();
    // A reading of source() is in the table.
    void readingArrived(const ArrivedReading& reading);
    // Nothing of source() could be read; the table keeps what it had.
    void readingFailed(const QString& error);
    // The table holds the ranks of the column sortBy() asked for.
    void ranksArrived();

private:
    void startReading();
    void onReadingDone();
    void rankRows(Column column);
    void onRanksDone();
    // The column sortBy() asks for, if the table has it.
    std::optional<Column> wantedColumn() const;
    // Ranks the rows by that column unless the table holds its ranks.
    void rankWantedColumn();

    ResultsTableModel* table_;
    SourceWatcher* watcher_;
    SeenIndexFiles seenIndex_;
    // A file that kept changing is read again after this, not at once.
    QTimer changesLeft_;
    QString source_;
    ReadingStep step_;
    int wantedColumn_ = -1;
    bool readAgain_ = false;
    // The source's reader keeps what it has read, so a class folder is read
    // again only where it changed; a new source gets a new one.
    std::shared_ptr<ResultsSource> sourceReader_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    // The reader and the stop flag of the reading under way: its result is
    // shown only if both are still the current ones (a stopped reading may
    // hold part of its source).
    std::shared_ptr<ResultsSource> runningReader_;
    std::shared_ptr<std::atomic<bool>> runningStop_;
    // Readings run here, one at a time, so that closing can wait for them
    // with a limit.
    QThreadPool pool_;
    QFutureWatcher<std::shared_ptr<RankedReading>> reader_;
    QFutureWatcher<RowRanks> ranker_;
    std::shared_ptr<const RunsByKey> runs_ = std::make_shared<const RunsByKey>();
};
