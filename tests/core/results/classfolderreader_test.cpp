// A class folder on disk: one entry per delivered file, named the way the
// quiz names them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include "childprocess.h"
#include "classfolder/deliveryname.h"
#include "qtfolder.h"
#include "resultlog/logentry.h"
#include "results/classfolderreader.h"
#include "results/resultsource.h"

namespace {

// Builds a class folder on disk for each test, fills it with deliveries and checks what comes back
// from reading it. Deliver composes a file name with ComposeDeliveryName and passes the bytes from
// Entry to Write, so a test varies just the parts it cares about. Most tests then call
// ReadClassFolder directly; the last two go through ReadResults, which has to recognise the folder
// by itself. One test depends on Unix permission bits and on running its check under another
// account.
const DateReading kRussianDates{DateOrder::DMY, U'.', 2026};

// gtest constructs a new fixture object per test, so each test has its own root_ and sees no
// deliveries of another.
class ClassFolder : public ::testing::Test {
protected:
    // cur is not made here: a delivery into it gets the directory from Write's mkpath. A failed
    // assertion in SetUp keeps the test body from running.
    void SetUp() override {
        for (const char* sub : {"tmp", "new"}) ASSERT_TRUE(QDir(root_.path()).mkdir(sub));
    }

    // Microseconds, process and random part are fixed, so names differ by seconds, computer, test
    // and user; repeating all four in one subfolder overwrites the earlier file. The returned name
    // has no folder in front, the form in which damaged files are reported.
    QString Deliver(const char* sub, std::int64_t seconds, const std::string& computer, int test,
                    const std::string& user, const std::string& bytes) {
        DeliveryName name;
        name.seconds = seconds;
        name.microseconds = 123456;
        name.process = 4242;
        name.random = "0123456789abcdef";
        name.computer = computer;
        name.testCode = test;
        name.user = user;
        const QString fileName = QString::fromStdString(ComposeDeliveryName(name));
        Write(QStringLiteral("%1/%2").arg(QLatin1String(sub), fileName), bytes);
        return fileName;
    }

