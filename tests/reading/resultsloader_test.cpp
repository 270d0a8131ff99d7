// The results loader without a window: a class folder growing while it is
// watched, a log turned into a FIFO, a read stuck in a file system that does
// not answer, and sorting while rows change or a reading is under way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "core/resultlog/logentry.h"
#include "platform/readonlyfile.h"
#include "qtfolder.h"
#include "reading/resultsloader.h"
#include "reading/resultsmodel.h"
#include "reading/sourcewatcher.h"
#include "saving/deliveryname.h"

namespace {

// Set by a test: reads of this file wait, as on a network share that has
// stopped answering, until the test lets them go.
struct HeldFile {
    std::mutex mutex;
    std::condition_variable changed;
    dev_t device = 0;
    ino_t inode = 0; // 0: no file held
    bool waiting = false; // a read of it is waiting now
} held;

bool IsHeld(int fd)
{
    struct stat info {};
    return held.inode != 0 && ::fstat(fd, &info) == 0 && info.st_ino == held.inode &&
           info.st_dev == held.device;
}

void WaitWhileHeld(int fd)
{
    std::unique_lock lock(held.mutex);
    if (!IsHeld(fd))
        return;
    held.waiting = true;
    held.changed.notify_all();
    // Bounded, so that a test that fails ends rather than hangs.
    held.changed.wait_for(lock, std::chrono::seconds(30), [] { return held.inode == 0; });
    held.waiting = false;
}

} // namespace

// Stands in for the C library's pread in this test program; every read
// goes on to the real one, a held file's once it is let go.
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    WaitWhileHeld(fd);
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const auto realPread = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
    return realPread(fd, buffer, count, offset);
}

namespace {

// The columns of a log.
enum { kDate, kName, kAge, kTime, kScore };

constexpr int kWaitMs = 5000;

QByteArray Entry(const std::string& name, int percent)
{
    return QByteArray::fromStdString(ComposeLogEntry("15.01.2006", name, 12, 95, percent));
}

// More entries than the loader ranks at once, so their ranks are worked
// out on a helper thread; scores in an order of their own.
constexpr int kBigLog = 3000;

QByteArray BigLog()
{
    QByteArray bytes;
    for (int i = 0; i < kBigLog; ++i)
        bytes += Entry("Ученик " + std::to_string(i), i * 37 % 101);
    return bytes;
}

// Waits, within a bound, for `done` while the loader's events run.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

QStringList Names(const ResultsTableModel& table)
{
    QStringList names;
    for (const ResultRow& entry : table.entries())
        names << entry.name;
    return names;
}

// True when the table's ranks order its rows by score.
bool RankedByScore(const ResultsTableModel& table)
{
    std::vector<int> byRank(table.entries().size(), -1);
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.rank(row) < 0 || table.rank(row) >= table.rowCount())
            return false;
        byRank[std::size_t(table.rank(row))] = table.entry(row).percent;
    }
    return table.rankedColumn() == Column::Score && !byRank.empty() &&
           std::is_sorted(byRank.begin(), byRank.end());
}

class Loader : public ::testing::Test {
protected:
    ~Loader() override { LetGo(); }

    QString Write(const QString& name, const QByteArray& bytes,
                  QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(mode));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    // Delivered as the quiz delivers: written into tmp/, renamed into new/.
    // Each of another test, so no row becomes a repeat attempt.
    void Deliver(const QString& folder, std::int64_t seconds, const std::string& name)
    {
        const DeliveryName file{seconds,
                                1,
                                77,
                                "00112233aabbccdd",
                                "pc",
                                10 + int(seconds / 100 % 10),
                                AccountName(geteuid())};
        const QString fileName = QString::fromStdString(ComposeDeliveryName(file));
        Write(QStringLiteral("%1/tmp/%2").arg(folder, fileName), Entry(name, 80));
        ASSERT_TRUE(
            QFile::rename(dir_.filePath(QStringLiteral("%1/tmp/%2").arg(folder, fileName)),
                          dir_.filePath(QStringLiteral("%1/new/%2").arg(folder, fileName))));
    }

    // Reads of `path` wait from now on until LetGo().
    static void Hold(const QString& path)
    {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        const std::lock_guard lock(held.mutex);
        held.device = info.st_dev;
        held.inode = info.st_ino;
    }

    // True once a reading is waiting on the held file; the loader's events
    // run meanwhile, so its watcher may start that reading.
    static bool ReadingIsHeld()
    {
        return WaitUntil([] {
            const std::lock_guard lock(held.mutex);
            return held.waiting;
        });
    }

    static void LetGo()
    {
        const std::lock_guard lock(held.mutex);
        held.inode = 0;
        held.changed.notify_all();
    }

    // Opens `path` and waits for its first reading.
    void Open(const QString& path)
    {
        QSignalSpy arrived(&loader_, &ResultsLoader::readingArrived);
        loader_.open(path);
        ASSERT_TRUE(arrived.wait(kWaitMs));
    }

    QtTemporaryFolder dir_{"resultsloader"};
    ResultsLoader loader_;
};

