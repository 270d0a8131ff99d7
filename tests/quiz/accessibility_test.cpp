// What assistive technology learns from the windows' controls.
#include <QAccessible>
#include <QFile>
#include <QTest>

#include "accessibleevents.h"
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

void Press(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

// A click on the button's circle: its caption may not reach its middle.
void Tick(QRadioButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The accessible parent of the answer buttons: their group.
QAccessibleInterface* AnswerGroup() { return Accessible(Form3->RadioButton1)->parent(); }

// The widgets Tab visits from the focused one until it comes back to it.
QList<QWidget*> TabCycle()
{
    QWidget* start = QApplication::focusWidget();
    QList<QWidget*> visited;
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            return visited;
        visited << QApplication::focusWidget();
    }
    qFatal("Tab never came back to %s", qPrintable(start->objectName()));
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

    // Test 13 has three answers to its first question and two to the second:
    // the hidden third button keeps its tick and must not hide the others.
    void theAnswersStayReachableWhileAHiddenButtonKeepsItsTick()
    {
        ChooseTest(13);
        QVERIFY(QTest::qWaitForWindowActive(Form3));
        Press(Form3->Button2);
        Tick(Form3->RadioButton3);
        QVERIFY(Form3->RadioButton3->hasFocus());
        Press(Form3->Button1);
        QVERIFY(Form3->RadioButton3->isHidden());
        QVERIFY(Form3->RadioButton3->isChecked());
        QVERIFY(Form3->Button1->hasFocus());

        const QList<QWidget*> cycle = TabCycle();
        QVERIFY(cycle.contains(Form3->RadioButton1));
        // Shift+Tab from the next-question button goes back to the answers,
        // and the arrows move between them.
        QTest::keyClick(Form3->Button1, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Form3->RadioButton1);
        QTest::keyClick(Form3->RadioButton1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), Form3->RadioButton2);
        // Moving the focus ticks nothing: the hidden tick still counts.
        QVERIFY(Form3->RadioButton3->isChecked());
        QTest::keyClick(Form3->RadioButton2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form3->Button1);
        QTest::keyClick(Form3->Button1, Qt::Key_Space);
        QCOMPARE(reply, 3);

        // Back on the answers the focus is where the pupil left it, and Space
        // ticks that answer.
        QTest::keyClick(Form3->Button1, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Form3->RadioButton2);
        QTest::keyClick(Form3->RadioButton2, Qt::Key_Space);
        QVERIFY(Form3->RadioButton2->isChecked());
        QVERIFY(!Form3->RadioButton3->isChecked());
        QVERIFY(program.errors.isEmpty());
    }

    // The buttons keep the window as their parent; for a screen reader they
    // sit in a group named by the question, which is spoken as it changes.
    void theAnswersSitInAGroupNamedByTheQuestion()
    {
        AccessibleEventSpy spy;
        ChooseTest(13);
        QVERIFY(AnswerGroup()->text(QAccessible::Name).isEmpty());
        Press(Form3->Button2);
        const QString first =
            QStringLiteral("Вопрос 1 из 5: Что можно ввести в \"строку формул\":");
        QCOMPARE(AnswerGroup()->text(QAccessible::Name), first);
        QVERIFY(spy.Renamed(AnswerGroup()->object()));
        QCOMPARE(spy.TakeAnnouncements(), QStringList{first});

        QAccessibleInterface* group = AnswerGroup();
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->childCount(), 3);
        QCOMPARE(group->child(1)->object(), Form3->RadioButton2);
        QCOMPARE(group->indexOfChild(Accessible(Form3->RadioButton3)), 2);
        QAccessibleInterface* window = Accessible(Form3);
        QCOMPARE(group->parent(), window);
        QVERIFY(window->indexOfChild(group) >= 0);
        QCOMPARE(window->child(window->indexOfChild(group)), group);
        // Nowhere else in the window: a screen reader meets each answer once.
        for (int i = 0; i < window->childCount(); ++i)
            QVERIFY(qobject_cast<QRadioButton*>(window->child(i)->object()) == nullptr);
        QCOMPARE(NameOf(Form3->RadioButton1), QStringLiteral("1. Цифры"));
        QCOMPARE(Accessible(Form3->RadioButton1)->role(), QAccessible::RadioButton);
        QVERIFY(Accessible(Form3->RadioButton1)->state().checkable);
        QVERIFY(!Accessible(Form3->RadioButton1)->state().checked);
        Tick(Form3->RadioButton1);
        QVERIFY(Accessible(Form3->RadioButton1)->state().checked);

        Press(Form3->Button1);
        const QString second = QStringLiteral("Вопрос 2 из 5: Каким образом можно переходить от "
                                              "одного рабочего листа к другому в пределах рабочей "
                                              "книги: ");
        QCOMPARE(AnswerGroup()->text(QAccessible::Name), second);
        QCOMPARE(spy.TakeAnnouncements(), QStringList{second});
        // The third button is hidden, and so it tells a screen reader.
        QVERIFY(Accessible(Form3->RadioButton3)->state().invisible);
        QVERIFY(!group->state().invisible);
    }

    void aQuestionPictureIsToldInTheGroupsName()
    {
        AccessibleEventSpy spy;
        ChooseTest(22);
        Press(Form3->Button2);
        Press(Form3->Button1);
        const QString spoken =
            QStringLiteral("Вопрос 2 из 4: Как называется эта кнопка   (рисунок: "
                           "синий баллончик с колпачком и облачко мелких точек "
                           "над ним)");
        QCOMPARE(AnswerGroup()->text(QAccessible::Name), spoken);
        QCOMPARE(spy.TakeAnnouncements().last(), spoken);
    }

    // The score, told as it appears with its number, and only once.
    void theScoreIsSpokenWhenItAppears()
    {
        ChooseTest(13);
        Press(Form3->Button2);
        Tick(Form3->RadioButton1);
        AccessibleEventSpy spy;
        for (int press = 0; press < 5; ++press)
            Press(Form3->Button1);
        QCOMPARE(Form3->Label12->text(), QStringLiteral("Ваш результат 40%"));
        QStringList spoken = spy.TakeAnnouncements();
        QCOMPARE(spoken.size(), 5); // four questions, then the score
        QCOMPARE(spoken.last(), QStringLiteral("Ваш результат 40%"));
        QVERIFY(spy.TakeAnnouncements().isEmpty());
        // A new run hides the score: nothing is said of it.
        Press(Form3->Button2);
        QCOMPARE(spy.TakeAnnouncements(), QStringList{AnswerGroup()->text(QAccessible::Name)});
    }

    void aSaveIsSpokenAndAFailedOneIsNot()
    {
        QFile log(program.workDir().filePath(QStringLiteral("rezultat.txt")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        AccessibleEventSpy spy;
        ChooseTest(13);
        Press(Form3->Button2);
        for (int press = 0; press < 5; ++press)
            Press(Form3->Button1);
        spy.TakeAnnouncements(); // the questions and the score
        Press(Form3->Button3);
        QCOMPARE(program.errors, QStringList());
        QCOMPARE(spy.TakeAnnouncements(),
                 QStringList{QStringLiteral("Результат сохранён в файл rezultat.txt")});

        // Without the log nothing is saved: the report speaks for itself.
        QVERIFY(log.remove());
        Press(Form3->Button3);
        QCOMPARE(program.errors.size(), 1);
        QVERIFY(spy.TakeAnnouncements().isEmpty());
    }

    // Shown each time a choice is refused, whether or not it was up already.
    void theSelectionWarningIsSpokenEachTimeItShows()
    {
        AccessibleEventSpy spy;
        Form2->Show();
        QVERIFY(spy.TakeAnnouncements().isEmpty()); // hidden as the window shows
        TickOnly({1, 3, 4});
        const QStringList warning{QStringLiteral("выберите 1 вариант теста и 1 вариант сложности")};
        Press(Form2->Button1);
        QVERIFY(Form2->Label5->isVisible());
        QCOMPARE(spy.TakeAnnouncements(), warning);
        Press(Form2->Button1);
        QCOMPARE(spy.TakeAnnouncements(), warning);
        TickOnly({1, 4});
        Press(Form2->Button1);
        QVERIFY(Form3->isVisible());
        QVERIFY(spy.TakeAnnouncements().isEmpty());
    }

    // The bare numbers are named by what they count; on screen they stay
    // bare.
    void countersAndTimerAreNamedByWhatTheyCount()
    {
        ChooseTest(13);
        Press(Form3->Button2);
        Tick(Form3->RadioButton3);
        Press(Form3->Button1);
        Press(Form3->Button1);
        QCOMPARE(NameOf(Form3->Label7), QStringLiteral("правильные ответы: 1"));
        QCOMPARE(NameOf(Form3->Label8), QStringLiteral("неправильные ответы: 1"));
        QCOMPARE(Form3->Label7->text(), QStringLiteral("1"));
        seconds = 94;
        Form3->Timer1Timer();
        QCOMPARE(NameOf(Form3->Label6), QStringLiteral("секунд: 94"));
        QCOMPARE(Form3->Label6->text(), QStringLiteral("94"));
        QCOMPARE(NameOf(Form3->Label2), QStringLiteral("вопрос 3"));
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
