// A class folder on disk: one entry per delivered file, named the way the
// quiz names them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <chrono>
#include <ctime>
#include <thread>

#include "base/systemerrors.h"
#include "childprocess.h"
#include "saving/deliveryname.h"
#include "qtfolder.h"
#include "core/resultlog/logentry.h"
#include "reading/classfolderreader.h"
#include "core/classresults/columns.h"
#include "reading/resultsource.h"
#include "reading/seenindex.h"
#include "testfile/testrun.h"

namespace {

const DateReading kRussianDates{DateOrder::DMY, U'.', 2026};

class ClassFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sub : {"tmp", "new"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(sub));
    }

    QString Deliver(const char* sub, std::int64_t seconds, const std::string& computer, int test,
                    const std::string& user, const std::string& bytes)
    {
        const QString fileName = NameFor(seconds, computer, test, user);
        Write(QStringLiteral("%1/%2").arg(QLatin1String(sub), fileName), bytes);
        return fileName;
    }

    // `teacherTest` names a teacher's test's run (its test code 0).
    static QString NameFor(std::int64_t seconds, const std::string& computer, int test,
                           const std::string& user, const char* teacherTest = "")
    {
        DeliveryName name;
        name.seconds = seconds;
        name.microseconds = 123456;
        name.process = 4242;
        name.random = "0123456789abcdef";
        name.computer = computer;
        name.testCode = test;
        name.user = user;
        name.teacherTest = teacherTest;
        return QString::fromStdString(ComposeDeliveryName(name));
    }

    void Write(const QString& relative, const std::string& bytes)
    {
        QDir(root_.path()).mkpath(QFileInfo(relative).path());
        QFile file(QDir(root_.path()).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    QString Path() const { return root_.path(); }
    std::string In(const QString& relative) const
    {
        return QDir(root_.path()).filePath(relative).toStdString();
    }

private:
    QtTemporaryFolder root_{"classfolderreader"};
};

// The run record the quiz writes for a run of "drobi-7a" titled `title`,
// with its key or from its pupils' copy, delivered as `delivery`.
std::string DrobiRecord(const char* title, bool withoutKey, const QString& delivery,
                        int seconds = 0)
{
    ::Test test;
    test.id = QStringLiteral("drobi-7a");
    test.title = QString::fromUtf8(title);
    test.withoutKey = withoutKey;
    TestRunRecord record;
    record.testId = test.id;
    record.testTitle = test.title;
    record.withoutKey = withoutKey;
    record.seconds = seconds;
    record.deliveryName = delivery;
    return ComposeTestRunRecord(test, record);
}

// Dated by the day of `seconds`, as the quiz's date box offers.
std::string EntryOn(std::int64_t seconds, const std::string& name, int percent)
{
    return ComposeLogEntry(QDateTime::fromSecsSinceEpoch(seconds)
                               .date()
                               .toString(QStringLiteral("dd.MM.yyyy"))
                               .toStdString(),
                           name, 12, 95, percent);
}

// Dated today, as the quiz's date box offers: the save times in the names
// of the entries whose marks are looked at are today's.
std::string Entry(const std::string& name, int percent)
{
    return EntryOn(std::time(nullptr), name, percent);
}

TEST_F(ClassFolder, AnEntryOfATeachersTestIsReadBesideTheBuiltInOnes)
{
    Deliver("new", 1700000100, "class-01", 13, "ivan", Entry("Иван", 80));
    Write(QStringLiteral("new/") + NameFor(1700000200, "class-02", 0, "maria", "drobi-7a"),
          Entry("Мария", 57));

    const RowsReading reading = ReadClassFolder(Path(), kRussianDates);
    ASSERT_EQ(reading.entries.size(), 2u);
    EXPECT_TRUE(reading.damaged.empty());
    EXPECT_EQ(reading.entries[1].name, QStringLiteral("Мария"));
    EXPECT_EQ(reading.entries[1].percent, 57);
    EXPECT_EQ(reading.entries[1].user, QStringLiteral("maria"));
}

// A teacher's test's entry is shown by the title its run record gives,
// composed here as the quiz composes it; the record arrives after its
// entry, so a reading before it shows the test's id and the next the title.
TEST_F(ClassFolder, ATeachersTestIsNamedByTheTitleInItsRunRecord)
{
    const QString file = NameFor(1700000200, "class-02", 0, "maria", "drobi-7a");
    Write(QStringLiteral("new/") + file, Entry("Мария", 57));

    ClassFolderReader reader(Path());
    RowsReading reading = reader.read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].teacherTest, QStringLiteral("drobi-7a"));
    EXPECT_TRUE(reading.entries[0].testTitle.isEmpty());
    EXPECT_EQ(ShownTestName(reading.entries[0]), QStringLiteral("тест учителя drobi-7a"));

    const QString runFile = QStringLiteral("new/") + file + QLatin1String(kRunRecordSuffix);
    Write(runFile, DrobiRecord("Дроби, 7 «А»", false, file));
    reading = reader.read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_TRUE(reading.damaged.empty());
    EXPECT_EQ(reading.entries[0].testTitle, QStringLiteral("Дроби, 7 «А»"));
    EXPECT_EQ(CellText(reading.entries[0], Column::Test), QStringLiteral("Дроби, 7 «А»"));

    // A file there that is no such record names nothing.
    Write(runFile, R"({"format":"zachet-run/1","test":{"title":"Подлог"}})"
                   "\n");
    reading = reader.read(kRussianDates);
    EXPECT_EQ(ShownTestName(reading.entries[0]), QStringLiteral("тест учителя drobi-7a"));
}

