// Saving a result from the test run window.
#include <QFile>
#include <QTest>

#include "fixture.h"
#include "resultlog/logentry.h"

namespace {
// A failed open gives a marker text, so a missing log cannot pass for an empty one in a
// comparison.
QByteArray ReadLog()
{
    QFile file(QString::fromLatin1(kResultLogFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// Leaves the run finished with percent at 80: one of the five answers is wrong, and 4 / 5 = 80%.
void FinishTest13WithFourRight()
{
    ChooseTest(13);
    QTest::mouseClick(Form3->Button2, Qt::LeftButton);
    for (int answer : {3, 1, 1, 3, 1}) {
        // Calling the handler directly advances the seconds by one per question without waiting
        // for real time.
        Form3->Timer1Timer();
        (answer == 1 ? Form3->RadioButton1 : Form3->RadioButton3)->setChecked(true);
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
    }
}
} // namespace

class ResultLogTest : public QObject {
    Q_OBJECT
    ProgramFixture program;

private slots:
    // Qt Test runs this before each test function, so no log is left over from the previous one.
    void init()
    {
        program.Start();
        QFile::remove(QString::fromLatin1(kResultLogFile));
    }

    void savesTheFinishedRunWithTheCurrentSeconds()
    {
        QFile log(QString::fromLatin1(kResultLogFile));
        // Opening for writing creates the log, which the save itself will not do.
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("earlier\r\n");
        log.close();
        FinishTest13WithFourRight();
        QCOMPARE(percent, 80);
        // A new run leaves the button; the save takes the finished percent
        // and the seconds as they are now.
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        // Starting again did not reset the seconds, so they go on from 5 to 7.
        Form3->Timer1Timer();
        Form3->Timer1Timer();
        QVERIFY(Form3->Button3->isVisible());
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        // An identical second save is not dropped: the entry is expected twice.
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
        QVERIFY2(program.errors[0].contains(QStringLiteral("rezultat.txt")), qPrintable(program.errors[0]));
        QVERIFY(!QFile::exists(QString::fromLatin1(kResultLogFile)));
        // The failed save must leave the window open.
        QVERIFY(Form3->isVisible());
    }
};

QTEST_MAIN(ResultLogTest)
#include "tst_resultlog.moc"
