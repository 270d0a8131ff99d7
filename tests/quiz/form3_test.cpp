// The test run window: presenting questions, scoring, the timer and the end.
#include <QFile>
#include <QTest>

#include "reading/picturefile.h"
#include "saving/classfolder.h"
#include "fixture.h"
#include "core/runrecord/runrecord.h"

namespace {
// Takes n from 1 to 3 and does not check it. The array is filled on each call, so it holds the
// buttons of the current Form3.
TRadioButton* RadioButton(int n)
{
    TRadioButton* buttons[] = {Form3->RadioButton1, Form3->RadioButton2, Form3->RadioButton3};
    return buttons[n - 1];
}

// Also serves as the restart: pressed during or after a run, the same button goes back to question
// 1 and clears the counts.
void StartRun() { QTest::mouseClick(Form3->Button2, Qt::LeftButton); }

// Ticks answer n (0: touches nothing) and presses "следующий вопрос".
void Answer(int n)
{
    // The tick is set directly, without a mouse click. With 0 the tick left from an earlier
    // question stays and is scored again.
    if (n != 0)
        RadioButton(n)->setChecked(true);
    QTest::mouseClick(Form3->Button1, Qt::LeftButton);
}

// Each entry presses the button once, so the list length is the number of questions passed. The
// press on the last question brings up the score.
void AnswerAll(const QList<int>& answers)
{
    for (int n : answers)
        Answer(n);
}

// Lets the timer tick `count` times.
void Tick(int count)
{
    // Calls the timer's handler directly, so a test gets an exact number of seconds without
    // waiting for them.
    for (int tick = 0; tick < count; ++tick)
        Form3->Timer1Timer();
}

// Gives an empty array both for a file that cannot be opened and for an empty one. Tests that care
// about the difference ask QFile::exists.
QByteArray ReadFile(const char* name)
{
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Expected sizes come from the picture files themselves, so a test fixes only where a picture
// stands, not how big it is.
QSize JpegSize(const char* name)
{
    const JpegPicture picture = LoadPictureFile(name);
    return {picture.width(), picture.height()};
}
} // namespace

// Follows a run through the window: ChooseTest loads a test and opens Form3, StartRun shows
// question 1, each Answer scores the current question and moves on, and the last one shows the
// result. The checks read both the labels and the globals behind them, such as qnum, reply,
// rightcount, wrongcount, seconds and percent. Saving goes through Button3, which writes the
// result log first and the run record after it.
class Form3Test : public QObject {
    Q_OBJECT
    ProgramFixture program;

private slots:
    void init() { program.Start(); }

    void takeTest33FromStartToFinish()
    {
        ChooseTest(33);
        QVERIFY(Form3->isVisible());
        QCOMPARE(Form3->Label3->text(), QStringLiteral("ученик"));
        QCOMPARE(Form3->Label4->text(), QStringLiteral("22"));
        QCOMPARE(Form3->Label5->text(), QStringLiteral("15.01.2006"));
        // Until the run starts there is nothing to answer, save or score, so these controls stay
        // hidden.
        QVERIFY(!Form3->Button1->isVisible() && !Form3->Button3->isVisible());
        QVERIFY(!Form3->Label12->isVisible());

        StartRun();
        QVERIFY(program.errors.isEmpty());
        QVERIFY(Form3->Timer1->Enabled());
        QCOMPARE(Form3->Label2->text(), QStringLiteral("вопрос 1"));
        QCOMPARE(Form3->Label1->text(),
                 QStringLiteral("Что мы можем сделать с помощью этой кнопки  "));
        QVERIFY(Form3->Image5->isVisible());
        QCOMPARE(Form3->Image5->geometry(), QRect(QPoint(72, 96), JpegSize("3310.jpg")));
        QCOMPARE(Form3->RadioButton3->text(), QStringLiteral("3. Просмотреть непечатаемые значки"));
        QCOMPARE(Form3->RadioButton1->width(), 465);
        QVERIFY(Form3->Button1->isVisible());

        for (int tick = 0; tick < 3; ++tick)
            Form3->Timer1Timer();
        // The handler writes the label before it counts, so three ticks show 0, 1 and 2 while
        // seconds has reached 3.
        QCOMPARE(seconds, 3);
        QCOMPARE(Form3->Label6->text(), QStringLiteral("2")); // one tick behind

        Answer(3);
        QCOMPARE(Form3->Label7->text(), QStringLiteral("1"));
        QCOMPARE(Form3->Label2->text(), QStringLiteral("вопрос 2"));
        QVERIFY(!Form3->Image5->isVisible());
        // Answer 2 is wrong here, which makes one right of two questions, or 50 percent.
        Answer(2);
        QCOMPARE(Form3->Label8->text(), QStringLiteral("1"));
        QCOMPARE(Form3->Label2->text(), QStringLiteral("Все!!!"));
        QCOMPARE(Form3->Label12->text(), QStringLiteral("Ваш результат 50%"));
        QVERIFY(Form3->Label12->isVisible());
        QVERIFY(!Form3->Button1->isVisible());
        // The save button comes up because 33 is a final-level test; test 11 ends without it.
        QVERIFY(Form3->Button3->isVisible());
        QVERIFY(!Form3->Timer1->Enabled());
        QCOMPARE(percent, 50);
    }

