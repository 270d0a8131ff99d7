#include "reading/resultsloader.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include "core/convert/formatsettings.h"
#include "reading/classfolderreader.h"
#include "reading/resultsmodel.h"
#include "reading/runmatch.h"
#include "reading/sourcewatcher.h"

DateReading CurrentDateReading()
{
    const FormatSettings settings = FormatSettings::FromSystem();
    return {DateOrderFromFormat(settings.shortDateFormat.toStdString()),
            settings.dateSeparator.unicode(), QDate::currentDate().year()};
}

namespace {

// A table of up to this many rows is ranked on the window thread: it takes
// a few milliseconds, and the order changes with the click.
constexpr int kRankedAtOnce = 2000;

// The ranks of the reading's rows in the order of the view's `column`.
// The reading's run records moved into their map, built on the reading's
// thread: for 100,000 records it takes the window a noticeable while.
std::shared_ptr<const RunsByKey> ByKey(ResultsReading& reading)
{
    auto runs = std::make_shared<RunsByKey>();
    runs->reserve(qsizetype(reading.runs.size()));
    for (std::size_t k = 0; k < reading.runs.size(); ++k)
        runs->insert(reading.runKeys[k], std::move(reading.runs[k]));
    reading.runs.clear();
    return runs;
}

void RankRows(RankedReading& ranked, int viewColumn, const QLocale& locale)
{
    ranked.viewColumn = viewColumn;
    ranked.rankedColumn.reset();
    ranked.ranks.clear();
    const std::vector<Column> columns = ColumnsFor(ranked.reading.classFolder);
    if (viewColumn < 0 || viewColumn >= int(columns.size()) || !ranked.reading.error.isEmpty())
        return;
    ranked.rankedColumn = columns[std::size_t(viewColumn)];
    ranked.ranks = SortRanks(ranked.reading.log.entries, *ranked.rankedColumn, locale);
}

} // namespace

ResultsLoader::ResultsLoader(SeenIndexFiles seenIndex, QObject* parent)
    : QObject(parent), table_(new ResultsTableModel(this)), watcher_(new SourceWatcher(this)),
      seenIndex_(std::move(seenIndex))
{
    pool_.setMaxThreadCount(1);
    changesLeft_.setSingleShot(true);
    changesLeft_.setInterval(int(kReadAgainAfter.count()));
    connect(&changesLeft_, &QTimer::timeout, this, &ResultsLoader::startReading);
    connect(&reader_, &QFutureWatcher<std::shared_ptr<RankedReading>>::finished, this,
            &ResultsLoader::onReadingDone);
    connect(&ranker_, &QFutureWatcher<RowRanks>::finished, this, &ResultsLoader::onRanksDone);
    connect(watcher_, &SourceWatcher::changed, this, &ResultsLoader::startReading);
}

ResultsLoader::~ResultsLoader()
{
    stop_->store(true);
    reader_.waitForFinished();
}

bool ResultsLoader::stop(int waitMs)
{
    stop_->store(true);
    watcher_->watch({}, false);
    return pool_.waitForDone(waitMs);
}

bool ResultsLoader::open(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const bool another = absolute != source_;
    if (another || stop_->load()) {
        // A reading of the old source, or one stopped, is no longer wanted.
        stop_->store(true);
        stop_ = std::make_shared<std::atomic<bool>>(false);
    }
    if (another) {
        source_ = absolute;
        sourceReader_ = std::make_shared<ResultsSource>(absolute, seenIndex_);
        watcher_->watch({}, false);
        runs_ = std::make_shared<const RunsByKey>();
        table_->setEntries({}, false);
    }
    startReading();
    return another;
}

void ResultsLoader::startReading()
{
    if (source_.isEmpty() || stop_->load())
        return;
    if (reader_.isRunning()) {
        readAgain_ = true;
        return;
    }
    emit readingStarted();
    runningReader_ = sourceReader_;
    runningStop_ = stop_;
    // Handed over through a pointer: a future's result is a copy.
    reader_.setFuture(QtConcurrent::run(
        &pool_, [reader = sourceReader_, stop = stop_, dates = CurrentDateReading(),
                 column = wantedColumn_, locale = QLocale(), step = step_, source = source_] {
            auto ranked = std::make_shared<RankedReading>();
            ranked->reading = reader->read(dates, stop.get());
            if (step && ranked->reading.error.isEmpty())
                step(ranked->reading, source, stop.get());
            ranked->runs = ByKey(ranked->reading);
            RankRows(*ranked, column, locale);
            return ranked;
        }));
}