    // ASSERT_TRUE needs a void function. If the file does not open, Write alone returns early and
    // its caller goes on, with the failure recorded.
    void Write(const QString& relative, const std::string& bytes) {
        QDir(root_.path()).mkpath(QFileInfo(relative).path());
        QFile file(QDir(root_.path()).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    QString Path() const { return root_.path(); }

private:
    QtTemporaryFolder root_{"classfolderreader"};
};

std::string Entry(const std::string& name, int percent)
{
    return ComposeLogEntry("15.01.2006", name, 12, 95, percent);
}

TEST_F(ClassFolder, OneEntryPerFileWithTestComputerAndUser) {
    Deliver("new", 1700000300, "class-03", 33, "petya", Entry("Петя", 60));
    Deliver("new", 1700000100, "Кабинет 1", 13, "ivan.p", Entry("Иван", 80));
    Deliver("cur", 1700000200, "class-02", 23, "maria", Entry("Мария", 100));
    // Not read: a writer's scratch, a stray file, a backup of an entry.
    Deliver("tmp", 1700000400, "class-04", 13, "olga", Entry("Ольга", 20));
    Write(QStringLiteral("new/notes.txt"), Entry("Заметка", 1));
    const QString backup = Deliver("new", 1700000500, "class-05", 13, "x", Entry("Копия", 1));
    // The file first gets a proper delivery name, so the trailing ~ is all that sets it apart from
    // an entry.
    QFile::rename(QDir(Path()).filePath(QStringLiteral("new/") + backup),
                  QDir(Path()).filePath(QStringLiteral("new/") + backup + QStringLiteral("~")));

    const LogReading reading = ReadClassFolder(Path(), kRussianDates);
    // Six files were written: two entries in new and one in cur count. The other three are passed
    // over silently, so damaged stays empty.
    ASSERT_EQ(reading.entries.size(), 3u);
    EXPECT_TRUE(reading.damaged.empty());
    const ResultEntry& first = reading.entries[0];  // by delivery time
    EXPECT_EQ(first.name, QStringLiteral("Иван"));
    EXPECT_EQ(first.computer, QStringLiteral("Кабинет 1"));
    EXPECT_EQ(first.user, QStringLiteral("ivan.p"));
    EXPECT_EQ(first.testCode, 13);
    EXPECT_EQ(first.percent, 80);
    EXPECT_EQ(first.deliveredAt, 1700000100);
    EXPECT_TRUE(first.file.startsWith(QStringLiteral("1700000100.M123456P4242R")));
    // The cur entry, at ...200, falls between the new ones at ...100 and ...300: both folders are
    // merged into one order by time.
    EXPECT_EQ(reading.entries[1].computer, QStringLiteral("class-02"));
    EXPECT_EQ(reading.entries[1].testCode, 23);
    EXPECT_EQ(reading.entries[2].user, QStringLiteral("petya"));
}

TEST_F(ClassFolder, DamagedFilesAreNamed) {
    const QString torn = Deliver("new", 1700000100, "pc1", 13, "a", Entry("Иван", 80).substr(0, 20));
    // One file holds one entry. The first copy is still read and the rest is damage, so this file
    // appears in both lists: three files give 2 entries and 2 damaged.
    const QString twice = Deliver("new", 1700000200, "pc2", 13, "b", Entry("Мария", 90) + Entry("Мария", 90));
    Deliver("new", 1700000300, "pc3", 13, "c", Entry("Петя", 70));

    const LogReading reading = ReadClassFolder(Path(), kRussianDates);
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
TEST_F(ClassFolder, UnlistableFolderIsReported) {
    Deliver("new", 1700000100, "pc1", 13, "a", Entry("Иван", 80));
    const QFileDevice::Permissions search = QFileDevice::ExeOwner | QFileDevice::ExeOther;
    // Mode 0701: other accounts may pass through the root to reach new, but not list it.
    ASSERT_TRUE(QFile::setPermissions(Path(), search | QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Mode 0303: files can be created in new and opened by name, but its list cannot be read, even
    // by the owner.
    ASSERT_TRUE(QFile::setPermissions(Path() + QStringLiteral("/new"), search | QFileDevice::WriteOwner |
                                                                         QFileDevice::WriteOther));
    const auto reported = [this] {
        const LogReading reading = ReadClassFolder(Path(), kRussianDates);
        // The failure takes the form of a damaged item naming the folder itself. A size of exactly
        // 1 also shows that the absent cur adds no complaint.
        return reading.entries.empty() && reading.damaged.size() == 1 &&
               reading.damaged[0].file == QStringLiteral("new/") &&
               reading.damaged[0].reason == QStringLiteral("нет прав на чтение списка папки");
    };
    // Root lists anything: the check runs as an ordinary user.
    EXPECT_EQ(RunAsOrdinaryUser(reported), UserCheck::Passed) << "not reported, or no ordinary user to be";
    // Gives the owner the right to list new again, which deleting the folder with its contents
    // requires.
    QFile::setPermissions(Path() + QStringLiteral("/new"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ClassFolder, OpenedThroughReadResults) {
    Deliver("new", 1700000100, "pc1", 13, "a", Entry("Иван", 80));
    const ResultsReading reading = ReadResults(Path(), kRussianDates);
    // The call passes just a path and the date reading, so the kind of source is worked out from
    // the path.
    EXPECT_TRUE(reading.classFolder);
    EXPECT_TRUE(reading.error.isEmpty());
    EXPECT_EQ(reading.log.entries.size(), 1u);
}

TEST_F(ClassFolder, EmptyFolderSaysSo) {
    const ResultsReading reading = ReadResults(Path(), kRussianDates);
    // tmp and new exist without any entry in them; that is still a class folder, and the message
    // comes in notice.
    EXPECT_TRUE(reading.classFolder);
    EXPECT_TRUE(reading.log.entries.empty());
    EXPECT_TRUE(reading.notice.contains(QStringLiteral("пока нет результатов")));
}

}  // namespace