    void takeTest11WithItsPictures()
    {
        ChooseTest(11);
        StartRun();
        Answer(1);
        // Question 2: answers are pictures beside narrowed radio buttons.
        QCOMPARE(Form3->RadioButton2->width(), 33);
        // With picture answers the button keeps only its number, and the pictures stand 48 pixels
        // apart: 152, 200 and 248.
        QCOMPARE(Form3->RadioButton1->text(), QStringLiteral("1."));
        QCOMPARE(Form3->Image1->geometry(), QRect(QPoint(120, 152), JpegSize("1121.jpg")));
        QCOMPARE(Form3->Image2->geometry(), QRect(QPoint(120, 200), JpegSize("1122.jpg")));
        QCOMPARE(Form3->Image3->geometry(), QRect(QPoint(120, 248), JpegSize("1123.jpg")));
        QCOMPARE(Form3->Image1->accessibleDescription(),
                 QStringLiteral("синяя буква А над красной буквой Я и чёрная стрелка вниз"));
        QVERIFY(!Form3->Image2->grab().isNull());
        // Answers questions 2 to 4, which brings up question 5.
        AnswerAll({1, 3, 1});
        // Question 5 has two answer pictures.
        QVERIFY(!Form3->RadioButton3->isVisible());
        QVERIFY(!Form3->Image3->isVisible());
        QVERIFY(Form3->Image2->isVisible());
        // Answers questions 5 to 7. All seven answers of the run, 1, 1, 3, 1, 1, 2, 1, are right.
        AnswerAll({1, 2, 1});
        QVERIFY(program.errors.isEmpty());
        QCOMPARE(Form3->Label12->text(), QStringLiteral("Ваш результат 100%"));
        QVERIFY(!Form3->Button3->isVisible()); // not a final-level test
        // Back to text answers: full-width buttons and no pictures.
        StartRun();
        // The picture questions narrowed the buttons to 33, so going back to question 1 has to
        // widen them again.
        QCOMPARE(Form3->RadioButton1->width(), 465);
        QVERIFY(!Form3->Image1->isVisible());
    }

    void scores_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("expected");
        // The percentage drops its fraction: 2 of 3 is 66.67 and gives 66. This row tells cutting
        // from rounding; 5 of 7 (71.4) and 1 of 7 (14.3) come out alike either way.
        QTest::newRow("2 of 3") << 32 << QList<int>{3, 1, 1} << 66;
        QTest::newRow("5 of 7") << 11 << QList<int>{1, 1, 3, 1, 1, 1, 2} << 71;
        QTest::newRow("1 of 7") << 11 << QList<int>{1, 2, 1, 2, 2, 1, 2} << 14;
        QTest::newRow("4 of 4") << 12 << QList<int>{1, 2, 1, 1} << 100;
        QTest::newRow("0 of 2") << 33 << QList<int>{1, 1} << 0;
    }
    void scores()
    {
        QFETCH(int, code);
        QFETCH(QList<int>, answers);
        QFETCH(int, expected);
        ChooseTest(code);
        StartRun();
        AnswerAll(answers);
        QCOMPARE(percent, expected);
        // Only the first percent sign is a placeholder, as a digit follows it. The last one stays
        // in the text.
        QCOMPARE(Form3->Label12->text(), QStringLiteral("Ваш результат %1%").arg(expected));
    }

    void ticksPersistFromQuestionToQuestion()
    {
        ChooseTest(13); // right answers 3, 1, 1, 3, 2
        StartRun();
        // The replies of this run are 0, 1, 1, 1 against 3, 1, 1, 3, so questions 2 and 3 are
        // right and 1 and 4 are wrong.
        Answer(0); // nothing ticked yet: reply 0, wrong
        QCOMPARE(reply, 0);
        QCOMPARE(wrongcount, 1);
        Answer(1); // right
        Answer(0); // still 1: right
        Answer(0); // still 1: wrong
        QCOMPARE(reply, 1);
        QCOMPARE(rightcount, 2);
        QCOMPARE(wrongcount, 2);
    }