// A pupils' copy leaves its run record alone: a row of its own, of the
// account, the save time and the test's title, not scored and not counted.
// A record of a run with the key is its entry's, never a row; one under
// another delivery's name is told.
TEST_F(ClassFolder, APupilsCopysLoneRecordIsARowNotScored)
{
    const QString delivery = NameFor(1700000300, "class-03", 0, "petr", "drobi-7a");
    Write(QStringLiteral("new/") + delivery + QLatin1String(kRunRecordSuffix),
          DrobiRecord("Дроби", true, delivery, 300));
    const QString keyed = NameFor(1700000310, "class-03", 0, "petr", "drobi-7a");
    Write(QStringLiteral("new/") + keyed + QLatin1String(kRunRecordSuffix),
          DrobiRecord("Дроби", false, keyed, 300));
    const QString misnamed =
        NameFor(1700000320, "class-03", 0, "petr", "drobi-7a") + QLatin1String(kRunRecordSuffix);
    Write(QStringLiteral("new/") + misnamed, DrobiRecord("Дроби", true, delivery, 300));

    const RowsReading reading = ReadClassFolder(Path(), kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    const ResultRow& row = reading.entries[0];
    EXPECT_TRUE(row.unscored);
    EXPECT_EQ(row.name, QStringLiteral("petr"));
    EXPECT_EQ(row.seconds, 300);
    EXPECT_EQ(row.deliveredAt, 1700000300);
    EXPECT_TRUE(row.date.has_value());
    EXPECT_EQ(CellText(row, Column::Test), QStringLiteral("Дроби"));
    EXPECT_EQ(CellText(row, Column::Score), QStringLiteral("не оценено"));
    EXPECT_FALSE(IsCounted(row, false, false));
    ASSERT_EQ(reading.damaged.size(), 1u);
    EXPECT_EQ(reading.damaged[0].file, misnamed);
}

TEST_F(ClassFolder, OneEntryPerFileWithTestComputerAndUser)
{
    Deliver("new", 1700000300, "class-03", 33, "petya", Entry("Петя", 60));
    Deliver("new", 1700000100, "Кабинет 1", 13, "ivan.p", Entry("Иван", 80));
    Deliver("cur", 1700000200, "class-02", 23, "maria", Entry("Мария", 100));
    // Not read: a writer's scratch, a stray file, a backup of an entry.
    Deliver("tmp", 1700000400, "class-04", 13, "olga", Entry("Ольга", 20));
    Write(QStringLiteral("new/notes.txt"), Entry("Заметка", 1));
    const QString backup = Deliver("new", 1700000500, "class-05", 13, "x", Entry("Копия", 1));
    QFile::rename(QDir(Path()).filePath(QStringLiteral("new/") + backup),
                  QDir(Path()).filePath(QStringLiteral("new/") + backup + QStringLiteral("~")));

    const RowsReading reading = ReadClassFolder(Path(), kRussianDates);
    ASSERT_EQ(reading.entries.size(), 3u);
    EXPECT_TRUE(reading.damaged.empty());
    const ResultRow& first = reading.entries[0]; // by delivery time
    EXPECT_EQ(first.name, QStringLiteral("Иван"));
    EXPECT_EQ(first.computer, QStringLiteral("Кабинет 1"));
    EXPECT_EQ(first.user, QStringLiteral("ivan.p"));
    EXPECT_EQ(first.testCode, 13);
    EXPECT_EQ(first.percent, 80);
    EXPECT_EQ(first.deliveredAt, 1700000100);
    EXPECT_TRUE(first.file.startsWith(QStringLiteral("1700000100.M123456P4242R")));
    EXPECT_EQ(reading.entries[1].computer, QStringLiteral("class-02"));
    EXPECT_EQ(reading.entries[1].testCode, 23);
    EXPECT_EQ(reading.entries[2].user, QStringLiteral("petya"));
}

TEST_F(ClassFolder, DamagedFilesAreNamed)
{
    const QString torn =
        Deliver("new", 1700000100, "pc1", 13, "a", Entry("Иван", 80).substr(0, 20));
    const QString twice =
        Deliver("new", 1700000200, "pc2", 13, "b", Entry("Мария", 90) + Entry("Мария", 90));
    Deliver("new", 1700000300, "pc3", 13, "c", Entry("Петя", 70));

    const RowsReading reading = ReadClassFolder(Path(), kRussianDates);
    ASSERT_EQ(reading.entries.size(), 2u);
    EXPECT_EQ(reading.entries[0].name, QStringLiteral("Мария"));
    EXPECT_EQ(reading.entries[1].name, QStringLiteral("Петя"));
    ASSERT_EQ(reading.damaged.size(), 2u);
    EXPECT_EQ(reading.damaged[0].file, torn);
    EXPECT_EQ(reading.damaged[0].firstLine, 1);
    EXPECT_EQ(reading.damaged[0].lastLine, 2);
    EXPECT_EQ(reading.damaged[1].file, twice);
}

// What a pupil's account sees of new/ (write and search, no read): the
// reader says it may not list the folder instead of showing nothing.
TEST_F(ClassFolder, UnlistableFolderIsReported)
{
    Deliver("new", 1700000100, "pc1", 13, "a", Entry("Иван", 80));
    const QFileDevice::Permissions search = QFileDevice::ExeOwner | QFileDevice::ExeOther;
    ASSERT_TRUE(
        QFile::setPermissions(Path(), search | QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(Path() + QStringLiteral("/new"),
                                      search | QFileDevice::WriteOwner | QFileDevice::WriteOther));
    const auto reported = [this] {
        const RowsReading reading = ReadClassFolder(Path(), kRussianDates);
        return reading.entries.empty() && reading.damaged.size() == 1 &&
               reading.damaged[0].file == QStringLiteral("new/") &&
               reading.damaged[0].reason == QStringLiteral("нет прав на чтение списка папки");
    };
    // Root lists anything: the check runs as an ordinary user.
    EXPECT_EQ(RunAsOrdinaryUser(reported), UserCheck::Passed)
        << "not reported, or no ordinary user to be";
    QFile::setPermissions(Path() + QStringLiteral("/new"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ClassFolder, OpenedThroughReadResults)
{
    Deliver("new", 1700000100, "pc1", 13, "a", Entry("Иван", 80));
    const ResultsReading reading = ReadResults(Path(), kRussianDates);
    EXPECT_TRUE(reading.classFolder);
    EXPECT_TRUE(reading.error.isEmpty());
    EXPECT_EQ(reading.log.entries.size(), 1u);
}

TEST_F(ClassFolder, EmptyFolderSaysSo)
{
    const ResultsReading reading = ReadResults(Path(), kRussianDates);
    EXPECT_TRUE(reading.classFolder);
    EXPECT_TRUE(reading.log.entries.empty());
    EXPECT_TRUE(reading.notice.contains(QStringLiteral("пока нет результатов")));
}

// What a pupil can put into new/ under a delivery name: none of it may stop
// the reading, each is named with its reason, and the genuine entry shows.
TEST_F(ClassFolder, PlantedFilesAreSkippedWithTheirReason)
{
    Deliver("new", 1700000100, "pc1", 13, "a", Entry("Иван", 80));
    const QString fifo = NameFor(1700000200, "pc2", 13, "b");
    ASSERT_EQ(mkfifo(In("new/" + fifo).c_str(), 0600), 0);
    const QString fifoLink = NameFor(1700000300, "pc3", 13, "c");
    ASSERT_EQ(symlink(In("new/" + fifo).c_str(), In("new/" + fifoLink).c_str()), 0);
    const QString deviceLink = NameFor(1700000400, "pc4", 13, "d");
    ASSERT_EQ(symlink("/dev/zero", In("new/" + deviceLink).c_str()), 0);
    const QString folder = NameFor(1700000500, "pc5", 13, "e");
    ASSERT_TRUE(QDir(Path()).mkpath(QStringLiteral("new/") + folder));
    const QString huge =
        Deliver("new", 1700000600, "pc6", 13, "f", std::string(kMaxEntryFile + 1, 'x'));

    const RowsReading reading = ReadClassFolder(Path(), kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].name, QStringLiteral("Иван"));
    const std::vector<std::pair<QString, QString>> expected = {
        {fifo, QStringLiteral("не обычный файл (канал или устройство): не открывается")},
        {fifoLink, QStringLiteral("символическая ссылка, а не файл записи: не открывается")},
        {deviceLink, QStringLiteral("символическая ссылка, а не файл записи: не открывается")},
        {folder, QStringLiteral("папка, а не файл записи: пропущена")},
        {huge,
         QStringLiteral("файл слишком велик для записи результата (65537 байт): не читается")},
    };
    ASSERT_EQ(reading.damaged.size(), expected.size());
    for (const auto& [file, reason] : expected) {
        const auto found =
            std::find_if(reading.damaged.begin(), reading.damaged.end(),
                         [&](const DamagedBlock& block) { return block.file == file; });
        ASSERT_NE(found, reading.damaged.end()) << file.toStdString();
        EXPECT_EQ(found->reason, reason) << file.toStdString();
    }
}

// A file swapped between a FIFO and a regular file while the folder is read
// again and again: every reading ends, and the genuine entry is always there.
TEST_F(ClassFolder, SwapperNeverStopsTheReading)
{
    Deliver("new", 1700000100, "pc1", 13, "a", Entry("Иван", 80));
    const std::string swapped = In("new/" + NameFor(1700000200, "pc2", 13, "b"));
    const std::string regular = In("tmp/regular");
    const std::string fifo = In("tmp/fifo");
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        for (int i = 0; !done; ++i) {
            if (i % 2 == 0) {
                std::FILE* file = std::fopen(regular.c_str(), "wb");
                std::fputs(Entry("Подмена", 1).c_str(), file);
                std::fclose(file);
                std::rename(regular.c_str(), swapped.c_str());
            } else {
                mkfifo(fifo.c_str(), 0600);
                std::rename(fifo.c_str(), swapped.c_str());
            }
        }
    });
    ClassFolderReader reader(Path());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
        const RowsReading reading = reader.read(kRussianDates);
        ASSERT_GE(reading.entries.size(), 1u);
        EXPECT_EQ(reading.entries[0].name, QStringLiteral("Иван"));
    }
    done = true;
    swapper.join();
}

