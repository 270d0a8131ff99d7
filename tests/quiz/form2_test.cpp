// The test selection window: storing the test-taker and checking the choice.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "fixture.h"

// Drives the selection window as a user would and then reads the shared state it leaves behind:
// the globals person and activetest, the visibility of Form3 and the errors gathered by the
// fixture. A test fills the boxes with TickOnly, presses Button1 and compares. Together the tests
// pin the order inside that press: name, then age, then date, then the test itself, with a failing
// step leaving the earlier ones stored.
class Form2Test : public QObject {
    Q_OBJECT
    ProgramFixture program;

    static void Press() { QTest::mouseClick(Form2->Button1, Qt::LeftButton); }

private slots:
    void init()
    {
        program.Start();
        // Button1 of Form1 opens the selection window, which must be showing before the tests
        // click in it.
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    }

    void defaultEntriesLoadTest11UnderADayFirstLocale()
    {
        TickOnly({1, 4});
        Press();
        QVERIFY(program.errors.isEmpty());
        QCOMPARE(person.name, std::string("ученик"));
        QCOMPARE(int(person.age), 22);
        // The value counts days from 30 December 1899: 1 January 2006 is 38718, and 14 days more
        // give 38732.
        QCOMPARE(person.date, 38732.0); // 15 January 2006
        QCOMPARE(int(activetest.code), 11);
        QCOMPARE(int(activetest.count), 7);
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form2->Label5->isVisible());
    }

    // Boxes 1 to 3 are the subjects, 4 to 6 the levels.
    void eachSubjectAndLevelLoadsItsTest_data()
    {
        // The code joins the subject box and the level box less 3, so boxes 2 and 5 give 22. Each
        // row must stream its values in the order of these columns.
        QTest::addColumn<int>("subjectBox");
        QTest::addColumn<int>("levelBox");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstQuestion");
        QTest::newRow("excel, предтест")
            << 1 << 4 << 11 << 7
            << QStringLiteral("Можно ли на панель инструментов менять количество кнопок:");
        QTest::newRow("excel, промежуточный")
            << 1 << 5 << 12 << 4 << QStringLiteral("Можно ли добавить в середину таблицы ячейку:");
        QTest::newRow("excel, итоговый")
            << 1 << 6 << 13 << 5 << QStringLiteral("Что можно ввести в \"строку формул\":");
        QTest::newRow("paint, предтест") << 2 << 4 << 21 << 5 << QStringLiteral("Paint- это\u2026");
        QTest::newRow("paint, промежуточный")
            << 2 << 5 << 22 << 4 << QStringLiteral("Можно ли набирать текст в рабочем поле Paint:");
        QTest::newRow("paint, итоговый")
            << 2 << 6 << 23 << 4
            << QStringLiteral("ЧС помощью какого набора клавиш можно поместить палитру цветов на "
                              "рабочее поле:");
        QTest::newRow("word, предтест")
            << 3 << 4 << 31 << 5
            << QStringLiteral("С помощью какой кнопки можно осуществить предварительный просмотр");
        QTest::newRow("word, промежуточный")
            << 3 << 5 << 32 << 3
            << QStringLiteral(". Что в себя НЕ включает процедура редактирования:");
        QTest::newRow("word, итоговый")
            << 3 << 6 << 33 << 2 << QStringLiteral("Что мы можем сделать с помощью этой кнопки  ");
    }
    void eachSubjectAndLevelLoadsItsTest()
    {
        QFETCH(int, subjectBox);
        QFETCH(int, levelBox);
        QFETCH(int, code);
        QFETCH(int, count);
        QFETCH(QString, firstQuestion);
        TickOnly({subjectBox, levelBox});
        Press();
        QCOMPARE(int(activetest.code), code);
        QCOMPARE(int(activetest.count), count);
        // Questions are numbered from 1. The comparison is exact, so the trailing blanks in the
        // row for test 33 count too.
        QCOMPARE(QString::fromStdString(activetest.questions[1].text), firstQuestion);
        QVERIFY(Form3->isVisible());
    }

    void aMonthFirstLocaleStopsAtTheDate()
    {
        // Starts the program a second time, over the one from init, because the date format has to
        // be set at the start. The window is then shown directly, without the welcome window.
        program.Start(ProgramFixture::MonthFirst());
        Form2->Show();
        Form2->Edit1->setText(QStringLiteral("Петя"));
        Form2->Edit2->setText(QStringLiteral("30"));
        TickOnly({1, 4});
        Press();
        QCOMPARE(program.errors.size(), 1);
        // Read month first, 15.01.06 would have month 15, so the date step fails and the report
        // quotes the text.
        QVERIFY(program.errors[0].contains(QStringLiteral("15.01.06")));
        QCOMPARE(person.name, std::string("Петя")); // stored before the failing step
        QCOMPARE(int(person.age), 30);
        QCOMPARE(person.date, 0.0);
        // Code 0 shows that no test was loaded, since loading comes after the date.
        QCOMPARE(int(activetest.code), 0);
        QVERIFY(!Form3->isVisible());
    }

    void rejectedChoicesShowTheWarning_data()
    {
        // A valid choice is exactly one of boxes 1 to 3 with exactly one of boxes 4 to 6. Each row
        // breaks this by a surplus or a missing tick.
        QTest::addColumn<QList<int>>("ticks");
        QTest::addColumn<bool>("warning");
        QTest::newRow("excel and word") << QList<int>{1, 3, 4} << true;
        QTest::newRow("excel and paint") << QList<int>{1, 2, 4} << true;
        QTest::newRow("paint and word") << QList<int>{2, 3, 4} << true;
        QTest::newRow("all three subjects") << QList<int>{1, 2, 3, 4} << true;
        QTest::newRow("pre-test and final") << QList<int>{1, 4, 6} << true;
        QTest::newRow("intermediate and final") << QList<int>{1, 5, 6} << true;
        QTest::newRow("pre-test and intermediate") << QList<int>{1, 4, 5} << true;
        QTest::newRow("only a level") << QList<int>{5} << true;
        QTest::newRow("nothing ticked") << QList<int>{} << true;
        QTest::newRow("a subject without a level") << QList<int>{2} << true;
    }
    void rejectedChoicesShowTheWarning()
    {
        QFETCH(QList<int>, ticks);
        // A test loaded before must survive the rejected choice whole.
        TickOnly({3, 6});
        Press();
        QCOMPARE(int(activetest.code), 33);
        // The first press opened the run window. It is closed here so that the visibility check
        // below speaks of the rejected press alone.
        Form3->close();
        // The copy has to be taken before the rejected press, as activetest is the global which
        // that press could change.
        const test before = activetest;

        TickOnly(ticks);
        Press();
        QVERIFY(Form2->Label5->isVisible());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(int(activetest.code), int(before.code));
        // Seven is the question count of test 11, the largest of the nine tests. Test 33 has only
        // two, so the loop also compares the slots beyond its end, where a partly loaded test
        // would leave traces.
        for (int k = 1; k <= 7; ++k)
            QCOMPARE(activetest.questions[k].text, before.questions[k].text);

        // A later valid choice does not hide the warning.
        TickOnly({1, 4});
        Press();
        QVERIFY(Form3->isVisible());
        QVERIFY(Form2->Label5->isVisible());
    }

    void ageEntries_data()
    {
        QTest::addColumn<QString>("age");
        // The limit is 255: $FF is 15 * 16 + 15 = 255 and is stored, while $100 is 256 and is
        // refused.
        QTest::addColumn<int>("stored"); // -1: an error report
        QTest::newRow("leading blank") << " 22" << 22;
        QTest::newRow("trailing blank") << "22 " << -1;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("hexadecimal $FF") << "$FF" << 255;
        QTest::newRow("$100 is beyond an age") << "$100" << -1;
        QTest::newRow("300 is beyond an age") << "300" << -1;
        QTest::newRow("-1") << "-1" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void ageEntries()
    {
        QFETCH(QString, age);
        QFETCH(int, stored);
        // No row stores 7, so finding 7 afterwards proves that the press left the age alone.
        person.age = 7;
        Form2->Edit1->setText(QStringLiteral("Оля"));
        Form2->Edit2->setText(age);
        TickOnly({1, 4});
        Press();
        // Holds for refused ages as well, because the name is stored before the age is converted.
        QCOMPARE(person.name, std::string("Оля"));
        if (stored >= 0) {
            QVERIFY(program.errors.isEmpty());
            QCOMPARE(int(person.age), stored);
            return;
        }
        QCOMPARE(program.errors.size(), 1);
        // The report quotes the entry as typed, blanks included. For the empty row the two
        // quotation marks stand side by side.
        QVERIFY2(program.errors[0].contains(QStringLiteral("«") + age + QStringLiteral("»")),
                 qPrintable(program.errors[0]));
        QCOMPARE(int(person.age), 7);
        // The date step follows the age step, so a refused age leaves the date at zero.
        QCOMPARE(person.date, 0.0);
        QVERIFY(!Form3->isVisible());
        // The window stays usable: the same press with a good age goes on.
        Form2->Edit2->setText(QStringLiteral("12"));
        Press();
        QVERIFY(Form3->isVisible());
    }

    void theNameBoxHoldsOneLine()
    {
        Form2->Edit1->clear();
        Form2->Edit1->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("Иван\r\nПетров\tА"));
        QTest::keySequence(Form2->Edit1, QKeySequence::Paste);
        // The line break and the tab are dropped, not turned into blanks, so the three parts run
        // together.
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("ИванПетровА"));
        QTest::keyClick(Form2->Edit1, Qt::Key_Return);
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("ИванПетровА"));
    }

    void theDateShowsInTheLocaleFormat()
    {
        TickOnly({1, 4});
        Press();
        // The entry has a two-digit year, but the run window shows four digits.
        QCOMPARE(Form3->Label5->text(), QStringLiteral("15.01.2006"));
    }
};

QTEST_MAIN(Form2Test)
#include "form2_test.moc"
