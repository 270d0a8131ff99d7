// What assistive technology learns from the windows' controls.
#include <QAccessible>
#include <QTest>

#include "fixture.h"

namespace {
// Stops the whole test program when a widget has no interface, so callers can use the result
// without a null check. Qt keeps ownership of the interface.
QAccessibleInterface* Accessible(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface == nullptr)
        qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
    return iface;
}

QString NameOf(QWidget* widget) { return Accessible(widget)->text(QAccessible::Name); }
} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
    ProgramFixture program;

private slots:
    // Each test gets newly built forms, so ticks and texts left by one do not reach the next.
    void init() { program.Start(); }

    void everyControlTellsItsText()
    {
        // The list is built inside the test because init() replaces the forms, and pointers kept
        // from an earlier run would be stale.
        const QList<QPair<QWidget*, QString>> controls = {
            {Form1->Label1, "Здравствуйте!"},
            {Form1->Button1, "начали"},
            {Form2->Label5, "выберите 1 вариант теста и 1 вариант сложности"},
            {Form2->RadioGroup1, "выберите тест"},
            {Form2->CheckBox5, "промежуточный тест"},
            {Form3->RadioButton1, "1."},
            {Form3->Button3, "сохранить результат"},
            {Form3->Label9, "правильные ответы"},
        };
        for (const auto& [widget, text] : controls)
            QCOMPARE(NameOf(widget), text);
        QCOMPARE(Accessible(Form2->Label1)->role(), QAccessible::StaticText);
        QCOMPARE(Accessible(Form2->RadioGroup1)->role(), QAccessible::Grouping);
    }

    void statesFollowTheTicks()
    {
        Form2->CheckBox2->setChecked(true);
        QVERIFY(Accessible(Form2->CheckBox2)->state().checked);
        // A box left alone must stay unticked, which shows that the state is read from each widget
        // and is not shared.
        QVERIFY(!Accessible(Form2->CheckBox3)->state().checked);
        Form3->RadioButton3->setChecked(true);
        QVERIFY(Accessible(Form3->RadioButton3)->state().checked);
    }

    void labelsFollowTheirTextAndPicturesTellTheirFile()
    {
        // Code 11 ticks boxes 1 and 4. The names are read after the clicks, so a name fixed when
        // the form was built would fail here.
        ChooseTest(11);
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        QCOMPARE(NameOf(Form3->Label2), QStringLiteral("вопрос 1"));
        Form3->RadioButton1->setChecked(true);
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
        QCOMPARE(NameOf(Form3->Label1), QStringLiteral("Как установить сортировку по возрастанию:"));
        QCOMPARE(Accessible(Form3->Image3)->text(QAccessible::Description), QStringLiteral("1123.jpg"));
    }

    // Right-to-left reading order of two radio buttons shows only when the
    // program runs right-to-left.
    void rightToLeftReadingFollowsTheProgram()
    {
        QCOMPARE(Form3->RadioButton1->layoutDirection(), Qt::LeftToRight);
        // Set before Start(), so that the forms are built anew under the changed direction; the
        // check above covers the forms that init() built left-to-right.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        program.Start();
        QCOMPARE(Form3->RadioButton1->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(Form3->RadioButton3->layoutDirection(), Qt::RightToLeft);
        // These two stay left-to-right although the program runs right-to-left: just the first and
        // third radio buttons follow it.
        QCOMPARE(Form3->RadioButton2->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(Form3->Button1->layoutDirection(), Qt::LeftToRight);
        // The direction belongs to the whole process and Start() does not reset it, so it is put
        // back for whatever runs next.
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