// Each delivery arrives as rows inserted at their place by delivery time,
// never a reset; a FIFO planted under a delivery name is listed as damaged
// without the reading waiting for a writer, and a removed file's row goes.
TEST_F(Loader, AClassFolderGrowingWhileWatchedArrivesAsItsChanges)
{
    for (const char* sub : {"class/new", "class/tmp"})
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QString::fromLatin1(sub))));
    Deliver(QStringLiteral("class"), 1700000100, "Первый");
    Deliver(QStringLiteral("class"), 1700000400, "Четвёртый");
    QSignalSpy arrived(&loader_, &ResultsLoader::readingArrived);
    loader_.open(dir_.filePath(QStringLiteral("class")));
    ASSERT_TRUE(arrived.wait(kWaitMs));
    const auto first = arrived.takeFirst().at(0).value<ArrivedReading>();
    EXPECT_TRUE(first.classFolder);
    EXPECT_TRUE(first.firstRows);
    const ResultsTableModel& table = *loader_.table();
    ASSERT_EQ(Names(table), (QStringList{"Первый", "Четвёртый"}));

    QSignalSpy resets(loader_.table(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(loader_.table(), &QAbstractItemModel::rowsInserted);
    Deliver(QStringLiteral("class"), 1700000500, "Пятый");
    EXPECT_TRUE(WaitUntil([&] { return table.rowCount() == 3; }));
    // A late one from an outbox lands among the earlier rows.
    Deliver(QStringLiteral("class"), 1700000200, "Второй");
    Deliver(QStringLiteral("class"), 1700000300, "Третий");
    EXPECT_TRUE(WaitUntil([&] { return table.rowCount() == 5; }));
    EXPECT_EQ(Names(table), (QStringList{"Первый", "Второй", "Третий", "Четвёртый", "Пятый"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(inserts.count(), 2);

    const DeliveryName planted{1700000600, 1, 77, "00112233aabbccdd", "pc", 13, "someone"};
    const QString fifo = dir_.filePath(QStringLiteral("class/new/") +
                                       QString::fromStdString(ComposeDeliveryName(planted)));
    arrived.clear();
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::vector<DamagedBlock> damaged;
    EXPECT_TRUE(WaitUntil([&] {
        if (!arrived.isEmpty())
            damaged = arrived.takeFirst().at(0).value<ArrivedReading>().damaged;
        return !damaged.empty();
    }));
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].reason,
              QStringLiteral("не обычный файл (канал или устройство): не открывается"));
    EXPECT_EQ(table.rowCount(), 5);

    ASSERT_TRUE(QFile::remove(dir_.filePath(QStringLiteral("class/new/")) + table.entry(2).file));
    EXPECT_TRUE(WaitUntil([&] { return table.rowCount() == 4; }));
    EXPECT_EQ(Names(table), (QStringList{"Первый", "Второй", "Четвёртый", "Пятый"}));
    EXPECT_EQ(resets.count(), 0);
}

// A log swapped for a FIFO is refused at once with the reason, the rows
// read before stay, and the log read again once it is back.
TEST_F(Loader, ALogTurnedIntoAFifoIsRefusedAndItsRowsStay)
{
    const QString log = Write(QStringLiteral("rezultat.txt"), Entry("Иван", 80));
    Open(log);
    QSignalSpy failed(&loader_, &ResultsLoader::readingFailed);
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    EXPECT_TRUE(WaitUntil([&] {
        return !failed.isEmpty() && failed.last().at(0).toString().contains(
                                        QStringLiteral("не обычный файл (канал или устройство)"));
    })) << (failed.isEmpty() ? std::string("nothing failed")
                             : failed.last().at(0).toString().toStdString());
    EXPECT_EQ(Names(*loader_.table()), QStringList{"Иван"});

    ASSERT_TRUE(QFile::remove(log));
    Write(QStringLiteral("rezultat.txt"), Entry("Мария", 90));
    EXPECT_TRUE(WaitUntil([&] { return Names(*loader_.table()) == QStringList{"Мария"}; }));
}

// While a read does not return, stopping gives up after its bound instead
// of waiting, and another source opens at once; when the stuck read ends at
// last, what it read is dropped and the other source is shown.
TEST_F(Loader, AStuckReadHoldsUpNeitherStopNorAnotherSource)
{
    const QString stuck = Write(QStringLiteral("stuck.txt"), Entry("Застрявший", 10));
    const QString other = Write(QStringLiteral("other.txt"), Entry("Другой", 90));
    Hold(stuck);
    QSignalSpy arrived(&loader_, &ResultsLoader::readingArrived);
    loader_.open(stuck);
    ASSERT_TRUE(ReadingIsHeld());
    EXPECT_TRUE(loader_.reading());
    EXPECT_FALSE(loader_.stop(50));

    EXPECT_TRUE(loader_.open(other));
    EXPECT_EQ(loader_.source(), other);
    EXPECT_EQ(loader_.table()->rowCount(), 0);
    LetGo();
    ASSERT_TRUE(arrived.wait(kWaitMs));
    EXPECT_EQ(Names(*loader_.table()), QStringList{"Другой"});
    EXPECT_TRUE(loader_.stop(kWaitMs));
    EXPECT_EQ(arrived.count(), 1);
}

// A reading stopped part-way may hold only part of its source: opened
// again, the source is shown from a reading of its own, whole.
TEST_F(Loader, AStoppedReadingIsNeverShown)
{
    const QString log = Write(QStringLiteral("rezultat.txt"),
                              Entry("Иван", 80) + Entry("Мария", 90) + Entry("Оля", 70));
    Hold(log);
    QSignalSpy arrived(&loader_, &ResultsLoader::readingArrived);
    loader_.open(log);
    ASSERT_TRUE(ReadingIsHeld());
    EXPECT_FALSE(loader_.stop(50));
    EXPECT_FALSE(loader_.open(log));
    LetGo();
    ASSERT_TRUE(arrived.wait(kWaitMs));
    EXPECT_EQ(Names(*loader_.table()), (QStringList{"Иван", "Мария", "Оля"}));
}

// A change seen while a read is stuck is not lost: the loader reads once
// more right after it, bringing what was added meanwhile.
TEST_F(Loader, AChangeDuringAStuckReadIsReadRightAfterIt)
{
    const QString log = Write(QStringLiteral("rezultat.txt"), Entry("Иван", 80));
    Open(log);
    Hold(log);
    Write(QStringLiteral("rezultat.txt"), Entry("Мария", 90), QIODevice::Append);
    ASSERT_TRUE(ReadingIsHeld());
    QSignalSpy changed(loader_.watcher(), &SourceWatcher::changed);
    Write(QStringLiteral("rezultat.txt"), Entry("Оля", 70), QIODevice::Append);
    ASSERT_TRUE(changed.wait(kWaitMs));
    EXPECT_TRUE(loader_.reading());
    LetGo();
    EXPECT_TRUE(WaitUntil([&] { return loader_.table()->rowCount() == 3; }));
    EXPECT_EQ(Names(*loader_.table()), (QStringList{"Иван", "Мария", "Оля"}));
}

// Ranks worked out for rows that changed before they arrived are dropped,
// and the rows as they are ranked again: the scores turned round would
// otherwise come in the opposite order.
TEST_F(Loader, RanksOfRowsChangedBeforeTheyArriveAreDropped)
{
    Open(Write(QStringLiteral("big.txt"), BigLog()));
    QSignalSpy ranked(&loader_, &ResultsLoader::ranksArrived);
    loader_.sortBy(kScore);
    // Before the ranks can arrive, as a reading would change them.
    std::vector<ResultRow> turned = loader_.table()->entries();
    for (ResultRow& entry : turned)
        entry.percent = 100 - entry.percent;
    loader_.table()->setEntries(std::move(turned), false);
    ASSERT_TRUE(ranked.wait(kWaitMs));
    EXPECT_TRUE(RankedByScore(*loader_.table()));
}

// Sorted by one column, then another, while a reading is held: the ranks
// come with the reading, of the column asked for last, and none before it.
TEST_F(Loader, ASortAskedDuringAReadingComesWithIt)
{
    const QString log = Write(QStringLiteral("big.txt"), BigLog());
    Open(log);
    Hold(log);
    Write(QStringLiteral("big.txt"), Entry("Новый", 55), QIODevice::Append);
    ASSERT_TRUE(ReadingIsHeld());
    QSignalSpy ranked(&loader_, &ResultsLoader::ranksArrived);
    QSignalSpy arrived(&loader_, &ResultsLoader::readingArrived);
    loader_.sortBy(kName);
    loader_.sortBy(kScore);
    LetGo();
    ASSERT_TRUE(arrived.wait(kWaitMs));
    EXPECT_EQ(ranked.count(), 0);
    EXPECT_EQ(loader_.table()->rowCount(), kBigLog + 1);
    EXPECT_TRUE(RankedByScore(*loader_.table()));
}

// Where the system's notification cannot be had (a log whose folder does
// not exist yet), the watcher polls, and sees the log when it comes.
TEST_F(Loader, AWatchThatCannotBeSetPollsInstead)
{
    SourceWatcher watcher;
    watcher.setPollInterval(50);
    const QString later = dir_.filePath(QStringLiteral("later/rezultat.txt"));
    watcher.watch(later, false);
    EXPECT_TRUE(watcher.polling());
    QSignalSpy changed(&watcher, &SourceWatcher::changed);
    ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("later"))));
    Write(QStringLiteral("later/rezultat.txt"), Entry("Иван", 80));
    EXPECT_TRUE(changed.wait(kWaitMs));
}

TEST(NetworkFileSystem, IsToldByItsType)
{
    for (const char* type : {"nfs4", "cifs", "NFS", "fuse.sshfs"})
        EXPECT_TRUE(IsNetworkFileSystem(type)) << type;
    for (const char* type : {"ext4", "tmpfs", "fuse", ""})
        EXPECT_FALSE(IsNetworkFileSystem(type)) << type;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
