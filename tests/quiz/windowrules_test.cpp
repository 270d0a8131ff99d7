// How windows are shown, closed, minimised and how errors are reported.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "base/errors.h"
#include "fixture.h"
#include "vcl/label.h"

// Drives the real windows with clicks and direct calls, and reads the outcome from their state or
// from the errors the fixture collects. Whatever depends on the window system or on time passing
// is waited for rather than checked at once.
class WindowRules : public QObject {
    Q_OBJECT
    ProgramFixture program;

private slots:
    // Runs before each test and each data row, so no test relies on what another left behind.
    void init() { program.Start(); }

    void onlyTheWelcomeWindowIsShownAtStart()
    {
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Form1"));
        // The layout's outer rectangle less the frame, at its screen position.
        QCOMPARE(Form1->size(), QSize(660 - kFrameWidth, 261 - kFrameHeight));
        QCOMPARE(Form2->size(), QSize(488 - kFrameWidth, 375 - kFrameHeight));
        QCOMPARE(Form3->size(), QSize(672 - kFrameWidth, 445 - kFrameHeight));
    }

    void showRunsFormShowOnlyFromHidden()
    {
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY(Form2->isVisible());
        // Label5 serves as the marker: the show handler hides it, so while it stays visible the
        // handler has not run.
        Form2->Label5->show();
        QTest::mouseClick(Form1->Button1, Qt::LeftButton); // already visible
        QVERIFY(Form2->Label5->isVisible());
        Form2->close(); // the close box only hides
        QVERIFY(!Form2->isVisible());
        // With the window hidden, isVisible() would be false in any case; isVisibleTo() tells
        // whether the label itself was hidden.
        QVERIFY(Form2->Label5->isVisibleTo(Form2));
        Form2->Show();
        QVERIFY(!Form2->Label5->isVisibleTo(Form2));
    }

    void closingAWindowKeepsItsState()
    {
        // Both calls of Show find the window hidden, so the second also shows that the show
        // handler leaves the name and the tick alone.
        Form2->Show();
        Form2->Edit1->setText(QStringLiteral("Вася"));
        Form2->CheckBox2->setChecked(true);
        Form2->close();
        Form2->Show();
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("Вася"));
        QVERIFY(Form2->CheckBox2->isChecked());
    }

    void closingTheMainWindowEndsTheLoop_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("выход in Form1") << 0;
        QTest::newRow("выход in Form2") << 1;
        QTest::newRow("close box of Form1 during a run") << 2;
    }
    void closingTheMainWindowEndsTheLoop()
    {
        QFETCH(int, how);
        // A test is under way with its timer running and other windows open, none of which may
        // keep the program alive.
        ChooseTest(33);
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        QVERIFY(Form3->isVisible() && Form3->Timer1->Enabled());
        // Fires only once exec() below is running; a click made before it would have no event loop
        // to end.
        QTimer::singleShot(0, [how] {
            if (how == 0)
                QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            else if (how == 1)
                QTest::mouseClick(Form2->Button2, Qt::LeftButton);
            else
                Form1->close();
        });
        // If the loop does not end, this ends it after five seconds with code 1, so the comparison
        // fails instead of the test hanging.
        QTimer failsafe;
        failsafe.setSingleShot(true);
        QObject::connect(&failsafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        failsafe.start(5000);
        QCOMPARE(QApplication::exec(), 0);
    }

    void hidingTheActiveWindowActivatesTheTopmostOtherOne()
    {
        ChooseTest(11);
        QVERIFY(QTest::qWaitForWindowActive(Form3));
        QTest::mouseClick(Form3->Button4, Qt::LeftButton);
        QVERIFY(!Form3->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(Form2));
    }

    void minimisingTheMainWindowMinimisesTheProgram()
    {
        Form2->Show();
        Form1->showMinimized();
        // The window system may report the new state later, hence the retrying check.
        QTRY_VERIFY(Form2->isMinimized());
        QVERIFY(!Form3->isMinimized()); // hidden windows stay as they are
        Form1->showNormal();
        QTRY_VERIFY(!Form2->isMinimized());
        QVERIFY(Form2->isVisible());
    }

    void anErrorEndsTheHandlerAndIsReported()
    {
        int steps = 0;
        // Each call counts one step and then throws. A total of 2 shows that both calls began
        // afresh and that Invoke let neither error out to the test.
        const auto handler = [&steps] {
            ++steps;
            throw EConvertError("«x» не является целым числом");
            ++steps; // never reached
        };
        Application->Invoke(handler);
        Application->Invoke(handler); // the same handler runs again from its first step
        QCOMPARE(steps, 2);
        QCOMPARE(program.errors,
                 QStringList({"«x» не является целым числом", "«x» не является целым числом"}));
    }

    void labelsSizeToTheirTextAndShowAccelerators()
    {
        TLabel* label = Form3->Label4;
        // A doubled ampersand stands for a literal one, so the accessible name has just one.
        label->setText(QStringLiteral("a&&b"));
        QCOMPARE(label->accessibleName(), QStringLiteral("a&b"));
        const int width = label->width();
        label->setText(QStringLiteral("a&&b a&&b"));
        QVERIFY(label->width() > width);
        // The label grows from a fixed top left corner.
        QCOMPARE(label->pos(), QPoint(416, 360));
        // An empty label still keeps the height of one line.
        label->setText(QString());
        QCOMPARE(label->height(), label->fontMetrics().height());
        // The name label shows the user's text as it stands.
        Form3->Label3->setText(QStringLiteral("Том & Джерри"));
        // Here a single ampersand is part of the name, not an accelerator mark.
        QCOMPARE(Form3->Label3->accessibleName(), QStringLiteral("Том & Джерри"));
    }

    void enablingARunningTimerKeepsItsPeriod()
    {
        TTimer timer;
        timer.SetInterval(1000);
        timer.SetEnabled(true);
        // Once a fifth of the period has gone, a restart would show as more
        // time left than before.
        QTRY_VERIFY(timer.RemainingTime() < 800);
        // Must change nothing: a restart would put the time left back to about 1000, above the
        // limit of 800.
        timer.SetEnabled(true);
        const int left = timer.RemainingTime();
        QVERIFY(left >= 0 && left < 800);
        // Stopping first makes the next start a full period of 1000, well above `left`, which is
        // under 800.
        timer.SetEnabled(false);
        timer.SetEnabled(true); // stopped: a fresh period
        QVERIFY(timer.RemainingTime() > left);
    }
};

QTEST_MAIN(WindowRules)
#include "windowrules_test.moc"
