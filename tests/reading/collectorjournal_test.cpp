// A class folder a collector has taken over: the entries in cur/ (the
// teacher's files now) and the journal beside them, written here as the
// collector writes them.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "core/classresults/columns.h"
#include "core/resultlog/logentry.h"
#include "platform/readonlyfile.h"
#include "qtfolder.h"
#include "reading/classfolderreader.h"
#include "reading/collectorjournal.h"
#include "saving/deliveryname.h"

namespace {

const DateReading kRussianDates{DateOrder::DMY, U'.', 2026};

class CollectedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sub : {"tmp", "new", "cur"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(QLatin1String(sub)));
    }

    static QString NameFor(std::int64_t seconds, const std::string& user, int test = 13)
    {
        DeliveryName name{seconds, 1, 77, "00112233aabbccdd", "pc", test, user};
        return QString::fromStdString(ComposeDeliveryName(name));
    }

    static QByteArray EntryOn(std::int64_t seconds, int percent)
    {
        const std::string date = QDateTime::fromSecsSinceEpoch(seconds)
                                     .date()
                                     .toString(QStringLiteral("dd.MM.yyyy"))
                                     .toStdString();
        return QByteArray::fromStdString(ComposeLogEntry(date, "Иван", 12, 95, percent));
    }

    void Write(const QString& relative, const QByteArray& bytes,
               QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QFile file(QDir(root_.path()).filePath(relative));
        ASSERT_TRUE(file.open(mode));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A journal line as the collector writes it, without its line end.
    static QByteArray Line(const char* event, const QString& name, const QByteArray& bytes,
                           const QString& at, const char* user, const char* reason = nullptr)
    {
        QByteArray line =
            QByteArrayLiteral("{\"v\":1,\"at\":\"") + at.toUtf8() + "\",\"event\":\"" + event +
            "\",\"uid\":1001,\"user\":\"" + user + "\",\"name\":\"" + name.toUtf8() +
            "\",\"size\":" + QByteArray::number(bytes.size()) + ",\"sha256\":\"" +
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "\"";
        if (reason != nullptr)
            line += QByteArrayLiteral(",\"reason\":\"") + reason + "\"";
        return line + "}";
    }

    // Taken over: the entry in cur/ and its line in the journal.
    void Take(const QString& name, const QByteArray& bytes, const QString& at, const char* user)
    {
        Write(QStringLiteral("cur/") + name, bytes);
        Write(QStringLiteral("cur/journal.jsonl"), Line("taken", name, bytes, at, user) + '\n',
              QIODevice::Append);
    }

    const ResultRow* Find(const RowsReading& reading, const QString& file)
    {
        for (const ResultRow& entry : reading.entries) {
            if (entry.file == file)
                return &entry;
        }
        return nullptr;
    }

    QString Path() const { return root_.path(); }

private:
    QtTemporaryFolder root_{"collected"};
};

