// The date box in the selection window: typing, and the check on leaving.
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "core/convert/conversions.h"
#include "fixture.h"

// Types into the date box with real key and mouse events and watches when its check runs. Leaving
// the box for another control of the same window, or pressing Return in it, checks the text;
// switching to another window does not. A failed check reports, keeps the focus and stops the
// click that caused it, while Escape restores the earlier text. Reports land in program.errors, or
// in a real message box after UseMessageBoxes. The window has to be active first, as focus depends
// on it.
class MaskEditTest : public QObject {
    Q_OBJECT
    ProgramFixture program;

    // Looked up at each use, since a test may start the program again and get another Form2.
    static TMaskEdit* box() { return Form2->MaskEdit1; }

    static void EnterTheBox()
    {
        QTest::mouseClick(box(), Qt::LeftButton);
        // A failed check in a helper returns only from the helper; the calling test runs on,
        // although it is already marked as failed.
        QTRY_VERIFY(box()->hasFocus());
    }

    static void DeleteLastYearDigit()
    {
        EnterTheBox();
        QTest::keyClick(box(), Qt::Key_End);
        // Removes the 6 of 06. The mask keeps the place with an underscore, so the year is
        // incomplete.
        QTest::keyClick(box(), Qt::Key_Backspace);
        QCOMPARE(box()->text(), QStringLiteral("15.01.0_"));
    }

private slots:
    void init()
    {
        program.Start();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        TickOnly({1, 4});
    }

    void anIncompleteYearKeepsTheFocusAndStopsTheClick()
    {
        DeleteLastYearDigit();
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        // The report may come only after the click has returned, through the event loop, so the
        // test waits for it.
        QTRY_COMPARE(program.errors.size(), 1);
        QVERIFY(box()->hasFocus());
        QVERIFY(person.name.empty()); // the button's handler never ran
        QVERIFY(!Form3->isVisible());

        QTest::keyClick(box(), Qt::Key_Tab);
        QTest::keyClick(box(), Qt::Key_Return);
        // Tab and Return each bring one more report: 1 + 2 = 3.
        QCOMPARE(program.errors.size(), 3);
        QVERIFY(box()->hasFocus());

        // Escape brings the date back, and the press goes through.
        QTest::keyClick(box(), Qt::Key_Escape);
        QCOMPARE(box()->text(), QStringLiteral("15.01.06"));
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QCOMPARE(program.errors.size(), 3);
        QVERIFY(Form3->isVisible());
    }

    void switchingWindowsChecksNothing()
    {
        DeleteLastYearDigit();
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        // Gives a delayed report time to arrive; without the wait the list could be empty merely
        // because it was read too early.
        QTest::qWait(20);
        QVERIFY(program.errors.isEmpty());
    }

    // Coming back from another window keeps the change and the text that
    // Escape brings back.
    void switchingWindowsForgetsNothing()
    {
        DeleteLastYearDigit();
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form2->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        QTRY_VERIFY(box()->hasFocus());
        // The mark of a change has to outlive the switch, as the next click must still find
        // something to check.
        QVERIFY(box()->Modified());

        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QTRY_COMPARE(program.errors.size(), 1);
        QVERIFY(!Form3->isVisible());
        QTest::keyClick(box(), Qt::Key_Escape);
        QCOMPARE(box()->text(), QStringLiteral("15.01.06"));
    }