// A reading is asked to stop: it ends at once with part of the folder.
TEST_F(ClassFolder, StopEndsTheReading)
{
    for (int i = 0; i < 50; ++i)
        Deliver("new", 1700000100 + i, "pc1", 13, "a", Entry("Иван", i));
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(ClassFolderReader(Path()).read(kRussianDates, &stop).entries.empty());
}

// Only new and changed files are read again: one that is unchanged is
// taken from the last reading, one rewritten in place is read anew.
TEST_F(ClassFolder, ReadsAgainOnlyWhatChanged)
{
    Deliver("new", 1700000100, "pc1", 13, "a", Entry("Иван", 80));
    const QString second = Deliver("new", 1700000200, "pc2", 13, "b", Entry("Мария", 90));
    ClassFolderReader reader(Path());
    ASSERT_EQ(reader.read(kRussianDates).entries.size(), 2u);
    EXPECT_EQ(reader.filesOpened(), 2);
    Deliver("new", 1700000300, "pc3", 13, "c", Entry("Петя", 70));
    RowsReading reading = reader.read(kRussianDates);
    EXPECT_EQ(reader.filesOpened(), 1);
    ASSERT_EQ(reading.entries.size(), 3u);
    EXPECT_EQ(reading.entries[2].name, QStringLiteral("Петя"));
    Write(QStringLiteral("new/") + second,
          Entry("Мария", 100) + "  "); // another size, whatever the clock says
    // Read less than a second ago: left for the next reading, which is asked for.
    reading = reader.read(kRussianDates);
    EXPECT_EQ(reader.filesOpened(), 0);
    EXPECT_TRUE(reader.changesLeft());
    EXPECT_EQ(reading.entries[1].percent, 90);
    std::this_thread::sleep_for(kReadAgainAfter);
    reading = reader.read(kRussianDates);
    EXPECT_EQ(reader.filesOpened(), 1);
    EXPECT_FALSE(reader.changesLeft());
    EXPECT_EQ(reading.entries[1].percent, 100);
    QFile::remove(QString::fromStdString(In("new/" + second)));
    EXPECT_EQ(reader.read(kRussianDates).entries.size(), 2u);
    EXPECT_EQ(reader.filesOpened(), 0);
}