qint64 Ms(const char* at)
{
    return QDateTime::fromString(QLatin1String(at), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// The journal decides who handed in what and when; the pupil's clock (the
// save time in the name) orders nothing. What still waits in new/ is not
// taken yet, a cur/ file the journal does not know is not checked, a cur/
// file whose bytes are not the journal's was changed by the teacher's own
// account or the administrator.
TEST_F(CollectedFolder, TheJournalTellsWhoHandedInWhatAndWhen)
{
    const std::int64_t now = std::time(nullptr);
    // The pupil's clock ran two days behind for the second attempt.
    const QString first = NameFor(now - 600, "ivanov");
    const QString second = NameFor(now - 2 * 24 * 3600, "ivanov");
    const QString forged = NameFor(now - 500, "petrov", 23);
    const QString stray = NameFor(now - 400, "sidorov", 33);
    const QString changed = NameFor(now - 300, "orlova", 12);
    // Still the pupil's own file (here: this account's).
    const QString waiting = NameFor(now, AccountName(geteuid()), 22);
    Take(first, EntryOn(now - 600, 100), QStringLiteral("2026-12-19T10:00:00.100Z"), "ivanov");
    Take(second, EntryOn(now - 2 * 24 * 3600, 40), QStringLiteral("2026-12-19T10:05:00.200Z"),
         "ivanov");
    Take(forged, EntryOn(now - 500, 90), QStringLiteral("2026-12-19T10:01:00.000Z"), "ivanov");
    Write(QStringLiteral("cur/") + stray, EntryOn(now - 400, 70));
    Take(changed, EntryOn(now - 300, 30), QStringLiteral("2026-12-19T10:02:00.000Z"), "orlova");
    Write(QStringLiteral("cur/") + changed, EntryOn(now - 300, 95));
    Write(QStringLiteral("new/") + waiting, EntryOn(now, 60));
    Write(QStringLiteral("cur/.") + waiting + QStringLiteral(".part"), "half"); // the collector's

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const RowsReading reading = ClassFolderReader(Path()).read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 6u);
    EXPECT_TRUE(reading.damaged.empty());

    const ResultRow* one = Find(reading, first);
    const ResultRow* two = Find(reading, second);
    EXPECT_EQ(one->handedInMs, Ms("2026-12-19T10:00:00.100Z"));
    EXPECT_EQ(two->handedInMs, Ms("2026-12-19T10:05:00.200Z"));
    EXPECT_EQ(MarksText(*one).toStdString(), "попытка 1 из 2");
    EXPECT_EQ(MarksText(*two).toStdString(), "попытка 2 из 2");
    EXPECT_EQ(one->owner, QStringLiteral("ivanov"));

    // Handed in by ivanov under petrov's name.
    EXPECT_EQ(UserText(*Find(reading, forged)), QStringLiteral("ivanov"));
    EXPECT_EQ(MarksText(*Find(reading, forged)).toStdString(),
              "сдано от имени другого пользователя (petrov)");

    EXPECT_EQ(Find(reading, stray)->check, DeliveryCheck::Unchecked);
    EXPECT_EQ(Find(reading, stray)->marks, 0u);
    EXPECT_EQ(UserText(*Find(reading, stray)), QStringLiteral("sidorov"));

    EXPECT_EQ(Find(reading, changed)->marks, unsigned(kChangedAfterDelivery));
    EXPECT_EQ(Find(reading, changed)->percent, 95);

    const ResultRow* pending = Find(reading, waiting);
    EXPECT_EQ(pending->check, DeliveryCheck::NotTaken);
    EXPECT_EQ(MarksText(*pending).toStdString(), "ещё не принято");
    EXPECT_GE(pending->handedInMs, before);
}

// Refused deliveries are listed with their reason; damaged lines are
// skipped and counted, an unterminated last one waits until it is ended,
// and only what was appended is read again.
TEST_F(CollectedFolder, RefusedAndDamagedLinesAreListedAndSkipped)
{
    const std::int64_t now = std::time(nullptr);
    const QString kept = NameFor(now - 60, "ivanov");
    const QString later = NameFor(now - 30, "ivanov", 23);
    Take(kept, EntryOn(now - 60, 80), QStringLiteral("2026-12-19T10:00:00.000Z"), "ivanov");
    Write(QStringLiteral("cur/journal.jsonl"),
          "not json\n{\"v\":1,\"event\":\"taken\"}\n" +
              Line("taken", kept, "x", QStringLiteral("2026-12-19T10:00:00.000Z"), "ivanov")
                  .replace("\"sha256\":\"", "\"sha256\":\"Z") +
              "\n" +
              Line("refused", kept, "other bytes", QStringLiteral("2026-12-19T10:03:00.000Z"),
                   "petrov", "такое имя уже принято") +
              "\n" + QByteArray(kMaxJournalLine + 10, 'x') + "\n",
          QIODevice::Append);
    Write(QStringLiteral("cur/") + later, EntryOn(now - 30, 50));
    const QByteArray unended = Line("taken", later, EntryOn(now - 30, 50),
                                    QStringLiteral("2026-12-19T10:04:00.000Z"), "ivanov");
    Write(QStringLiteral("cur/journal.jsonl"), unended.left(40), QIODevice::Append);

    ClassFolderReader reader(Path());
    RowsReading reading = reader.read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 2u);
    EXPECT_EQ(Find(reading, kept)->check, DeliveryCheck::Checked);
    EXPECT_EQ(Find(reading, kept)->marks, 0u); // the first line stands
    EXPECT_EQ(Find(reading, later)->check, DeliveryCheck::Unchecked);
    std::vector<std::string> reasons;
    for (const DamagedBlock& block : reading.damaged)
        reasons.push_back(block.file.toStdString() + ": " + block.reason.toStdString() + " @" +
                          std::to_string(block.firstLine));
    EXPECT_EQ(reasons,
              (std::vector<std::string>{
                  "cur/journal.jsonl: повреждённых строк журнала приёма: 4, пропущены @2",
                  "new/" + kept.toStdString() +
                      ": не принято сборщиком: такое имя уже принято (сдано учётной записью "
                      "petrov) @0",
              }));

    // The collector ends its line: the entry is checked.
    Write(QStringLiteral("cur/journal.jsonl"), unended.mid(40) + '\n', QIODevice::Append);
    reading = reader.read(kRussianDates);
    EXPECT_EQ(Find(reading, later)->check, DeliveryCheck::Checked);
    EXPECT_EQ(Find(reading, later)->handedInMs, Ms("2026-12-19T10:04:00.000Z"));
    EXPECT_EQ(reading.damaged.size(), 2u);
}

// However big the journal, only its first kMaxJournalBytes are read, in
// pieces, and the teacher is told; a journal that is no file is not waited on.
TEST_F(CollectedFolder, AHugeOrPlantedJournalIsBounded)
{
    const QString name = NameFor(std::time(nullptr) - 60, "ivanov");
    Take(name, EntryOn(std::time(nullptr) - 60, 80), QStringLiteral("2026-12-19T10:00:00.000Z"),
         "ivanov");
    const QString journal = QDir(Path()).filePath(QStringLiteral("cur/journal.jsonl"));
    ASSERT_EQ(truncate(journal.toStdString().c_str(), kMaxJournalBytes + 4096), 0);
    RowsReading reading = ClassFolderReader(Path()).read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].check, DeliveryCheck::Checked);
    ASSERT_FALSE(reading.damaged.empty());
    EXPECT_EQ(reading.damaged.back().reason.toStdString(),
              "журнал приёма больше 64 МиБ: прочитано только начало");

    ASSERT_TRUE(QFile::remove(journal));
    ASSERT_EQ(mkfifo(journal.toStdString().c_str(), 0600), 0);
    reading = ClassFolderReader(Path()).read(kRussianDates);
    ASSERT_EQ(reading.entries.size(), 1u);
    EXPECT_EQ(reading.entries[0].check, DeliveryCheck::Unchecked);
    ASSERT_EQ(reading.damaged.size(), 1u);
    EXPECT_EQ(reading.damaged[0].reason.toStdString(),
              "журнал приёма не обычный файл: не читается");
}

} // namespace