    void aHiddenTickedThirdButtonCountsAsAnswer3()
    {
        ChooseTest(13);
        StartRun();
        Answer(3); // question 1, right
        QVERIFY(!Form3->RadioButton3->isVisible()); // question 2 has two answers
        QVERIFY(Form3->RadioButton3->isChecked());
        // Question 2 wants answer 1. The hidden button is still ticked, so the reply is 3 and
        // counts as wrong.
        Answer(0);
        QCOMPARE(reply, 3);
        QCOMPARE(rightcount, 1);
        QCOMPARE(wrongcount, 1);
    }

    void startingAgainAfterAFinishedRun()
    {
        ChooseTest(33);
        StartRun();
        Form3->Timer1Timer();
        AnswerAll({3, 3});
        QVERIFY(Form3->Button3->isVisible());
        StartRun();
        QCOMPARE(qnum, 1);
        QCOMPARE(rightcount, 0);
        QCOMPARE(Form3->Label7->text(), QStringLiteral("0"));
        QCOMPARE(Form3->Label2->text(), QStringLiteral("вопрос 1"));
        // A restart clears the question number and the counts but not the clock: the one tick from
        // the first run remains.
        QCOMPARE(seconds, 1); // goes on
        // The save button shown by the finished run is not hidden again by the restart.
        QVERIFY(Form3->Button3->isVisible());
        QVERIFY(Form3->Timer1->Enabled());
    }

