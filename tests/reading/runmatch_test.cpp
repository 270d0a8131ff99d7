// Run records found beside the entries of a class folder and matched to
// them by delivery name and the hash of the entry's bytes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "saving/deliveryname.h"
#include "qtfolder.h"
#include "core/resultlog/logentry.h"
#include "reading/classfolderreader.h"
#include "core/classresults/columns.h"
#include "reading/resultsource.h"
#include "reading/runmatch.h"
#include "core/bank/questionbank.h"
#include "core/records.h"
#include "core/runrecord/questionstatistics.h"

namespace {

const DateReading kRussianDates{DateOrder::DMY, U'.', 2026};

// A run of test 13 (five questions) with the first `right` answered right
// and the others wrong, as the quiz records it.
RunRecord GenuineRecord(int right)
{
    test t;
    LoadTest(t, 13);
    RunRecord record;
    record.testCode = 13;
    record.testName = QStringLiteral("excel, итоговый тест");
    record.starts = {0};
    record.saves = 1;
    record.version = QStringLiteral("1.0");
    for (int k = 1; k <= t.count; ++k) {
        const vopros& q = t.questions[k];
        const int option = k <= right ? q.right : q.right % 3 + 1;
        const std::string* texts[] = {nullptr, &q.answer1, &q.answer2, &q.answer3};
        record.answers.push_back(
            {k, TextHash(q.text), option, TextHash(*texts[option]), k <= right, 9});
    }
    return record;
}

// The score an entry's fourth line gives (the digits before its "%"; the
// entry is in Windows-1251).
int ScoreIn(const std::string& entryBytes)
{
    const std::size_t end = entryBytes.rfind('%');
    const std::size_t start = entryBytes.rfind(' ', end);
    return std::atoi(entryBytes.substr(start + 1, end - start - 1).c_str());
}

class RunMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sub : {"tmp", "new", "cur"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(sub));
    }

    // Delivers an entry of `percent` into `sub` and returns its file name.
    QString Deliver(const char* sub, std::int64_t seconds, const std::string& user, int percent)
    {
        DeliveryName name;
        name.seconds = seconds;
        name.microseconds = 1;
        name.process = 7;
        name.random = "0123456789abcdef";
        name.computer = "pc";
        name.testCode = 13;
        name.user = user;
        const QString file = QString::fromStdString(ComposeDeliveryName(name));
        Write(QStringLiteral("%1/%2").arg(QLatin1String(sub), file),
              ComposeLogEntry(QDateTime::fromSecsSinceEpoch(seconds)
                                  .date()
                                  .toString(QStringLiteral("dd.MM.yyyy"))
                                  .toStdString(),
                              user, 12, 95, percent));
        return file;
    }

    // A record of test 13 for `entryBytes` under the delivery name `file`,
    // answered as the entry's score says (the first questions right).
    static std::string RecordFor(const QString& file, const std::string& entryBytes,
                                 std::vector<int> starts = {0}, int saves = 1)
    {
        RunRecord record = GenuineRecord(ScoreIn(entryBytes) / 20);
        record.starts = std::move(starts);
        record.saves = saves;
        record.version = QStringLiteral("1.0");
        record.deliveryName = file;
        record.entrySha256 = EntryHash(entryBytes);
        return ComposeRunRecord(record);
    }

    std::string Bytes(const QString& relative) const
    {
        QFile file(QDir(root_.path()).filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().toStdString();
    }

    void Write(const QString& relative, const std::string& bytes)
    {
        QFile file(QDir(root_.path()).filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }

    MatchedRuns Match()
    {
        reading_ = ReadClassFolder(root_.path(), kRussianDates);
        std::vector<const ResultRow*> entries;
        for (const ResultRow& entry : reading_.entries)
            entries.push_back(&entry);
        return MatchRunRecords(root_.path(), entries);
    }

    QString Path() const { return root_.path(); }
    std::string In(const QString& relative) const
    {
        return QDir(root_.path()).filePath(relative).toStdString();
    }

    RowsReading reading_;

private:
    QtTemporaryFolder root_{"runmatch"};
};

TEST_F(RunMatch, RecordsGoWithTheirEntriesInNewAndCur)
{
    const QString ivan = Deliver("new", 1700000100, "ivan", 80);
    const QString maria = Deliver("cur", 1700000200, "maria", 100);
    Deliver("new", 1700000300, "petya", 60); // an older quiz's entry: no record
    Write("new/" + ivan + ".run", RecordFor(ivan, Bytes("new/" + ivan)));
    Write("cur/" + maria + ".run", RecordFor(maria, Bytes("cur/" + maria)));

    const MatchedRuns matched = Match();
    EXPECT_TRUE(matched.damaged.empty());
    ASSERT_EQ(matched.attempts.size(), 2u);
    EXPECT_EQ(matched.attempts[0].record.deliveryName, ivan);
    EXPECT_EQ(matched.attempts[0].pupil, reading_.entries[0].owner);
    EXPECT_EQ(matched.attempts[0].order, 1700000100);
    EXPECT_EQ(matched.attempts[0].entry.toStdString(), Bytes("new/" + ivan));
    EXPECT_EQ(matched.attempts[1].record.deliveryName, maria);
}

// Whatever a pupil plants under a record's name is refused with its reason
// (and a FIFO never makes the reading wait); the entries stay as they are.
TEST_F(RunMatch, BadRecordFilesAreListedWithTheirReason)
{
    std::vector<QString> files;
    for (int k = 0; k < 7; ++k)
        files.push_back(Deliver("new", 1700000100 + k, "pupil" + std::to_string(k), 10 * k));
    // Another entry's record, copied beside this one.
    Write("new/" + files[0] + ".run", RecordFor(files[1], Bytes("new/" + files[1])));
    // The right name but other bytes: the entry was changed after the save.
    Write("new/" + files[1] + ".run", RecordFor(files[1], Bytes("new/" + files[2])));
    Write("new/" + files[2] + ".run", "{\"format\":\"zachet-run/1\"");
    ASSERT_EQ(mkfifo(In("new/" + files[3] + ".run").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", In("new/" + files[4] + ".run").c_str()), 0);
    Write("new/" + files[5] + ".run", std::string(kMaxRunRecordFile + 1, 'x'));
    Write("new/" + files[6] + ".run", RecordFor(files[6], Bytes("new/" + files[6])));

    const MatchedRuns matched = Match();
    EXPECT_EQ(reading_.entries.size(), 7u);
    ASSERT_EQ(matched.attempts.size(), 1u);
    EXPECT_EQ(matched.attempts[0].record.deliveryName, files[6]);
    const QString other =
        QStringLiteral("запись хода: относится к другой записи результата: не учтена");
    const std::vector<std::pair<QString, QString>> expected = {
        {files[0], other},
        {files[1], other},
        {files[2], QStringLiteral("запись хода: не запись хода формата zachet-run/1")},
        {files[3],
         QStringLiteral("запись хода: не обычный файл (канал или устройство): не открывается")},
        {files[4], QStringLiteral("запись хода: символическая ссылка: не открывается")},
        {files[5], QStringLiteral("запись хода: файл слишком велик (65537 байт): не читается")},
    };
    ASSERT_EQ(matched.damaged.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(matched.damaged[k].file, expected[k].first + ".run") << k;
        EXPECT_EQ(matched.damaged[k].reason, expected[k].second) << k;
    }
}

// Reading the folder brings the records with it: runs with restarts or a
// repeat save are marked, and a bad record file is among the damaged entries.
TEST_F(RunMatch, ReadingMarksRestartsAndRepeatSaves)
{
    const std::vector<QString> files = {
        Deliver("new", 1700000100, "a", 10), Deliver("new", 1700000200, "b", 20),
        Deliver("new", 1700000300, "c", 30), Deliver("new", 1700000400, "d", 40)};
    Write("new/" + files[0] + ".run", RecordFor(files[0], Bytes("new/" + files[0]), {0}, 1));
    Write("new/" + files[1] + ".run",
          RecordFor(files[1], Bytes("new/" + files[1]), {0, 40, 95}, 1));
    Write("new/" + files[2] + ".run", RecordFor(files[2], Bytes("new/" + files[2]), {0, 12}, 2));
    Write("new/" + files[3] + ".run", "не запись\n");

    const ResultsReading reading = ReadResults(QDir(Path()).path(), kRussianDates);
    ASSERT_EQ(reading.log.entries.size(), 4u);
    EXPECT_EQ(reading.runs.size(), 3u);
    const std::vector<unsigned> marks = {0, kRunRestarted, kRunRestarted | kSavedAgain, 0};
    for (std::size_t k = 0; k < marks.size(); ++k) {
        EXPECT_EQ(reading.log.entries[k].file, files[k]);
        EXPECT_EQ(reading.log.entries[k].marks & (kRunRestarted | kSavedAgain), marks[k]) << k;
    }
    EXPECT_TRUE(CellText(reading.log.entries[2], Column::Marks)
                    .contains(QStringLiteral("тест начинали заново; повторное сохранение")));
    ASSERT_EQ(reading.log.damaged.size(), 1u);
    EXPECT_EQ(reading.log.damaged[0].file, files[3] + ".run");
}

// Read again as the folder changes, only the record files that changed (or
// whose entry did) are read.
TEST_F(RunMatch, ReadingAgainReadsOnlyChangedRecords)
{
    const QString a = Deliver("new", 1700000100, "a", 10);
    const QString b = Deliver("new", 1700000200, "b", 20);
    Write("new/" + a + ".run", RecordFor(a, Bytes("new/" + a)));
    Write("new/" + b + ".run", RecordFor(b, Bytes("new/" + b)));
    ResultsSource source(Path());
    EXPECT_EQ(source.read(kRussianDates).runs.size(), 2u);
    EXPECT_EQ(source.runRecordsRead(), 2);
    EXPECT_EQ(source.read(kRussianDates).runs.size(), 2u);
    EXPECT_EQ(source.runRecordsRead(), 0);

    // b's record replaced by another of a different size: read again, refused.
    Write("new/" + b + ".run", RecordFor(b, Bytes("new/" + a), {0, 1, 2}));
    const ResultsReading again = source.read(kRussianDates);
    EXPECT_EQ(source.runRecordsRead(), 1);
    ASSERT_EQ(again.runs.size(), 1u);
    EXPECT_EQ(again.runs[0].record.deliveryName, a);
    ASSERT_EQ(again.log.damaged.size(), 1u);
    EXPECT_EQ(again.log.damaged[0].file, b + ".run");
}

// A quiz's own log: records beside rezultat.txt go with the entries whose
// bytes they hash; the same run saved twice gives two identical entries,
// each with its record in turn; an entry changed by hand has none.
TEST_F(RunMatch, LogEntriesTakeTheirRecordsByHash)
{
    const std::string ivan = ComposeLogEntry("15.01.2006", "Иван", 12, 95, 80);
    const std::string maria = ComposeLogEntry("15.01.2006", "Мария", 13, 60, 90);
    const std::string mariaByHand = ComposeLogEntry("15.01.2006", "Мария", 13, 60, 100);
    Write("rezultat.txt", ivan + ivan + mariaByHand);
    Write("rezultat-hod.jsonl", RecordFor({}, ivan) + RecordFor({}, ivan, {0, 5}, 2) +
                                    "{\"format\":\"zach\n" + RecordFor({}, maria));

    const ResultsReading reading = ReadResults(Path() + "/rezultat.txt", kRussianDates);
    ASSERT_EQ(reading.log.entries.size(), 3u);
    ASSERT_EQ(reading.runs.size(), 2u);
    EXPECT_EQ(reading.runKeys, (std::vector<QString>{"1", "6"}));
    EXPECT_EQ(reading.runs[0].record.saves, 1);
    EXPECT_EQ(reading.runs[1].record.saves, 2);
    EXPECT_EQ(reading.runs[1].pupil, QStringLiteral("Иван"));
    EXPECT_EQ(reading.runs[1].entry.toStdString(), ivan);
    EXPECT_EQ(reading.log.entries[0].marks, 0u);
    EXPECT_EQ(reading.log.entries[1].marks, unsigned(kRunRestarted | kSavedAgain));
    EXPECT_EQ(reading.log.entries[2].marks, 0u);
    ASSERT_EQ(reading.log.damaged.size(), 1u);
    EXPECT_EQ(reading.log.damaged[0].file, QStringLiteral("rezultat-hod.jsonl"));
    EXPECT_EQ(reading.log.damaged[0].reason,
              QStringLiteral("запись хода: строк не формата zachet-run/1 (пропущены): 1"));
}

// A pupil's own record rewritten after the save (a wrong answer said right,
// a right one said wrong, so the count still fits), and a record whose
// number right is not its entry's score, are marked and left out of the
// question figures; questions seen before a run mark it as started again.
TEST_F(RunMatch, RecordsThatDoNotGiveTheirScoreAreMarked)
{
    const std::string me = AccountName(geteuid()); // the entries' owner, so no other mark
    const std::vector<QString> files = {
        Deliver("new", 1700000100, me, 40), Deliver("new", 1700000200, me, 40),
        Deliver("new", 1700000300, me, 80), Deliver("new", 1700000400, me, 40)};
    Write("new/" + files[0] + ".run", RecordFor(files[0], Bytes("new/" + files[0])));
    RunRecord rewritten = GenuineRecord(2);
    rewritten.answers[0].right = false;
    rewritten.answers[4].right = true;
    rewritten.deliveryName = files[1];
    rewritten.entrySha256 = EntryHash(Bytes("new/" + files[1]));
    Write("new/" + files[1] + ".run", ComposeRunRecord(rewritten));
    RunRecord fewerRight = GenuineRecord(3); // 60 % for an entry of 80 %
    fewerRight.deliveryName = files[2];
    fewerRight.entrySha256 = EntryHash(Bytes("new/" + files[2]));
    Write("new/" + files[2] + ".run", ComposeRunRecord(fewerRight));
    RunRecord seen = GenuineRecord(2);
    seen.seenBefore = {{1, seen.answers[0].questionHash, 1700000350}};
    seen.deliveryName = files[3];
    seen.entrySha256 = EntryHash(Bytes("new/" + files[3]));
    Write("new/" + files[3] + ".run", ComposeRunRecord(seen));

    const ResultsReading reading = ReadResults(QDir(Path()).path(), kRussianDates);
    ASSERT_EQ(reading.log.entries.size(), 4u);
    ASSERT_EQ(reading.runs.size(), 4u);
    EXPECT_TRUE(reading.log.damaged.empty());
    const std::vector<unsigned> marks = {0, kRecordDisagrees, kRecordDisagrees, kRunRestarted};
    for (std::size_t k = 0; k < marks.size(); ++k) {
        EXPECT_EQ(reading.log.entries[k].file, files[k]);
        EXPECT_EQ(reading.log.entries[k].marks, marks[k]) << k;
    }
    EXPECT_TRUE(CellText(reading.log.entries[1], Column::Marks)
                    .startsWith(QStringLiteral("ответы в записи хода не совпадают с результатом; "
                                               "попытка 2 из 4")));
    const TestFigures figures = QuestionStatistics(13, reading.runs, CountedAttempts::All);
    EXPECT_EQ(figures.pupils, 2);
    EXPECT_EQ(figures.disagreeing, 2);
}

// The same in a quiz's own log: the record line rewritten in
// rezultat-hod.jsonl still hashes its entry, and is marked.
TEST_F(RunMatch, ARewrittenLogRecordIsMarked)
{
    const std::string entry = ComposeLogEntry("15.01.2006", "Иван", 12, 95, 40);
    Write("rezultat.txt", entry + entry);
    RunRecord record = GenuineRecord(2);
    record.entrySha256 = EntryHash(entry);
    std::string records = ComposeRunRecord(record);
    record.answers[0].right = false;
    record.answers[2].right = true;
    records += ComposeRunRecord(record);
    Write("rezultat-hod.jsonl", records);
    const ResultsReading reading = ReadResults(Path() + "/rezultat.txt", kRussianDates);
    ASSERT_EQ(reading.log.entries.size(), 2u);
    EXPECT_EQ(reading.log.entries[0].marks, 0u);
    EXPECT_EQ(reading.log.entries[1].marks, unsigned(kRecordDisagrees));
}

// A pupil who found a classmate's entry hands in a record for it: the
// record is not the run's, so it is refused and listed, and marks nothing.
TEST_F(RunMatch, ARecordAnotherAccountHandedInIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the record to another account";
    const QString entry = Deliver("new", 1700000100, AccountName(geteuid()), 40);
    RunRecord planted = GenuineRecord(2);
    planted.starts = {0, 30};
    planted.deliveryName = entry;
    planted.entrySha256 = EntryHash(Bytes("new/" + entry));
    Write("new/" + entry + ".run", ComposeRunRecord(planted));
    constexpr uid_t kClassmate = 61002;
    ASSERT_EQ(chown(In("new/" + entry + ".run").c_str(), kClassmate, getegid()), 0);

    const ResultsReading reading = ReadResults(QDir(Path()).path(), kRussianDates);
    ASSERT_EQ(reading.log.entries.size(), 1u);
    EXPECT_EQ(reading.log.entries[0].marks, 0u);
    EXPECT_TRUE(reading.runs.empty());
    ASSERT_EQ(reading.log.damaged.size(), 1u);
    EXPECT_EQ(reading.log.damaged[0].file, entry + ".run");
    const std::string name = AccountName(kClassmate);
    EXPECT_EQ(reading.log.damaged[0].reason,
              QStringLiteral("запись хода: сдана другим пользователем (%1), не владельцем записи "
                             "результата: не учтена")
                  .arg(name.empty() ? QString::number(kClassmate) : QString::fromStdString(name)));
}

// A records file is gone through a piece at a time: records that straddle
// where one piece ends, or come after a line of megabytes or a run of empty
// lines, are found; the junk is counted and passed over.
TEST_F(RunMatch, ARecordsFileFullOfJunkIsReadLineByLine)
{
    const std::string ivan = ComposeLogEntry("15.01.2006", "Иван", 12, 95, 40);
    const std::string maria = ComposeLogEntry("15.01.2006", "Мария", 13, 60, 60);
    Write("rezultat.txt", ivan + maria);
    RunRecord forIvan = GenuineRecord(2);
    forIvan.entrySha256 = EntryHash(ivan);
    RunRecord forMaria = GenuineRecord(3);
    forMaria.entrySha256 = EntryHash(maria);
    constexpr std::size_t kPiece = 1 << 20;
    std::string records = "junk\n" + std::string(kPiece - 5 - 100, 'x') + "\n";
    records += ComposeRunRecord(forIvan); // across the end of the first piece
    records += std::string(3 * kPiece, 'y') + "\n"; // a line too long to be a record
    records += std::string(2 * kPiece, '\n');
    records += ComposeRunRecord(forMaria);
    records += std::string(1000, ' '); // blanks at the end, no line break
    Write("rezultat-hod.jsonl", records);

    const ResultsReading reading = ReadResults(Path() + "/rezultat.txt", kRussianDates);
    ASSERT_EQ(reading.runs.size(), 2u);
    EXPECT_EQ(reading.runs[0].record, forIvan);
    EXPECT_EQ(reading.runs[1].record, forMaria);
    EXPECT_EQ(reading.log.entries[0].marks, 0u);
    EXPECT_EQ(reading.log.entries[1].marks, 0u);
    ASSERT_EQ(reading.log.damaged.size(), 1u);
    EXPECT_EQ(reading.log.damaged[0].reason,
              QStringLiteral("запись хода: строк не формата zachet-run/1 (пропущены): 3"));
}

// A teacher's test's entry has a record of its own format beside it: no
// record of the built-in tests, and nothing damaged either.
TEST_F(RunMatch, ATeachersTestsRecordIsPassedBy)
{
    DeliveryName name;
    name.seconds = 1700000100;
    name.microseconds = 1;
    name.process = 7;
    name.random = "0123456789abcdef";
    name.computer = "pc";
    name.user = AccountName(geteuid());
    name.teacherTest = "geografiya-7a";
    const QString file = QString::fromStdString(ComposeDeliveryName(name));
    Write("new/" + file, ComposeLogEntry("15.01.2006", "Оля", 12, 95, 40));
    Write("new/" + file + ".run", "{\"format\":\"zachet-testrun/1\",\"test\":{}}\n");
    const ResultsReading reading = ReadResults(QDir(Path()).path(), kRussianDates);
    EXPECT_EQ(reading.log.entries.size(), 1u);
    EXPECT_TRUE(reading.runs.empty());
    EXPECT_TRUE(reading.log.damaged.empty());
}

TEST_F(RunMatch, PlantedLogRecordsAreRefusedAndTheLogStillRead)
{
    Write("rezultat.txt", ComposeLogEntry("15.01.2006", "Иван", 12, 95, 80));
    ASSERT_EQ(mkfifo(In("rezultat-hod.jsonl").c_str(), 0600), 0);
    const ResultsReading reading = ReadResults(Path() + "/rezultat.txt", kRussianDates);
    EXPECT_EQ(reading.log.entries.size(), 1u);
    EXPECT_TRUE(reading.runs.empty());
    ASSERT_EQ(reading.log.damaged.size(), 1u);
    EXPECT_EQ(
        reading.log.damaged[0].reason,
        QStringLiteral("запись хода: не обычный файл (канал или устройство): не открывается"));
}

} // namespace