// Entries made by a pupil's own account (`nobody`), as on the server.
class PupilDeliveries : public ClassFolder {
protected:
    void SetUp() override
    {
        ClassFolder::SetUp();
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to act as another account";
        for (const char* sub : {"", "/new", "/tmp", "/cur"}) {
            QDir().mkpath(Path() + QLatin1String(sub));
            ASSERT_EQ(chmod((Path() + QLatin1String(sub)).toStdString().c_str(), 0777), 0);
        }
        index_ = QDir(Path()).filePath(QStringLiteral("teacher/seen-entries.txt"));
        witness_ = QDir(Path()).filePath(QStringLiteral("teacher-config/seen-generation.txt"));
    }

    // An empty class folder again, and no record of entries seen.
    void Clear()
    {
        QDir root(Path());
        for (const QString& name :
             root.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFileInfo(root.filePath(name)).isDir() ? QDir(root.filePath(name)).removeRecursively()
                                                   : root.remove(name);
        }
        SetUp();
    }

    // Runs `body` as `nobody`; true when it succeeded.
    static bool AsPupil(const std::function<bool()>& body)
    {
        return RunInChild([&] { return BecomeUser(65534, 65534) && body() ? 0 : 1; }) == 0;
    }

    static bool WriteFile(const std::string& path, const std::string& bytes)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }

    // Sets the modification time `seconds` back, as `touch -d` would.
    static bool SetTimeBack(const std::string& path, int seconds)
    {
        const timeval now{std::time(nullptr) - seconds, 0};
        const timeval times[2] = {now, now};
        return utimes(path.c_str(), times) == 0;
    }

    const ResultRow* Find(const RowsReading& reading, const QString& file)
    {
        for (const ResultRow& entry : reading.entries) {
            if (entry.file == file)
                return &entry;
        }
        return nullptr;
    }

    QString index_;
    QString witness_;
};

