// What assistive technology learns from the windows' controls.
#include <QAccessible>
#include <QTest>

#include "fixture.h"

namespace {
QAccessibleInterface* Accessible(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface == nullptr)
        qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
    return iface;
}

QString NameOf(QWidget* widget) { return Accessible(widget)->text(QAccessible::Name); }
QString DescriptionOf(QWidget* widget)
{
    return Accessible(widget)->text(QAccessible::Description);
}
} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
    ProgramFixture program;

private slots:
    void init() { program.Start(); }

    void everyControlTellsItsText()
    {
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

    void labelsFollowTheirTextAndPicturesTellWhatTheyShow()
    {
        ChooseTest(11);
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        QCOMPARE(NameOf(Form3->Label2), QStringLiteral("вопрос 1"));
        Form3->RadioButton1->setChecked(true);
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
        QCOMPARE(NameOf(Form3->Label1),
                 QStringLiteral("Как установить сортировку по возрастанию:"));
        const QString sortDown =
            QStringLiteral("синяя буква А над красной буквой Я и чёрная стрелка вниз");
        QCOMPARE(DescriptionOf(Form3->Image1), sortDown);
        QCOMPARE(DescriptionOf(Form3->Image3), QStringLiteral("чёрная буква сигма: Σ"));
        QCOMPARE(Accessible(Form3->Image1)->role(), QAccessible::Graphic);
        QCOMPARE(NameOf(Form3->Image1), QStringLiteral("рисунок"));
        // The answer buttons tell the picture in their row with their number.
        QCOMPARE(NameOf(Form3->RadioButton1), QStringLiteral("1."));
        QCOMPARE(DescriptionOf(Form3->RadioButton1), sortDown);
        QCOMPARE(DescriptionOf(Form3->RadioButton2), DescriptionOf(Form3->Image2));

        // Question 5 has two pictures; the third button tells none.
        for (int press = 0; press < 3; ++press)
            QTest::mouseClick(Form3->Button1, Qt::LeftButton);
        QCOMPARE(DescriptionOf(Form3->RadioButton3), QString());
        QVERIFY(DescriptionOf(Form3->RadioButton2).startsWith(QStringLiteral("поле «B6»")));
        // Text answers carry no picture words.
        ChooseTest(12);
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        for (QRadioButton* button : {Form3->RadioButton1, Form3->RadioButton2, Form3->RadioButton3})
            QCOMPARE(DescriptionOf(button), QString());
    }

    void aQuestionPictureTellsWhatItShows()
    {
        ChooseTest(22);
        QTest::mouseClick(Form3->Button2, Qt::LeftButton);
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
        QCOMPARE(DescriptionOf(Form3->Image5),
                 QStringLiteral("синий баллончик с колпачком и облачко мелких точек над ним"));
        QVERIFY(program.errors.isEmpty());
    }

    void windowsAreWindows()
    {
        const QList<QPair<QWidget*, QString>> windows = {
            {Form1, "Form1"}, {Form2, "Выбор теста"}, {Form3, "Form3"}};
        for (const auto& [window, title] : windows) {
            QCOMPARE(Accessible(window)->role(), QAccessible::Window);
            QCOMPARE(NameOf(window), title);
        }
    }

    // The entry boxes are named by the labels before them; the date box
    // also tells the format it is read in, as the locale has it.
    void entryBoxesTellWhatToEnter()
    {
        QCOMPARE(NameOf(Form2->Edit1), QStringLiteral("введите имя"));
        QCOMPARE(NameOf(Form2->Edit2), QStringLiteral("введите возраст"));
        QCOMPARE(NameOf(Form2->MaskEdit1), QStringLiteral("введите дату"));
        QCOMPARE(Accessible(Form2->MaskEdit1)->role(), QAccessible::EditableText);
        QCOMPARE(DescriptionOf(Form2->MaskEdit1),
                 QStringLiteral("формат: ДД.ММ.ГГ (день, месяц, год)"));
        Application->SetFormatSettings(ProgramFixture::MonthFirst());
        QCOMPARE(DescriptionOf(Form2->MaskEdit1),
                 QStringLiteral("формат: ММ/ДД/ГГ (месяц, день, год)"));
    }

    // Right-to-left reading order of two radio buttons shows only when the
    // program runs right-to-left.
    void rightToLeftReadingFollowsTheProgram()
    {
        QCOMPARE(Form3->RadioButton1->layoutDirection(), Qt::LeftToRight);
        QApplication::setLayoutDirection(Qt::RightToLeft);
        program.Start();
        QCOMPARE(Form3->RadioButton1->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(Form3->RadioButton3->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(Form3->RadioButton2->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(Form3->Button1->layoutDirection(), Qt::LeftToRight);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
