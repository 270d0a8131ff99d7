// The windowing layer's controls as a keyboard and a screen reader meet
// them, on a bare window: radio buttons with a hidden one, labels that are
// named by what they count or spoken as they show.
#include <QTest>

#include "accessibleevents.h"
#include "vcl/application.h"
#include "vcl/controls.h"
#include "vcl/form.h"
#include "vcl/label.h"

namespace {
// A button, three radio buttons and a button, in that tab order.
struct RadioWindow {
    TForm form;
    TButton* before = new TButton(&form);
    TRadioButton* radios[3] = {new TRadioButton(&form), new TRadioButton(&form),
                               new TRadioButton(&form)};
    TButton* after = new TButton(&form);

    RadioWindow()
    {
        for (int i = 0; i < 3; ++i)
            radios[i]->setGeometry(10, 40 + 30 * i, 100, 20);
        after->move(10, 140);
        form.show();
    }

    QWidget* AfterTabFrom(QWidget* start)
    {
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Tab);
        return QApplication::focusWidget();
    }
};
} // namespace

class AccessibleControlsTest : public QObject {
    Q_OBJECT
    TApplication app;

private slots:
    void tabEntersTheRadioButtonsAtAShownOne_data()
    {
        QTest::addColumn<int>("focused"); // last focused before the hiding; -1: none
        QTest::addColumn<int>("ticked");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<int>("entered");
        QTest::newRow("the hidden stop goes to the ticked shown button") << 2 << 1 << 2 << 1;
        QTest::newRow("the hidden stop goes to the first one when the hidden is ticked")
            << 2 << 2 << 2 << 0;
        QTest::newRow("a hidden button without the stop changes nothing") << 1 << 2 << 2 << 1;
        QTest::newRow("never focused, each shown button is a stop") << -1 << 2 << 2 << 0;
        QTest::newRow("the first hidden, the stop goes on to the second") << 0 << 0 << 0 << 1;
    }

    void tabEntersTheRadioButtonsAtAShownOne()
    {
        QFETCH(int, focused);
        QFETCH(int, ticked);
        QFETCH(int, hidden);
        QFETCH(int, entered);
        RadioWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.form));
        if (focused >= 0)
            window.radios[focused]->setFocus(Qt::MouseFocusReason);
        window.radios[ticked]->setChecked(true);
        window.before->setFocus();
        window.radios[hidden]->hide();

        QCOMPARE(window.AfterTabFrom(window.before), window.radios[entered]);
        QVERIFY(window.radios[ticked]->isChecked()); // the tick stays where it was
        // Shift+Tab from the far side comes back to the same button.
        window.after->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window.after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), window.radios[entered]);
    }

    void aCountIsNamedByWhatItCounts()
    {
        TForm form;
        auto* label = new TLabel(&form);
        label->setAccessibleNameFormat(QStringLiteral("секунд: %1"));
        label->setText(QStringLiteral("94"));
        QCOMPARE(label->accessibleName(), QStringLiteral("секунд: 94"));
        QCOMPARE(label->text(), QStringLiteral("94"));
        label->setText(QStringLiteral("95"));
        QCOMPARE(label->accessibleName(), QStringLiteral("секунд: 95"));
        // Without a format the name is what shows, accelerator marks taken out.
        auto* plain = new TLabel(&form);
        plain->setText(QStringLiteral("&правильные ответы"));
        QCOMPARE(plain->accessibleName(), QStringLiteral("правильные ответы"));
    }

    // Spoken with the text set after showing it, once for each show, and
    // only while its window shows too.
    void anAnnouncedLabelIsSpokenEachTimeItIsShown()
    {
        AccessibleEventSpy spy;
        TForm form;
        auto* announced = new TLabel(&form);
        announced->setAnnounceOnShow(true);
        auto* quiet = new TLabel(&form);
        announced->hide();
        quiet->hide();
        announced->show(); // the window is still hidden
        QVERIFY(spy.TakeAnnouncements().isEmpty());

        form.show();
        announced->hide();
        QVERIFY(spy.TakeAnnouncements().isEmpty());
        announced->show();
        announced->setText(QStringLiteral("Ваш результат 60%"));
        quiet->show();
        QCOMPARE(spy.TakeAnnouncements(), QStringList{QStringLiteral("Ваш результат 60%")});
        announced->show(); // shown again while up: a refused choice repeated
        QCOMPARE(spy.TakeAnnouncements(), QStringList{QStringLiteral("Ваш результат 60%")});
        announced->show();
        announced->hide(); // gone before it was spoken
        QVERIFY(spy.TakeAnnouncements().isEmpty());
    }
};

QTEST_MAIN(AccessibleControlsTest)
#include "accessiblecontrols_test.moc"