TEST_F(PupilDeliveries, OwnerIsShownAndForgedOrRewrittenEntriesAreMarked)
{
    const std::int64_t now = std::time(nullptr);
    const QString own = NameFor(now, "pc1", 13, "nobody");
    const QString forged = NameFor(now, "pc1", 23, "ivan");
    const QString rewritten = NameFor(now, "pc1", 33, "nobody");
    // Saved three days ago, delivered from the outbox only now.
    const QString late = NameFor(now - 3 * 24 * 3600, "pc1", 12, "nobody");
    ASSERT_TRUE(AsPupil([&] {
        return WriteFile(In("new/" + own), Entry("Я", 50)) &&
               WriteFile(In("new/" + forged), Entry("Иван", 100)) &&
               WriteFile(In("new/" + rewritten), Entry("Я", 10)) &&
               WriteFile(In("new/" + late), EntryOn(now - 3 * 24 * 3600, "Я", 60));
    }));
    ClassFolderReader teacher(Path(), {index_, witness_});
    RowsReading reading = teacher.read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 4u);
    for (const ResultRow& entry : reading.entries)
        EXPECT_EQ(entry.owner, QStringLiteral("nobody"));
    EXPECT_EQ(Find(reading, own)->marks, 0u);
    EXPECT_EQ(Find(reading, late)->marks, 0u);
    EXPECT_EQ(Find(reading, forged)->marks, unsigned(kSavedForAnotherUser));
    EXPECT_EQ(MarksText(*Find(reading, forged)),
              QStringLiteral("сдано от имени другого пользователя (ivan)"));
    EXPECT_EQ(UserText(*Find(reading, forged)), QStringLiteral("nobody"));

    // chmod, a new score, the old time back, chmod back: only the times change.
    std::this_thread::sleep_for(kReadAgainAfter); // the reader looks once a second
    ASSERT_TRUE(AsPupil([&] {
        const std::string path = In("new/" + rewritten);
        return chmod(path.c_str(), 0600) == 0 && WriteFile(path, Entry("Я", 100)) &&
               SetTimeBack(path, 3600) && chmod(path.c_str(), 0040) == 0;
    }));
    reading = teacher.read(kRussianDates);
    EXPECT_EQ(Find(reading, rewritten)->percent, 100);
    EXPECT_EQ(Find(reading, rewritten)->marks, unsigned(kChangedAfterDelivery));
    EXPECT_EQ(Find(reading, own)->marks, 0u);
    // A program that never saw it tells by the times alone.
    EXPECT_EQ(Find(ClassFolderReader(Path()).read(kRussianDates), rewritten)->marks,
              unsigned(kChangedAfterDelivery));
    // The record of what was seen outlives the program.
    EXPECT_EQ(
        Find(ClassFolderReader(Path(), {index_, witness_}).read(kRussianDates), rewritten)->marks,
        unsigned(kChangedAfterDelivery));
}

// The teacher moves an entry the program has shown into another folder,
// long after it was delivered: its status-change time is new, its
// modification time old, but it is the same file with the same bytes.
TEST_F(PupilDeliveries, EntryMovedByTheTeacherIsNotMarked)
{
    const QString name = NameFor(std::time(nullptr) - 3600, "pc1", 13, "nobody");
    ASSERT_TRUE(AsPupil([&] { return WriteFile(In("new/" + name), Entry("Я", 50)); }));
    ASSERT_EQ(ClassFolderReader(Path(), {index_, witness_}).read(kRussianDates).entries.at(0).marks,
              0u);
    // An hour passes (its write now lies an hour back), then the move.
    ASSERT_TRUE(SetTimeBack(In("new/" + name), 3600));
    ASSERT_TRUE(QDir(Path()).rename(QStringLiteral("new/") + name, QStringLiteral("cur/") + name));
    const RowsReading reading = ClassFolderReader(Path(), {index_, witness_}).read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].marks, 0u);
    // Without the record the times alone could not tell it from a rewrite.
    EXPECT_EQ(ClassFolderReader(Path()).read(kRussianDates).entries.at(0).marks,
              unsigned(kChangedAfterDelivery));
}

// What a pupil can do to their own entry after the teacher's program has
// seen it, each caught by the bytes seen under its name whatever the times
// say: a new file renamed over it (both times "now"), `sed -i`, a rewrite
// in place with its time set back.
TEST_F(PupilDeliveries, EveryWayOfRewritingASeenEntryIsMarked)
{
    const std::int64_t now = std::time(nullptr);
    struct Attack {
        const char* how;
        std::function<bool(const std::string& path, const std::string& tmp)> run;
    };
    const std::vector<Attack> attacks = {
        {"rename over",
         [](const std::string& path, const std::string& tmp) {
             return WriteFile(tmp, Entry("Я", 100)) && std::rename(tmp.c_str(), path.c_str()) == 0;
         }},
        {"sed -i",
         [](const std::string& path, const std::string&) {
             return chmod(path.c_str(), 0600) == 0 &&
                    std::system(("sed -i 's/ 10%/ 100%/' '" + path + "'").c_str()) == 0;
         }},
        {"rewrite in place, time set back",
         [](const std::string& path, const std::string&) {
             return chmod(path.c_str(), 0600) == 0 && WriteFile(path, Entry("Я", 100)) &&
                    SetTimeBack(path, 3600) && chmod(path.c_str(), 0040) == 0;
         }},
    };
    for (std::size_t k = 0; k < attacks.size(); ++k) {
        const QString name = NameFor(now, "pc" + std::to_string(k), 13, "nobody");
        ASSERT_TRUE(AsPupil([&] { return WriteFile(In("new/" + name), Entry("Я", 10)); }));
    }
    ClassFolderReader teacher(Path(), {index_, witness_});
    RowsReading reading = teacher.read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), attacks.size());
    for (const ResultRow& entry : reading.entries)
        ASSERT_EQ(entry.marks, 0u) << entry.file.toStdString();
    std::this_thread::sleep_for(kReadAgainAfter); // the reader looks once a second
    for (std::size_t k = 0; k < attacks.size(); ++k) {
        const std::string path = In("new/" + NameFor(now, "pc" + std::to_string(k), 13, "nobody"));
        ASSERT_TRUE(AsPupil([&] { return attacks[k].run(path, In("tmp/x")); })) << attacks[k].how;
    }
    // The program that saw them, and a fresh start with the same record.
    for (const RowsReading& again :
         {teacher.read(kRussianDates),
          ClassFolderReader(Path(), {index_, witness_}).read(kRussianDates)}) {
        ASSERT_EQ(again.entries.size(), attacks.size());
        for (std::size_t k = 0; k < attacks.size(); ++k) {
            const ResultRow* entry =
                Find(again, NameFor(now, "pc" + std::to_string(k), 13, "nobody"));
            EXPECT_EQ(entry->percent, 100) << attacks[k].how;
            EXPECT_EQ(entry->marks, unsigned(kChangedAfterDelivery)) << attacks[k].how;
            EXPECT_EQ(entry->check, DeliveryCheck::Checked) << attacks[k].how;
        }
    }
}