    void theCloseBoxDuringARunLeavesTheTimerRunning()
    {
        ChooseTest(22);
        StartRun();
        Form3->close();
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form3->Timer1->Enabled());
        Form3->Timer1Timer();
        Form3->Timer1Timer();
        ChooseTest(22);
        // Two ticks alone would leave the label at 1, one behind. Choosing the test writes the
        // current seconds into it, so it reads 2, and the clock was not reset.
        QCOMPARE(Form3->Label6->text(), QStringLiteral("2"));
    }

    void chooseANewTestEndsTheRun()
    {
        ChooseTest(33);
        StartRun();
        Form3->Timer1Timer();
        // Unlike the close box, Button4 stops the timer and sets the seconds and their label back
        // to zero.
        QTest::mouseClick(Form3->Button4, Qt::LeftButton);
        QVERIFY(!Form3->isVisible());
        QVERIFY(!Form3->Timer1->Enabled());
        QCOMPARE(seconds, 0);
        QCOMPARE(Form3->Label6->text(), QStringLiteral("0"));
    }

    // A run belongs to its test: choosing another while the window is open
    // starts the window afresh instead of scoring old counts against it.
    void choosingATestWhileTheWindowIsOpenResetsIt()
    {
        ChooseTest(11);
        StartRun();
        // Five right answers lead to question 6. Test 33 has only two questions, so without a
        // reset qnum would lie past its end, and five right of two would make 250 percent.
        AnswerAll({1, 1, 3, 1, 1});
        QCOMPARE(qnum, 6);
        Form2->Edit1->setText(QStringLiteral("Маша"));
        ChooseTest(33);
        QCOMPARE(qnum, 1);
        QVERIFY(!Form3->Button1->isVisible());
        QVERIFY(!Form3->Label12->isVisible());
        QCOMPARE(Form3->Label3->text(), QStringLiteral("Маша"));
        StartRun();
        AnswerAll({3, 3});
        QCOMPARE(percent, 100);
    }

    void aMissingAnswerPictureStopsPartWay()
    {
        // The removal is checked, as the test would prove nothing with the picture still there.
        QVERIFY(QFile::remove(program.workDir().filePath(QStringLiteral("1122.jpg"))));
        ChooseTest(11);
        StartRun();
        Answer(1);
        QCOMPARE(program.errors.size(), 1);
        QVERIFY2(program.errors[0].contains(QStringLiteral("1122.jpg")),
                 qPrintable(program.errors[0]));
        // Steps before the failing one stay done.
        QCOMPARE(rightcount, 1);
        // The question number and texts change before the pictures load, so the window already
        // stands on question 2 when the second picture fails.
        QCOMPARE(qnum, 2);
        QCOMPARE(Form3->Label2->text(), QStringLiteral("вопрос 2"));
        QCOMPARE(Form3->Label1->text(),
                 QStringLiteral("Как установить сортировку по возрастанию:"));
        // The pictures load in order: the first is in place, and the second keeps its design size.
        QCOMPARE(Form3->Image1->size(), JpegSize("1121.jpg"));
        QCOMPARE(Form3->Image2->size(), QSize(21, 24)); // never held a picture
        // The next press scores question 2 and goes on.
        Answer(1);
        QCOMPARE(rightcount, 2);
        QCOMPARE(qnum, 3);
    }

    // Test 13 with a restart after one answer, then five answers, the last
    // one untouched (the hidden third button still ticked): the window
    // behaves as it does without a record, and each save writes one.
    void aRunWithARestartIsRecordedBesideItsEntry()
    {
        // Saving needs a log that already exists, so an empty one is made here. The temporary
        // QFile closes it at the end of the statement.
        QFile(QString::fromLatin1(kResultLogFile)).open(QIODevice::WriteOnly);
        QFile::remove(QString::fromLatin1(kRunRecordFile));
        ChooseTest(13);
        StartRun();
        // Two ticks, an answer and one more tick put the restart at second 3, which is why the
        // record lists its starts as 0 and 3.
        Tick(2);
        Answer(1);
        Tick(1);
        StartRun();
        QCOMPARE(rightcount, 0);
        QCOMPARE(wrongcount, 0);
        const int steps[][2] = {{2, 3}, {1, 1}, {0, 2}, {4, 3}, {0, 0}}; // ticks, answer
        for (const auto& [ticks, answer] : steps) {
            Tick(ticks);
            // The replies become 3, 1, 2, 3, 3 against the right 3, 1, 1, 3, 2: three of five, or
            // 60 percent. The clock reads 3 + 2 + 1 + 0 + 4 + 0 = 10.
            Answer(answer);
        }
        QCOMPARE(Form3->Label12->text(), QStringLiteral("Ваш результат 60%"));
        QCOMPARE(seconds, 10);
        // Finishing a run writes no record; only a save does.
        QVERIFY(!QFile::exists(QString::fromLatin1(kRunRecordFile)));

        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QVERIFY(program.errors.isEmpty());
        const QByteArray log = ReadFile(kResultLogFile);
        QCOMPARE(log.size() % 2, 0);
        // Both saves log the same entry, so one entry is half of the log. The even length is
        // checked first so that the halves can match.
        const QByteArray entry = log.left(log.size() / 2);
        QCOMPARE(log, entry + entry);
        const QList<QByteArray> lines = ReadFile(kRunRecordFile).split('\n');
        QCOMPARE(lines.size(), 3); // two records, each ending in a line break
        QVERIFY(lines[2].isEmpty());
        for (int save = 1; save <= 2; ++save) {
            const auto record = ParseRunRecord(lines[save - 1]);
            // A failed check returns from the test, so the record is not read below unless the
            // line was parsed.
            QVERIFY(record);
            QCOMPARE(record->saves, save);
            QCOMPARE(record->testCode, 13);
            QCOMPARE(record->testName, QStringLiteral("excel, итоговый тест"));
            QCOMPARE(record->starts, (std::vector<int>{0, 3}));
            QVERIFY(record->deliveryName.isEmpty());
            QVERIFY(BelongsTo(*record, entry.toStdString()));
            QVERIFY(!record->version.isEmpty());
            QCOMPARE(int(record->answers.size()), 5);
            const int options[] = {3, 1, 2, 3, 3};
            const bool right[] = {true, true, false, true, false};
            // The seconds spent on each question, not a running total, and without the 3 seconds
            // before the restart.
            const int times[] = {2, 1, 0, 4, 0};
            for (int k = 0; k < 5; ++k) {
                const RecordedAnswer& answer = record->answers[std::size_t(k)];
                QCOMPARE(answer.number, k + 1);
                QCOMPARE(answer.option, options[k]);
                QCOMPARE(answer.right, right[k]);
                QCOMPARE(answer.seconds, times[k]);
                // The record's answers are indexed from 0 and the questions from 1, hence the
                // shift.
                QCOMPARE(answer.questionHash, TextHash(activetest.questions[k + 1].text));
            }
            QCOMPARE(record->answers[0].optionHash, TextHash("3. Всё"));
            QCOMPARE(record->answers[4].optionHash, TextHash("")); // hidden, no third answer
        }
    }

    // A save the log refuses records nothing.
    void aSaveThatFailsRecordsNothing()
    {
        // With the log missing the save fails, and it does not create one.
        QFile::remove(QString::fromLatin1(kResultLogFile));
        QFile::remove(QString::fromLatin1(kRunRecordFile));
        ChooseTest(33);
        StartRun();
        AnswerAll({3, 3});
        QTest::mouseClick(Form3->Button3, Qt::LeftButton);
        QCOMPARE(program.errors.size(), 1);
        // The record is written only after the log has taken the entry, so the two files stay in
        // step.
        QVERIFY(!QFile::exists(QString::fromLatin1(kRunRecordFile)));
    }
};

QTEST_MAIN(Form3Test)
#include "form3_test.moc"