    // The report is the real modal message box, which takes the activation
    // from the window while it is up.
    void theReportBoxLeavesTheChangeInPlace()
    {
        program.UseMessageBoxes();
        QStringList reports;
        QTimer dismisser;
        // The modal box runs its own event loop and holds up the test, so a timer has to close it.
        // The timer is started before the first press.
        connect(&dismisser, &QTimer::timeout, [&reports] {
            auto* report = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The timer also fires when no box is up, or before the box is visible, and then waits
            // for its next turn.
            if (report == nullptr || !report->isVisible())
                return;
            reports << report->text();
            QTest::mouseClick(report->button(QMessageBox::Ok), Qt::LeftButton);
        });
        dismisser.start(10);

        DeleteLastYearDigit();
        // The second press must report again, which shows that the first report did not mark the
        // bad text as accepted.
        for (int press = 1; press <= 2; ++press) {
            QTest::mouseClick(Form2->Button1, Qt::LeftButton);
            QTRY_COMPARE(reports.size(), press);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // A window manager hands the activation back; offscreen there is none.
            Form2->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Form2));
            QVERIFY(box()->hasFocus());
            QVERIFY(!Form3->isVisible());
            QCOMPARE(box()->text(), QStringLiteral("15.01.0_"));
        }
        QVERIFY(reports[1].contains(QStringLiteral("год")));
        QVERIFY(person.name.empty()); // the button's handler never ran

        QTest::keyClick(box(), Qt::Key_Escape);
        QCOMPARE(box()->text(), QStringLiteral("15.01.06"));
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        // Still two, so the press after Escape raised no further report.
        QCOMPARE(reports.size(), 2);
        QCOMPARE(person.date, EncodeDate(2006, 1, 15));
    }

    // Offscreen there is no window manager, as in a kiosk: the box's window
    // takes the activation back itself, so the keys reach the box again.
    void afterTheReportBoxTheKeysGoToTheBoxAgain()
    {
        program.UseMessageBoxes();
        int reports = 0;
        QTimer dismisser;
        connect(&dismisser, &QTimer::timeout, [&reports] {
            auto* report = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (report == nullptr || !report->isVisible())
                return;
            ++reports;
            QTest::keyClick(report, Qt::Key_Return);
        });
        dismisser.start(10);

        DeleteLastYearDigit();
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QTRY_COMPARE(reports, 1);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        // Nothing here calls activateWindow, unlike the test above: the window has to become
        // active by itself.
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        QCOMPARE(QApplication::focusWidget(), box());
        // The key goes to whatever has the focus, not to the box by name; sent straight to the
        // box, it would arrive even with the focus elsewhere.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(box()->text(), QStringLiteral("15.01.06"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
    }

    // A separator typed inside the month goes on to the year.
    void aSeparatorInTheMonthJumpsToTheYear()
    {
        EnterTheBox();
        QTest::keyClick(box(), Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(box(), Qt::Key_Right);
        // The cursor stands in the month. The dot moves it to the first digit of the year, where 9
        // replaces 0 and makes 96.
        QTest::keyClicks(box(), QStringLiteral(".9"));
        QCOMPARE(box()->text(), QStringLiteral("15.01.96"));
    }

    void anEmptyDayPassesTheBoxButNotTheDate()
    {
        EnterTheBox();
        QTest::keyClick(box(), Qt::Key_Home);
        QTest::keyClick(box(), Qt::Key_Delete);
        QTest::keyClick(box(), Qt::Key_Right);
        QTest::keyClick(box(), Qt::Key_Delete);
        QCOMPARE(box()->text(), QStringLiteral("__.01.06"));
        // What the box shows has underscores for empty places, but Text gives blanks, and the
        // report below quotes that form.
        QCOMPARE(box()->Text(), QStringLiteral("  .01.06"));
        Form2->Edit1->setText(QStringLiteral("Коля"));
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        // The one error comes from converting the date, not from the box. The name and age are
        // therefore already stored.
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(program.errors[0].contains(QStringLiteral("«  .01.06»")));
        QCOMPARE(person.name, std::string("Коля"));
        QCOMPARE(int(person.age), 22);
        QVERIFY(!Form3->isVisible());
    }

    void typingRefusesWhatIsNotADigit()
    {
        EnterTheBox();
        QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
        // The selected text is replaced from the start: 3 and 1 fill the day, 1 and 2 the month
        // and 0 the year, while x and the slash are refused.
        QTest::keyClicks(box(), QStringLiteral("3x1.1/2.0"));
        QCOMPARE(box()->text(), QStringLiteral("31.12.0_"));
        QTest::keyClick(box(), Qt::Key_6);
        // click() presses the button without moving the focus out of the box.
        Form2->Button1->click();
        QVERIFY(program.errors.isEmpty());
        QCOMPARE(person.date, EncodeDate(2006, 12, 31));
    }

    // With "/" as the separator the design text does not fit the mask; an
    // edit puts the locale's separator in.
    void aSlashLocaleRejectsTheDesignTextUntilEdited()
    {
        program.Start(FormatSettings::FromLocale(QLocale(QLocale::Japanese, QLocale::Japan)));
        Form2->Show();
        QVERIFY(QTest::qWaitForWindowActive(Form2));
        TickOnly({1, 4});
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        // The untouched design text is refused at the first press. The count is still 1 after the
        // second, so the edited text went through.
        QCOMPARE(program.errors.size(), 1);
        EnterTheBox();
        QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
        // Only digits are typed, in this locale's order of year, month, day; the mask supplies the
        // slashes.
        QTest::keyClicks(box(), QStringLiteral("060115"));
        QCOMPARE(box()->text(), QStringLiteral("06/01/15"));
        QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        QCOMPARE(program.errors.size(), 1);
        QCOMPARE(person.date, 38732.0);
    }
};

QTEST_MAIN(MaskEditTest)
#include "maskedit_test.moc"