// The record of entries seen goes wrong in each way it can: the window is
// told why, and no entry is marked or cleared because of it. The entries
// were moved by the teacher an hour after they came (so their times alone
// would mark them all), and one of them was then rewritten by its pupil.
TEST_F(PupilDeliveries, TroubleWithTheRecordMarksNothingWrongly)
{
    const std::int64_t now = std::time(nullptr);
    constexpr int kEntries = 12;
    struct Trouble {
        const char* what;
        std::function<void(const std::string& index)> make;
        const char* told;
    };
    const std::vector<Trouble> troubles = {
        {"cut in half",
         [](const std::string& index) {
             ASSERT_EQ(truncate(index.c_str(), QFileInfo(QString::fromStdString(index)).size() / 2),
                       0);
         },
         "файл повреждён или обрезан"},
        {"cut at a line end",
         [](const std::string& index) {
             QFile file(QString::fromStdString(index));
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             QByteArray bytes = file.readAll();
             file.close();
             bytes.truncate(bytes.indexOf('\n', bytes.size() / 2) + 1); // whole lines, no count
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(bytes);
         },
         "файл повреждён или обрезан"},
        {"deleted", [](const std::string& index) { ASSERT_EQ(unlink(index.c_str()), 0); },
         "файл удалён"},
        {"a FIFO in its place",
         [](const std::string& index) {
             ASSERT_EQ(unlink(index.c_str()), 0);
             ASSERT_EQ(mkfifo(index.c_str(), 0600), 0);
         },
         "канал или устройство"},
    };
    for (const Trouble& trouble : troubles) {
        SCOPED_TRACE(trouble.what);
        Clear();
        for (int k = 0; k < kEntries; ++k) {
            const QString name = NameFor(now - 3600, "pc" + std::to_string(k), 13, "nobody");
            ASSERT_TRUE(AsPupil([&] { return WriteFile(In("new/" + name), Entry("Я", 10 + k)); }));
        }
        const QString edited = NameFor(now - 3600, "pc0", 13, "nobody");
        {
            ClassFolderReader first(Path(), {index_, witness_});
            ASSERT_EQ(first.read(kRussianDates).entries.size(), std::size_t(kEntries));
            ASSERT_TRUE(first.indexProblem().isEmpty());
        }
        for (int k = 0; k < kEntries; ++k) {
            const QString name = NameFor(now - 3600, "pc" + std::to_string(k), 13, "nobody");
            ASSERT_TRUE(SetTimeBack(In("new/" + name), 3600));
            ASSERT_TRUE(QDir(Path()).rename("new/" + name, "cur/" + name));
        }
        ASSERT_TRUE(AsPupil([&] {
            const std::string path = In("cur/" + edited);
            return chmod(path.c_str(), 0600) == 0 && WriteFile(path, Entry("Я", 100)) &&
                   SetTimeBack(path, 7200);
        }));
        trouble.make(index_.toStdString());

        ClassFolderReader teacher(Path(), {index_, witness_});
        const RowsReading reading = teacher.read(kRussianDates);
        ASSERT_EQ(reading.entries.size(), std::size_t(kEntries));
        EXPECT_TRUE(teacher.indexProblem().contains(QString::fromUtf8(trouble.told)))
            << teacher.indexProblem().toStdString();
        int unchecked = 0;
        for (const ResultRow& entry : reading.entries) {
            if (entry.file == edited) {
                // Marked only where its record survived, never cleared.
                EXPECT_TRUE(entry.marks == kChangedAfterDelivery ||
                            entry.check == DeliveryCheck::Unchecked);
                continue;
            }
            EXPECT_EQ(entry.marks, 0u) << entry.file.toStdString();
            unchecked += entry.check == DeliveryCheck::Unchecked;
        }
        EXPECT_GT(unchecked, 0);
        // Once a sound record is written, a new delivery is judged again.
        const QString fresh = NameFor(now, "pc-new", 13, "nobody");
        ASSERT_TRUE(AsPupil([&] { return WriteFile(In("new/" + fresh), Entry("Я", 70)); }));
        const RowsReading withFresh = teacher.read(kRussianDates);
        const ResultRow* arrived = Find(withFresh, fresh);
        ASSERT_NE(arrived, nullptr);
        EXPECT_EQ(arrived->check, DeliveryCheck::Checked);
        EXPECT_EQ(arrived->marks, 0u);
        // A sound record takes its place: the next start says nothing more,
        // and what could not be checked stays so.
        ClassFolderReader later(Path(), {index_, witness_});
        const RowsReading again = later.read(kRussianDates);
        EXPECT_TRUE(later.indexProblem().isEmpty()) << later.indexProblem().toStdString();
        int stillUnchecked = 0;
        for (const ResultRow& entry : again.entries) {
            if (entry.file != edited) {
                EXPECT_EQ(entry.marks, 0u) << entry.file.toStdString();
            }
            stillUnchecked += entry.check == DeliveryCheck::Unchecked;
        }
        EXPECT_GE(stillUnchecked, unchecked);
    }
}

