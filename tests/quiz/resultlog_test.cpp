// Saving a result from the test run window.
#include <QDir>
#include <QFile>
#include <QTest>

#include "saving/deliveryname.h"
#include "saving/classfolder.h"
#include "fixture.h"
#include "qtfolder.h"
#include "core/resultlog/logentry.h"
#include "core/runrecord/runrecord.h"
#include "reading/resultsource.h"

#include <sys/stat.h>

#include <functional>
#include <utility>
#include <vector>

namespace {
QByteArray ReadLog()
{
    QFile file(QString::fromLatin1(kResultLogFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// The files in <folder>/new, by file name: the entries, or their run records.
enum class Kind { Entries, RunRecords };
QMap<QString, QByteArray> Delivered(const QString& folder, Kind kind = Kind::Entries)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder + QStringLiteral("/new"));
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (name.endsWith(QLatin1String(kRunRecordSuffix)) != (kind == Kind::RunRecords))
            continue;
        QFile file(dir.filePath(name));
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

QMap<QString, QByteArray> DeliveredRecords(const QString& folder)
{
    return Delivered(folder, Kind::RunRecords);
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void WriteEmptyLog()
{
    QFile log(QString::fromLatin1(kResultLogFile));
    log.open(QIODevice::WriteOnly);
}

// Chooses test 13, starts it and answers its first `answers` questions.
void AnswerTest13(int answers)
{
    ChooseTest(13);
    QTest::mouseClick(Form3->Button2, Qt::LeftButton);
    for (int answer : std::vector<int>{3, 1, 1, 3, 1}) {
        if (answers-- == 0)
            return;
        Form3->Timer1Timer();
        (answer == 1 ? Form3->RadioButton1 : Form3->RadioButton3)->setChecked(true);
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
    }
}

void FinishTest13WithFourRight() { AnswerTest13(5); }

// The records in the local file beside the log, in order.
std::vector<RunRecord> LocalRecords()
{
    QFile file(QString::fromLatin1(kRunRecordFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadRunRecords(file.readAll()).records;
}

// The question numbers a record says were seen before its run.
std::vector<int> SeenBefore(const RunRecord& record)
{
    std::vector<int> numbers;
    for (const SeenQuestion& question : record.seenBefore)
        numbers.push_back(question.number);
    return numbers;
}

// The marks the teacher's program gives the log's entries.
std::vector<unsigned> MarksOfTheLog()
{
    const DateReading dates{DateOrder::DMY, U'.', 2026};
    std::vector<unsigned> marks;
    for (const ResultRow& entry :
         ReadResults(QString::fromLatin1(kResultLogFile), dates).log.entries)
        marks.push_back(entry.marks);
    return marks;
}
} // namespace

class ResultLogTest : public QObject {
    Q_OBJECT
    ProgramFixture program;

private slots:
    void init()
    {
        program.Start();
        QFile::remove(QString::fromLatin1(kResultLogFile));
        QFile::remove(QString::fromLatin1(kRunRecordFile));
        QDir(QString::fromLatin1(kOutboxFolder)).removeRecursively();
    }

    void cleanup() { qunsetenv(kClassFolderVariable); }

    void savesTheFinishedRunWithTheCurrentSeconds()
    {
        QFile log(QString::fromLatin1(kResultLogFile));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("earlier\r\n");
        log.close();
        FinishTest13WithFourRight();
        QCOMPARE(percent, 80);
        // A new run leaves the button; the save takes the finished percent
        // and the seconds as they are now.
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        Form3->Timer1Timer();
        Form3->Timer1Timer();
        QVERIFY(Form3->Button3->isVisible());
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QVERIFY(program.errors.isEmpty());
        // Five ticks in the finished run and two in the new one.
        const QByteArray entry =
            QByteArray::fromStdString(ComposeLogEntry("15.01.2006", "ученик", 22, 7, 80));
        QCOMPARE(ReadLog(), "earlier\r\n" + entry + entry);
    }

    void withoutTheFileNothingIsCreated()
    {
        FinishTest13WithFourRight();
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QCOMPARE(program.errors.size(), 1);
        QVERIFY2(program.errors[0].contains(QStringLiteral("rezultat.txt")),
                 qPrintable(program.errors[0]));
        QVERIFY(!QFile::exists(QString::fromLatin1(kResultLogFile)));
        QVERIFY(Form3->isVisible());
    }

    void aNamedClassFolderGetsTheEntryToo()
    {
        QtTemporaryFolder folder{"classfolder"};
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("tmp")));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("new")));
        qputenv(kClassFolderVariable, folder.path().toUtf8());
        WriteEmptyLog();
        FinishTest13WithFourRight();
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QVERIFY(program.errors.isEmpty());

        const QByteArray entry =
            QByteArray::fromStdString(ComposeLogEntry("15.01.2006", "ученик", 22, 5, 80));
        QCOMPARE(ReadLog(), entry);
        const auto delivered = Delivered(folder.path());
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(delivered.first(), entry);
        const auto name = ParseDeliveryName(delivered.firstKey().toStdString());
        QVERIFY(name);
        QCOMPARE(name->testCode, 13);
        // Its run record beside it, naming it, and the same line kept here.
        const auto records = DeliveredRecords(folder.path());
        QCOMPARE(records.keys(), QStringList{delivered.firstKey() + QStringLiteral(".run")});
        const auto record = ParseRunRecord(records.first());
        QVERIFY(record);
        QCOMPARE(record->deliveryName, delivered.firstKey());
        QVERIFY(BelongsTo(*record, entry.toStdString()));
        QCOMPARE(int(record->answers.size()), 5);
        QFile local(QString::fromLatin1(kRunRecordFile));
        QVERIFY(local.open(QIODevice::ReadOnly));
        QCOMPARE(local.readAll(), records.first());
    }

    // The folder is out of reach: the log gets the entry, the user hears
    // that it is kept here, and the next save takes it along.
    void anUnreachableClassFolderKeepsTheEntryForTheNextSave()
    {
        QtTemporaryFolder parent{"classfolder"};
        const QString folder = parent.path() + QStringLiteral("/class");
        qputenv(kClassFolderVariable, folder.toUtf8());
        WriteEmptyLog();
        FinishTest13WithFourRight();
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QCOMPARE(program.errors.size(), 1);
        QVERIFY2(program.errors[0].contains(QStringLiteral("сохранён на этом компьютере")),
                 qPrintable(program.errors[0]));
        const QByteArray entry =
            QByteArray::fromStdString(ComposeLogEntry("15.01.2006", "ученик", 22, 5, 80));
        QCOMPARE(ReadLog(), entry);
        QCOMPARE(Delivered(QString::fromLatin1(kOutboxFolder)).values(), QList<QByteArray>{entry});
        QCOMPARE(DeliveredRecords(QString::fromLatin1(kOutboxFolder)).size(), 1);

        QVERIFY(QDir(folder).mkpath(QStringLiteral("tmp")));
        QVERIFY(QDir(folder).mkpath(QStringLiteral("new")));
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QCOMPARE(program.errors.size(), 1);
        QCOMPARE(ReadLog(), entry + entry);
        QCOMPARE(Delivered(folder).values(), (QList<QByteArray>{entry, entry}));
        QCOMPARE(DeliveredRecords(folder).size(), 2);
        QVERIFY(Delivered(QString::fromLatin1(kOutboxFolder)).isEmpty());
        QVERIFY(DeliveredRecords(QString::fromLatin1(kOutboxFolder)).isEmpty());
    }

    // A pupil who looked at the questions and chose the test again, or
    // started the program again, starts with a clean "начали"; the record
    // still says which questions they had seen, and the teacher's program
    // marks it. A first run has nothing to say.
    void questionsSeenBeforeARunAreInItsRecord()
    {
        WriteEmptyLog();
        FinishTest13WithFourRight();
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QCOMPARE(LocalRecords().size(), 1u);
        QVERIFY(LocalRecords()[0].seenBefore.empty());
        QCOMPARE(MarksOfTheLog(), std::vector<unsigned>{0});

        program.Start();
        WriteEmptyLog();
        QFile::remove(QString::fromLatin1(kRunRecordFile));
        AnswerTest13(2); // questions 1 to 3 shown
        QTest::mouseClick(Form3->Button4, Qt::LeftButton);
        FinishTest13WithFourRight();
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QVERIFY(program.errors.isEmpty());
        QCOMPARE(LocalRecords().size(), 1u);
        QCOMPARE(LocalRecords()[0].starts, std::vector<int>{0});
        QCOMPARE(SeenBefore(LocalRecords()[0]), (std::vector<int>{1, 2, 3}));
        QCOMPARE(MarksOfTheLog(), std::vector<unsigned>{kRunRestarted});

        program.StartAgain();
        FinishTest13WithFourRight();
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QCOMPARE(LocalRecords().size(), 2u);
        QCOMPARE(SeenBefore(LocalRecords()[1]), (std::vector<int>{1, 2, 3, 4, 5}));
        QCOMPARE(MarksOfTheLog(), (std::vector<unsigned>{kRunRestarted, kRunRestarted}));
    }

    // The memory of the questions shown is the pupil's to spoil: whatever
    // stands in its place, the result and its record are saved, nothing is
    // said, and nothing it leads to is written.
    void aSpoiledMemoryOfQuestionsNeverStopsTheSave()
    {
        const QString memory = QString::fromLatin1(kQuestionsSeenFile);
        const std::vector<std::pair<const char*, std::function<void()>>> spoilers = {
            {"deleted during the run", [] {}},
            {"junk", [&] { WriteFile(memory, QByteArray(4096, '\x01')); }},
            {"bigger than a memory", [&] { WriteFile(memory, QByteArray(1 << 20, '{')); }},
            {"a FIFO", [&] { QVERIFY(mkfifo(qPrintable(memory), 0600) == 0); }},
            {"a link to the log",
             [&] { QVERIFY(QFile::link(QString::fromLatin1(kResultLogFile), memory)); }},
            {"a folder", [&] { QVERIFY(QDir().mkdir(memory)); }},
        };
        for (const auto& [label, spoil] : spoilers) {
            program.Start();
            WriteEmptyLog();
            QFile::remove(QString::fromLatin1(kRunRecordFile));
            AnswerTest13(1);
            QFile::remove(memory);
            spoil();
            FinishTest13WithFourRight();
            QTest::mouseClick(Form3->Button3, Qt::LeftButton);
            QVERIFY2(program.errors.isEmpty(), label);
            QVERIFY2(ReadLog() == QByteArray::fromStdString(
                                      ComposeLogEntry("15.01.2006", "ученик", 22, 6, 80)),
                     label);
            QVERIFY2(LocalRecords().size() == 1, label);
            QDir().rmdir(memory);
        }
    }

    void aFailedLocalSaveDeliversNothing()
    {
        QtTemporaryFolder folder{"classfolder"};
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("tmp")));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("new")));
        qputenv(kClassFolderVariable, folder.path().toUtf8());
        FinishTest13WithFourRight();
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(Delivered(folder.path()).isEmpty());
        QVERIFY(Delivered(QString::fromLatin1(kOutboxFolder)).isEmpty());
        QVERIFY(DeliveredRecords(folder.path()).isEmpty());
        QVERIFY(DeliveredRecords(QString::fromLatin1(kOutboxFolder)).isEmpty());
        QVERIFY(!QFile::exists(QString::fromLatin1(kRunRecordFile)));
    }
};

QTEST_MAIN(ResultLogTest)
#include "resultlog_test.moc"
