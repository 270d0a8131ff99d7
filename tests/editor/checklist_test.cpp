// The list of a test's problems: errors and warnings told apart without
// colour, publishing refused while an error stands, and the problem's
// question chosen by the mouse and by the keyboard, never for a problem of
// the whole test.
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "editor/checklist.h"

namespace {

const std::vector<TestProblem> kProblems = {
    {TestProblem::Severity::Error, QStringLiteral("q1"),
     QStringLiteral("Вопрос 1: нет верного ответа")},
    {TestProblem::Severity::Warning,
     {},
     QStringLiteral("Рисунок «a.png» не показан ни в одном тексте")},
    {TestProblem::Severity::Warning, QStringLiteral("q3"),
     QStringLiteral("Вопрос 3: ответы «Да» и «да» при сравнении не различаются")},
};

} // namespace

class CheckListTest : public QObject {
    Q_OBJECT

private slots:
    void tellsErrorsFromWarningsByWordsAndIcon()
    {
        CheckList checks;
        checks.showProblems(kProblems);
        auto* list = checks.findChild<QListWidget*>();
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Ошибка. Вопрос 1: нет верного ответа"));
        QCOMPARE(list->item(1)->text(),
                 QStringLiteral("Предупреждение. Рисунок «a.png» не показан ни в одном тексте"));
        QVERIFY(!list->item(0)->icon().isNull());
        QVERIFY(list->item(0)->icon().pixmap(16).toImage() !=
                list->item(1)->icon().pixmap(16).toImage());
        QCOMPARE(list->item(1)->icon().pixmap(16).toImage(),
                 list->item(2)->icon().pixmap(16).toImage());
        QVERIFY(!list->accessibleName().isEmpty());
        const QString summary =
            QStringLiteral("Ошибок: 1, предупреждений: 2. Пока есть ошибки, тест не опубликовать.");
        QCOMPARE(checks.findChild<QLabel*>()->text(), summary);
        QCOMPARE(list->accessibleDescription(), summary);
    }

    void refusesPublishingOnlyWhileAnErrorStands()
    {
        CheckList checks;
        QVERIFY(!checks.hasErrors());
        checks.showProblems(kProblems);
        QVERIFY(checks.hasErrors());
        checks.showProblems({kProblems[1], kProblems[2]});
        QVERIFY(!checks.hasErrors());
        QCOMPARE(checks.findChild<QLabel*>()->text(),
                 QStringLiteral("Ошибок: 0, предупреждений: 2."));
        checks.showProblems({});
        QVERIFY(!checks.hasErrors());
        QCOMPARE(checks.findChild<QListWidget*>()->count(), 0);
        QCOMPARE(checks.findChild<QLabel*>()->text(),
                 QStringLiteral("Ошибок и предупреждений нет."));
    }

    void choosesTheQuestionByClickAndByEnter()
    {
        CheckList checks;
        checks.showProblems(kProblems);
        checks.show();
        QVERIFY(QTest::qWaitForWindowExposed(&checks));
        auto* list = checks.findChild<QListWidget*>();
        QSignalSpy chosen(&checks, &CheckList::questionChosen);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.takeFirst().at(0).toString(), QStringLiteral("q3"));

        // The whole test's problem leads nowhere, by either way.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        // Focus given to the widget goes to its lines.
        checks.setFocus();
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(chosen.count(), 0);

        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Enter);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.takeFirst().at(0).toString(), QStringLiteral("q1"));
    }

    // The checks run again as the teacher types; the line the keyboard is
    // on stays, or the last one when the list got shorter.
    void keepsTheCurrentLineWhenTheChecksRunAgain()
    {
        CheckList checks;
        checks.showProblems(kProblems);
        auto* list = checks.findChild<QListWidget*>();
        list->setCurrentRow(1);
        checks.showProblems(kProblems);
        QCOMPARE(list->currentRow(), 1);
        list->setCurrentRow(2);
        checks.showProblems({kProblems[0], kProblems[1]});
        QCOMPARE(list->currentRow(), 1);
    }
};

QTEST_MAIN(CheckListTest)
#include "checklist_test.moc"