// A record that cannot be written (its folder is a file here; a full disk
// fails the same way): the window is told, and what was first seen now is
// not checked, as nothing of it outlives the program.
TEST_F(PupilDeliveries, ARecordThatCannotBeWrittenIsTold)
{
    const QString name = NameFor(std::time(nullptr), "pc1", 13, "nobody");
    ASSERT_TRUE(AsPupil([&] { return WriteFile(In("new/" + name), Entry("Я", 50)); }));
    Write(QStringLiteral("blocked"), "a file, not a folder");
    ClassFolderReader teacher(
        Path(), {QDir(Path()).filePath(QStringLiteral("blocked/seen.txt")), witness_});
    const RowsReading reading = teacher.read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].marks, 0u);
    EXPECT_EQ(reading.entries[0].check, DeliveryCheck::Unchecked);
    EXPECT_TRUE(teacher.indexProblem().contains(QStringLiteral("не сохранена")))
        << teacher.indexProblem().toStdString();
}

// The teacher's disk is full: the window is told why, what is first seen
// is not checked meanwhile, and once there is room again it is kept.
TEST_F(PupilDeliveries, AFullDiskIsToldAndNothingIsLost)
{
    const std::string disk = In("teacher-disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    if (std::system(("mount -t tmpfs -o size=16k tmpfs '" + disk + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string path;
        ~Unmount() { std::system(("umount '" + path + "'").c_str()); }
    } unmount{disk};
    // Filled up to the last block.
    std::system(("dd if=/dev/zero of='" + disk + "/filler' bs=1k 2>/dev/null").c_str());
    const QString name = NameFor(std::time(nullptr), "pc1", 13, "nobody");
    ASSERT_TRUE(AsPupil([&] { return WriteFile(In("new/" + name), Entry("Я", 50)); }));
    const QString index = QString::fromStdString(disk + "/seen.txt");
    ClassFolderReader teacher(Path(), {index, witness_});
    RowsReading reading = teacher.read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].check, DeliveryCheck::Unchecked);
    EXPECT_EQ(reading.entries[0].marks, 0u);
    EXPECT_TRUE(teacher.indexProblem().contains(QStringLiteral("не сохранена")))
        << teacher.indexProblem().toStdString();
    // The system's reason, in Russian.
    EXPECT_TRUE(teacher.indexProblem().contains(QString::fromStdString(SystemErrorText(ENOSPC))))
        << teacher.indexProblem().toStdString();

    ASSERT_EQ(unlink((disk + "/filler").c_str()), 0);
    const QString another = NameFor(std::time(nullptr), "pc2", 23, "nobody");
    ASSERT_TRUE(AsPupil([&] { return WriteFile(In("new/" + another), Entry("Я", 60)); }));
    reading = teacher.read(kRussianDates);
    EXPECT_TRUE(teacher.indexProblem().isEmpty()) << teacher.indexProblem().toStdString();
    for (const ResultRow& entry : reading.entries)
        EXPECT_EQ(entry.check, DeliveryCheck::Checked) << entry.file.toStdString();
    ClassFolderReader restarted(Path(), {index, witness_});
    for (const ResultRow& entry : restarted.read(kRussianDates).entries)
        EXPECT_EQ(entry.check, DeliveryCheck::Checked) << entry.file.toStdString();
}

