// The start window of a teacher's test on the offscreen platform: an age
// the selection window would refuse keeps the window open, shows why, and
// a screen reader is told why where the focus goes back to the age.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "accessibleevents.h"
#include "testrun/teststartwindow.h"

class TestStartWindowTest : public QObject {
    Q_OBJECT

private slots:
    void AnAgeRefusedIsShownAndSaid()
    {
        AccessibleEventSpy spy;
        TestStartWindow window(QStringLiteral("Дроби"));
        QSignalSpy accepted(&window, &QDialog::accepted);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QList<QLineEdit*> lines = window.findChildren<QLineEdit*>();
        QCOMPARE(lines.size(), 2);
        lines[0]->setText(QStringLiteral("Оля"));
        lines[1]->setText(QStringLiteral("двенадцать"));
        lines[1]->setFocus();
        QTest::keyClick(lines[1], Qt::Key_Return);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(QApplication::focusWidget(), lines[1]);
        QString shown;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisible() && label->focusPolicy() == Qt::TabFocus)
                shown = label->text();
        }
        QVERIFY(!shown.isEmpty());
        QCOMPARE(spy.TakeAnnouncements(), QStringList{shown});
        lines[1]->setText(QStringLiteral("12"));
        QTest::keyClick(lines[1], Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(window.pupil().age, 12);
        QVERIFY(spy.TakeAnnouncements().isEmpty());
    }
};

QTEST_MAIN(TestStartWindowTest)
#include "teststartwindow_test.moc"