void ResultsLoader::onReadingDone()
{
    const bool sameSource = std::exchange(runningReader_, nullptr) == sourceReader_;
    const bool stopped = std::exchange(runningStop_, nullptr)->load();
    if (!sameSource || stopped) {
        // Read from a source no longer open, or stopped part-way: the open
        // one is read instead.
        readAgain_ = false;
        startReading();
        return;
    }
    const std::shared_ptr<RankedReading> ranked = reader_.result();
    if (ranked->viewColumn != wantedColumn_ && ranked->reading.error.isEmpty()) {
        // Sorted by another column while it was read: ranked again first.
        runningReader_ = sourceReader_;
        runningStop_ = stop_;
        reader_.setFuture(
            QtConcurrent::run(&pool_, [ranked, column = wantedColumn_, locale = QLocale()] {
                RankRows(*ranked, column, locale);
                return ranked;
            }));
        return;
    }
    ResultsReading& reading = ranked->reading;
    if (!reading.error.isEmpty()) {
        watcher_->watch(source_, false);
        emit readingFailed(reading.error);
    } else {
        ArrivedReading arrived;
        arrived.classFolder = reading.classFolder;
        arrived.notice = std::move(reading.notice);
        arrived.trustProblem = std::move(reading.trustProblem);
        arrived.damaged = std::move(reading.log.damaged);
        arrived.firstRows = table_->rowCount() == 0;
        arrived.valuesChanged =
            table_->setEntries(std::move(reading.log.entries), reading.classFolder,
                               ranked->rankedColumn, std::move(ranked->ranks));
        runs_ = ranked->runs;
        watcher_->watch(source_, reading.classFolder);
        if (reading.readAgainSoon)
            changesLeft_.start();
        emit readingArrived(arrived);
    }
    if (std::exchange(readAgain_, false))
        startReading();
    // A sort asked for while a reading that failed was under way.
    rankWantedColumn();
}

void ResultsLoader::sortBy(int viewColumn)
{
    wantedColumn_ = viewColumn;
    rankWantedColumn();
}

void ResultsLoader::rankRows(Column column)
{
    if (table_->rowCount() <= kRankedAtOnce) {
        table_->setRanks(column, SortRanks(table_->entries(), column, QLocale()));
        emit ranksArrived();
        return;
    }
    // A reading under way brings the ranks the view asks for when it ends;
    // a ranking under way is followed by the one asked for last.
    if (reader_.isRunning() || ranker_.isRunning())
        return;
    ranker_.setFuture(QtConcurrent::run([entries = table_->entries(), column,
                                         generation = table_->generation(), locale = QLocale()] {
        return RowRanks{column, generation, SortRanks(entries, column, locale)};
    }));
}

void ResultsLoader::onRanksDone()
{
    RowRanks ranks = ranker_.result();
    // Ranks of rows that have changed since, or of a column no longer
    // asked for, are dropped: the table keeps the ranks it is sorted by.
    if (ranks.generation == table_->generation() && wantedColumn() == ranks.column) {
        table_->setRanks(ranks.column, std::move(ranks.ranks));
        emit ranksArrived();
    }
    rankWantedColumn();
}

std::optional<Column> ResultsLoader::wantedColumn() const
{
    if (wantedColumn_ < 0 || wantedColumn_ >= table_->columnCount())
        return std::nullopt;
    return table_->columnAt(wantedColumn_);
}

void ResultsLoader::rankWantedColumn()
{
    const std::optional<Column> wanted = wantedColumn();
    if (wanted && table_->rankedColumn() != wanted)
        rankRows(*wanted);
}

const RecordedAttempt* ResultsLoader::runOf(const ResultRow& entry) const
{
    const auto run = runs_->constFind(RunKey(entry));
    return run == runs_->cend() ? nullptr : &*run;
}