// An administrator copies the class folder (cp -a) or restores it from an
// archive (tar x): every file gets a new status-change time, its write time
// is kept. Nothing is marked entry by entry; the copy is told instead. A
// pupil rewriting three of their own entries at once is not taken for one.
TEST_F(PupilDeliveries, ACopiedOrRestoredFolderIsToldApart)
{
    const std::int64_t now = std::time(nullptr);
    std::vector<QString> names;
    for (int k = 0; k < 6; ++k) {
        const uid_t pupil = k % 2 == 0 ? 65534 : 65533;
        const std::string user = pupil == 65534 ? "nobody" : "#65533";
        const std::int64_t saved = now - (k + 1) * 24 * 3600; // delivered on six days
        // Each of its own test, so no two are attempts of one.
        names.push_back(NameFor(saved, "pc" + std::to_string(k), 11 + k, user));
        ASSERT_EQ(RunInChild([&] {
                      return BecomeUser(pupil, pupil) &&
                                     WriteFile(In("new/" + names.back()), EntryOn(saved, "Я", 50))
                                 ? 0
                                 : 1;
                  }),
                  0);
        ASSERT_TRUE(SetTimeBack(In("new/" + names.back()), int(now - saved)));
    }
    const std::string original = Path().toStdString();
    const std::string copied = original + "-copy";
    const std::string restored = original + "-restored";
    ASSERT_EQ(std::system(("rm -rf '" + copied + "' '" + restored + "' && cp -a '" + original +
                           "' '" + copied + "' && mkdir '" + restored + "' && tar -C '" + original +
                           "' -cf - . | tar -C '" + restored + "' -xpf -")
                              .c_str()),
              0);
    for (const std::string& folder : {copied, restored}) {
        SCOPED_TRACE(folder);
        const QString index = QString::fromStdString(folder + "-teacher/seen.txt");
        ClassFolderReader teacher(QString::fromStdString(folder), {index, {}});
        const RowsReading reading = teacher.read(kRussianDates);
        ASSERT_EQ(reading.entries.size(), names.size());
        for (const ResultRow& entry : reading.entries) {
            EXPECT_EQ(entry.marks, 0u) << entry.file.toStdString();
            EXPECT_EQ(entry.check, DeliveryCheck::Copied) << entry.file.toStdString();
            EXPECT_EQ(MarksText(entry).toStdString(),
                      "не проверено (папка скопирована или восстановлена)");
        }
        // Seen so once; a rewrite after that is caught like any other.
        ClassFolderReader later(QString::fromStdString(folder), {index, {}});
        EXPECT_EQ(later.read(kRussianDates).entries.at(0).check, DeliveryCheck::Copied);
        std::system(("rm -rf '" + folder + "' '" + folder + "-teacher'").c_str());
    }

    // One pupil's three entries rewritten with their times set back apart.
    Clear();
    std::vector<QString> own;
    for (int k = 0; k < 3; ++k)
        own.push_back(NameFor(now - 60, "pc" + std::to_string(k), 13, "nobody"));
    ASSERT_TRUE(AsPupil([&] {
        for (int k = 0; k < 3; ++k) {
            const std::string path = In("new/" + own[std::size_t(k)]);
            if (!WriteFile(path, Entry("Я", 100)) || !SetTimeBack(path, 3600 * (k + 1)))
                return false;
        }
        return true;
    }));
    for (const ResultRow& entry : ClassFolderReader(Path()).read(kRussianDates).entries) {
        EXPECT_EQ(entry.marks, unsigned(kChangedAfterDelivery)) << entry.file.toStdString();
        EXPECT_EQ(entry.check, DeliveryCheck::Checked);
    }
}

TEST_F(PupilDeliveries, RepeatSavesAreNumbered)
{
    const std::int64_t now = std::time(nullptr);
    const QString first = NameFor(now - 60, "pc1", 13, "nobody");
    const QString second = NameFor(now, "pc1", 13, "nobody");
    const QString other = NameFor(now, "pc1", 23, "nobody");
    ASSERT_TRUE(AsPupil([&] {
        return WriteFile(In("new/" + first), Entry("Я", 40)) &&
               WriteFile(In("new/" + second), Entry("Я", 90)) &&
               WriteFile(In("new/" + other), Entry("Я", 70));
    }));
    const RowsReading reading = ClassFolderReader(Path()).read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 3u);
    EXPECT_EQ(MarksText(*Find(reading, first)), QStringLiteral("попытка 1 из 2"));
    EXPECT_EQ(MarksText(*Find(reading, second)), QStringLiteral("попытка 2 из 2"));
    EXPECT_FALSE(IsLastAttempt(*Find(reading, first)));
    EXPECT_TRUE(IsLastAttempt(*Find(reading, second)));
    EXPECT_EQ(MarksText(*Find(reading, other)), QString());
}

} // namespace

// A save again of one run (its record says so) is the attempt it repeats;
// a repeat whose first save never arrived is an attempt of its own.
TEST(NumberAttempts, ASaveAgainOfOneRunIsTheAttemptItRepeats)
{
    const auto row = [](const char* user, int test, unsigned marks) {
        ResultRow entry;
        entry.user = QString::fromUtf8(user);
        entry.testCode = test;
        entry.marks = marks;
        return entry;
    };
    // In the order of handing in.
    std::vector<ResultRow> entries = {
        row("ivan", 13, 0),           row("ivan", 13, kSavedAgain),
        row("olga", 13, kSavedAgain), row("ivan", 13, kRunRestarted),
        row("ivan", 13, kSavedAgain), row("ivan", 23, 0),
    };
    NumberAttempts(entries);
    const std::vector<std::tuple<int, int, bool>> expected = {
        {1, 2, false}, {1, 2, true}, {1, 1, false}, {2, 2, false}, {2, 2, true}, {1, 1, false},
    };
    for (std::size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(std::tuple(entries[k].attempt, entries[k].attempts, entries[k].repeat),
                  expected[k])
            << k;
    }
    EXPECT_EQ(MarksText(entries[1]), QStringLiteral("повторное сохранение; попытка 1 из 2"));
}

// Teachers' tests all carry the code 0: a pupil's attempts are numbered
// per test id, never across two teachers' tests.
TEST(NumberAttempts, EachTeachersTestApart)
{
    const auto row = [](const char* test) {
        ResultRow entry;
        entry.user = QStringLiteral("ivan");
        entry.teacherTest = QString::fromUtf8(test);
        return entry;
    };
    std::vector<ResultRow> entries = {row("drobi"), row("uravn"), row("drobi")};
    NumberAttempts(entries);
    const std::vector<std::pair<int, int>> expected = {{1, 2}, {1, 1}, {2, 2}};
    for (std::size_t k = 0; k < entries.size(); ++k)
        EXPECT_EQ(std::pair(entries[k].attempt, entries[k].attempts), expected[k]) << k;
}
