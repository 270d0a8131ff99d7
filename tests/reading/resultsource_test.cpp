// Opening a log file: missing, empty, of another kind, too big to read whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "qtfolder.h"
#include "core/resultlog/logentry.h"
#include "reading/resultsource.h"

namespace {

const DateReading kRussianDates{DateOrder::DMY, U'.', 2026};

class LogFile : public ::testing::Test {
protected:
    QString Write(const QString& name, const std::string& bytes)
    {
        const QString path = QDir(root_.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return path;
    }

    QString Root() const { return root_.path(); }

private:
    QtTemporaryFolder root_{"resultsource"};
};

std::string Entry(int percent) { return ComposeLogEntry("15.01.2006", "Иван", 12, 95, percent); }

TEST_F(LogFile, MissingFileIsAnError)
{
    const ResultsReading reading =
        ReadResults(QDir(Root()).filePath(QStringLiteral("нет.txt")), kRussianDates);
    EXPECT_TRUE(reading.error.startsWith(QStringLiteral("Файл «")));
    EXPECT_TRUE(reading.error.endsWith(QStringLiteral("нет.txt» не найден")));
}

TEST_F(LogFile, EmptyFileHasNoEntriesYet)
{
    const ResultsReading reading =
        ReadResults(Write(QStringLiteral("rezultat.txt"), ""), kRussianDates);
    EXPECT_TRUE(reading.error.isEmpty());
    EXPECT_TRUE(reading.notice.contains(QStringLiteral("пуст: записей пока нет")));
}

TEST_F(LogFile, PictureIsNotALog)
{
    // Sized by the array, since the bytes hold zeros.
    const char start[] =
        "\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xDB\0C\0\n\x08";
    const std::string jpeg(start, sizeof start - 1);
    const ResultsReading reading =
        ReadResults(Write(QStringLiteral("photo.jpg"), jpeg), kRussianDates);
    EXPECT_TRUE(reading.log.entries.empty());
    ASSERT_EQ(reading.log.damaged.size(), 1u);
    EXPECT_EQ(reading.log.damaged[0].reason, QStringLiteral("не текст: двоичные данные"));
    EXPECT_TRUE(reading.notice.contains(QStringLiteral("нет ни одной записи результатов")));
}

TEST_F(LogFile, BigFileIsReadFromItsEndWithTheFilesLineNumbers)
{
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += Entry(i);
    const qint64 entrySize = qint64(Entry(0).size());
    // The last 10.5 entries: the reading starts at the first whole line.
    const ResultsReading reading =
        ReadResults(Write(QStringLiteral("big.txt"), bytes), kRussianDates, entrySize * 21 / 2);
    ASSERT_FALSE(reading.log.entries.empty());
    EXPECT_EQ(reading.log.entries.back().percent, 99);
    EXPECT_EQ(reading.log.entries.back().line, 99 * 5 + 1);
    EXPECT_EQ(reading.log.entries.size(), 10u);
    EXPECT_TRUE(reading.notice.contains(QStringLiteral("Файл очень большой")));
    for (const DamagedBlock& block : reading.log.damaged) {
        EXPECT_GT(block.firstLine, 89 * 5)
            << "the cut part of an entry lies just before the tenth-last";
    }
}

// The lines before the part shown are counted through pieces of the file
// read one after another: a megabyte and a half of them, of every length
// from 1 to 600 bytes, LF and CR LF.
TEST_F(LogFile, LinesBeforeThePartShownAreCountedThroughLongFiles)
{
    std::string bytes;
    int lines = 0;
    for (std::size_t length = 1; bytes.size() < 1'500'000; length = length % 600 + 1, ++lines) {
        bytes += std::string(length, 'x') + (lines % 3 ? "\r\n" : "\n");
    }
    bytes += Entry(42);
    // The part shown begins after the first line end in it: the one before the entry.
    const ResultsReading reading = ReadResults(Write(QStringLiteral("long.txt"), bytes),
                                               kRussianDates, qint64(Entry(42).size()) + 1);
    ASSERT_EQ(reading.log.entries.size(), 1u);
    EXPECT_EQ(reading.log.entries[0].line, lines + 1);
    EXPECT_TRUE(reading.notice.contains(QStringLiteral("начиная со строки %1").arg(lines + 1)))
        << reading.notice.toStdString();
}

// A log that is no regular file is refused at once, without waiting for a
// writer and without reading a device that never ends.
TEST_F(LogFile, WhatIsNoRegularFileIsRefused)
{
    const std::string fifo = QDir(Root()).filePath(QStringLiteral("fifo.txt")).toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const QString zero = QDir(Root()).filePath(QStringLiteral("rezultat.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& path : {QString::fromStdString(fifo), zero}) {
        const ResultsReading reading = ReadResults(path, kRussianDates);
        EXPECT_TRUE(reading.error.endsWith(
            QStringLiteral("— не обычный файл (канал или устройство), а не журнал "
                           "результатов: не открывается")))
            << reading.error.toStdString();
        EXPECT_TRUE(reading.log.entries.empty());
    }
    // The quiz's working folder whose log is such a link.
    EXPECT_FALSE(ReadResults(Root(), kRussianDates).error.isEmpty());
}

TEST_F(LogFile, QuizWorkingFolderOpensItsLog)
{
    Write(QStringLiteral("rezultat.txt"), Entry(80));
    const ResultsReading reading = ReadResults(Root(), kRussianDates);
    EXPECT_FALSE(reading.classFolder);
    ASSERT_EQ(reading.log.entries.size(), 1u);
    EXPECT_EQ(reading.log.entries[0].percent, 80);
}

TEST_F(LogFile, FolderWithoutLogIsAnError)
{
    const ResultsReading reading = ReadResults(Root(), kRussianDates);
    EXPECT_TRUE(reading.error.contains(QStringLiteral("нет ни журнала")));
}

} // namespace
