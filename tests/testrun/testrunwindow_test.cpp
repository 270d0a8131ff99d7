// The run window of a teacher's test on the offscreen platform: every type
// answered with the keyboard alone, the unanswered questions named before
// the end, the countdown on a clock the test moves, and what a screen
// reader is told on the way.
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include "accessibleevents.h"
#include "testrun/testpictures.h"
#include "testrun/testrunwindow.h"

namespace {

Answer Option(const char* id, const char* text, double percent)
{
    Answer answer;
    answer.id = QString::fromLatin1(id);
    answer.text = {TextFormat::Plain, QString::fromUtf8(text)};
    answer.credit = CreditFromPercent(percent);
    return answer;
}

Question Ask(const char* id, QuestionType type, std::vector<Answer> answers)
{
    Question question;
    question.id = QString::fromLatin1(id);
    question.type = type;
    question.text = {TextFormat::Plain, QStringLiteral("Вопрос ") + question.id};
    question.answers = std::move(answers);
    return question;
}

// One question of each type, options in the test's order.
Test EveryType(int limit)
{
    Test test;
    test.id = QStringLiteral("every-type");
    test.title = QStringLiteral("Все виды");
    test.settings.timeLimitSeconds = limit;
    Answer number = Option("d1", "", 100);
    number.value = 2.5;
    number.tolerance = 0.1;
    Answer one = Option("e1", "один", 0);
    one.prompt = {TextFormat::Plain, QStringLiteral("1")};
    Answer two = Option("e2", "два", 0);
    two.prompt = {TextFormat::Plain, QStringLiteral("2")};
    test.questions = {
        Ask("single", QuestionType::SingleChoice,
            {Option("a1", "нет", 0), Option("a2", "да", 100), Option("a3", "не знаю", 0)}),
        Ask("multiple", QuestionType::MultipleChoice,
            {Option("b1", "x", 50), Option("b2", "y", -100), Option("b3", "z", 50)}),
        Ask("word", QuestionType::ShortAnswer, {Option("c1", "Ёлка", 100)}),
        Ask("number", QuestionType::Numerical, {number}),
        Ask("pairs", QuestionType::Matching, {one, two, Option("e3", "три", 0)}),
        Ask("order", QuestionType::Ordering,
            {Option("f1", "первый", 0), Option("f2", "второй", 0), Option("f3", "третий", 0)}),
    };
    return test;
}

std::vector<AskedItem> InTestOrder(const Test& test)
{
    std::vector<AskedItem> items = DrawRun(test, 1);
    // The ordering question is laid out shuffled; here it starts reversed.
    items.back().options = {QStringLiteral("f3"), QStringLiteral("f2"), QStringLiteral("f1")};
    return items;
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A new question's controls show once the events queued for it ran.
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    // Through the window, as the system delivers keys, so shortcuts count.
    QTest::keyClick(focus->window()->windowHandle(), key, modifiers);
}

// As a keyboard with these letters on it types them (keyClicks takes
// ASCII only).
void Type(const QString& text)
{
    for (const QChar letter : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
}

void Next() { Press(Qt::Key_Right, Qt::AltModifier); }

QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString NameOf(QObject* object) { return Accessible(object)->text(QAccessible::Name); }

// The nearest accessible ancestor of the focused control that is a group.
QAccessibleInterface* GroupAroundFocus()
{
    for (QAccessibleInterface* at = Accessible(QApplication::focusWidget())->parent();
         at != nullptr; at = at->parent()) {
        if (at->role() == QAccessible::Grouping)
            return at;
    }
    return nullptr;
}

QLabel* TimeLeftOf(const QWidget& window)
{
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("Осталось")))
            return label;
    }
    return nullptr;
}

struct FakeClock {
    qint64 now = 0;
    TestRunWindow::Clock clock()
    {
        return [this] { return now; };
    }
};

} // namespace

class TestRunWindowTest : public QObject {
    Q_OBJECT

private slots:
    void EveryTypeIsAnsweredWithTheKeyboardAlone()
    {
        const Test test = EveryType(0);
        TestRunWindow window(test, {InTestOrder(test), {}, 0}, QStringLiteral("Оля"));
        QSignalSpy answers(&window, &TestRunWindow::answerGiven);
        QSignalSpy finished(&window, &TestRunWindow::finished);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The question's text first, its answers next.
        QVERIFY(qobject_cast<QTextBrowser*>(QApplication::focusWidget()) != nullptr);
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("нет"));
        Press(Qt::Key_Down);
        Press(Qt::Key_Space);
        Next();
        Press(Qt::Key_Tab);
        Press(Qt::Key_Space);
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        Press(Qt::Key_Space);
        Next();
        Press(Qt::Key_Tab);
        Type(QStringLiteral("  елка."));
        Next();
        Press(Qt::Key_Tab);
        Type(QStringLiteral("2,45"));
        Next();
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("1"));
        // The lists offer "—", два, один, три (sorted texts).
        Press(Qt::Key_Down);
        Press(Qt::Key_Down);
        Press(Qt::Key_Tab);
        Press(Qt::Key_Down);
        Next();
        Press(Qt::Key_Tab);
        // From третий, второй, первый: the top one down twice, then the
        // new top one down once.
        Press(Qt::Key_Down, Qt::ControlModifier);
        Press(Qt::Key_Down, Qt::ControlModifier);
        Press(Qt::Key_Up);
        Press(Qt::Key_Up);
        Press(Qt::Key_Down, Qt::ControlModifier);
        Next();

        QCOMPARE(finished.count(), 1);
        const std::vector<Response>& given = window.responses();
        QCOMPARE(given[0].chosen, std::vector<QString>{"a2"});
        QCOMPARE(given[1].chosen, (std::vector<QString>{"b1", "b3"}));
        QCOMPARE(given[2].typed, QStringLiteral("  елка."));
        QCOMPARE(given[3].typed, QStringLiteral("2,45"));
        QCOMPARE(given[4].matched.at("e1"), QStringLiteral("один"));
        QCOMPARE(given[4].matched.at("e2"), QStringLiteral("два"));
        QCOMPARE(given[5].chosen, (std::vector<QString>{"f1", "f2", "f3"}));
        QVERIFY(answers.count() >= 6);
        QCOMPARE(ScoreRun(test, InTestOrder(test), given).percent, 100);
    }

    void AChoiceIsKeptOnGoingBackAndClearedForTheNextQuestion()
    {
        const Test test = EveryType(0);
        TestRunWindow window(test, {InTestOrder(test), {}, 0}, QStringLiteral("Оля"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Press(Qt::Key_Tab);
        Press(Qt::Key_Space);
        Next();
        // The multiple choice starts with nothing ticked.
        for (QCheckBox* box : window.findChildren<QCheckBox*>())
            QVERIFY(!box->isChecked());
        Press(Qt::Key_Left, Qt::AltModifier);
        const QList<QRadioButton*> radios = window.findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 3);
        QVERIFY(radios[0]->isChecked());
    }

    void TheUnansweredQuestionsAreNamedBeforeTheEnd()
    {
        const Test test = EveryType(0);
        std::vector<Response> given(6);
        given[0].chosen = {QStringLiteral("a2")};
        given[3].typed = QStringLiteral("2,5");
        TestRunWindow window(test, {InTestOrder(test), given, 0}, QStringLiteral("Оля"));
        QSignalSpy finished(&window, &TestRunWindow::finished);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (int i = 0; i < 6; ++i)
            Next();
        QCOMPARE(finished.count(), 0);
        auto* notice = qobject_cast<QLabel*>(QApplication::focusWidget());
        QVERIFY(notice != nullptr);
        QVERIFY2(notice->text().contains(QStringLiteral("вопросы 2, 3, 5")),
                 qPrintable(notice->text()));
        // The ordering question always has an order: it is not named.
        QVERIFY(!notice->text().contains(QStringLiteral("6")));
        Next();
        QCOMPARE(finished.count(), 1);
    }

    void TheCountdownWarnsAtOneMinuteAndEndsTheRunAtZeroWithWhatWasAnswered()
    {
        const Test test = EveryType(120);
        FakeClock clock;
        // 30 seconds were used before the run was cut off.
        TestRunWindow window(test, {InTestOrder(test), {}, 30}, QStringLiteral("Оля"),
                             clock.clock());
        QSignalSpy finished(&window, &TestRunWindow::finished);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto timeLeft = [&] {
            for (QLabel* label : window.findChildren<QLabel*>()) {
                if (label->text().startsWith(QStringLiteral("Осталось")))
                    return label->text();
            }
            return QString();
        };
        QCOMPARE(timeLeft(), QStringLiteral("Осталось 1:30"));
        Press(Qt::Key_Tab);
        Press(Qt::Key_Space);
        clock.now = 29'999;
        window.Tick();
        QCOMPARE(timeLeft(), QStringLiteral("Осталось 1:01"));
        clock.now = 30'000;
        window.Tick();
        QCOMPARE(timeLeft(), QStringLiteral("Осталось 1:00"));
        bool warned = false;
        for (QLabel* label : window.findChildren<QLabel*>())
            warned = warned || label->text() == QStringLiteral("Осталась одна минута.");
        QVERIFY(warned);
        QCOMPARE(finished.count(), 0);
        clock.now = 90'000;
        window.Tick();
        QCOMPARE(finished.count(), 1);
        QVERIFY(window.timeRanOut());
        QCOMPARE(window.secondsUsed(), 120);
        QCOMPARE(window.responses()[0].chosen, std::vector<QString>{"a1"});
        // Ended: keys change nothing any more.
        clock.now = 95'000;
        window.Tick();
        QCOMPARE(finished.count(), 1);
    }

    void ARunTakenUpWithNoTimeLeftEndsOnceItsListenerIsThere()
    {
        const Test test = EveryType(60);
        FakeClock clock;
        std::vector<Response> given(6);
        given[0].chosen = {QStringLiteral("a2")};
        TestRunWindow window(test, {InTestOrder(test), given, 75}, QStringLiteral("Оля"),
                             clock.clock());
        QSignalSpy finished(&window, &TestRunWindow::finished);
        QCOMPARE(finished.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        QVERIFY(window.timeRanOut());
        QCOMPARE(window.responses()[0].chosen, std::vector<QString>{"a2"});
    }

    void TheTextShowsTheTestsOwnPicturesAndNothingFromOutside()
    {
        // A picture of the same name lies in the working folder: not taken.
        QImage outside(8, 8, QImage::Format_RGB32);
        outside.fill(Qt::red);
        QVERIFY(outside.save(QStringLiteral("outside.png")));
        QImage own(16, 12, QImage::Format_RGB32);
        own.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(own.save(&buffer, "PNG"));

        Test test = EveryType(0);
        test.pictures = {{QStringLiteral("own.png"), png}};
        test.questions[0].text = {TextFormat::Html,
                                  QStringLiteral("<p>Ну?</p><img src=\"own.png\"><img "
                                                 "src=\"outside.png\"><img "
                                                 "src=\"file:///etc/passwd\">")};
        const QImage decoded = DecodeTestPicture(QStringLiteral("own.png"), png);
        QCOMPARE(decoded.size(), QSize(16, 12));
        TestRunWindow window(test, {InTestOrder(test), {}, 0}, QStringLiteral("Оля"));
        auto* text = window.findChild<QTextBrowser*>();
        QVERIFY(text != nullptr);
        QVERIFY(
            text->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("outside.png")))
                .isNull());
        QVERIFY(text->loadResource(QTextDocument::ImageResource,
                                   QUrl(QStringLiteral("file:///etc/passwd")))
                    .isNull());
        QVERIFY(
            text->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("own.png")))
                .isNull());
        // Decoded on a thread of the pool, then shown.
        QTRY_VERIFY(
            !text->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("own.png")))
                 .isNull());
        QFile::remove(QStringLiteral("outside.png"));
    }

    // A test of many pictures does not decode them all as it starts: those
    // of the question shown and the next one, then on as the pupil goes.
    void PicturesAreDecodedAsThePupilComesToThem()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        Test test = EveryType(0);
        for (std::size_t i = 0; i < test.questions.size(); ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i);
            test.pictures[name] = png;
            test.questions[i].text = {TextFormat::Html,
                                      QStringLiteral("<p>Ну?</p><img src=\"%1\">").arg(name)};
        }
        TestRunWindow window(test, {InTestOrder(test), {}, 0}, QStringLiteral("Оля"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* text = window.findChild<QTextBrowser*>();
        const auto decoded = [text](int question) {
            return !text->loadResource(QTextDocument::ImageResource,
                                       QUrl(QStringLiteral("p%1.png").arg(question)))
                        .isNull();
        };
        QTRY_VERIFY(decoded(0) && decoded(1));
        // Given time, no more than those.
        QTest::qWait(50);
        QVERIFY(!decoded(2));
        Next();
        QTRY_VERIFY(decoded(2));
        QVERIFY(!decoded(3) && !decoded(5));
    }

    void APictureBeyondTheCapsIsNotDecoded()
    {
        QByteArray png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
        png.append("\x00\x01\x00\x00\x00\x01\x00\x00", 8); // 65536 × 65536
        png.append("\x08\x06\0\0\0", 5);
        QVERIFY(DecodeTestPicture(QStringLiteral("big.png"), png).isNull());
        QVERIFY(DecodeTestPicture(QStringLiteral("fake.jpg"), "not a picture").isNull());
    }

    void EveryControlHasAName()
    {
        const Test test = EveryType(300);
        TestRunWindow window(test, {InTestOrder(test), {}, 0}, QStringLiteral("Оля"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (int i = 0; i < 6; ++i) {
            for (QWidget* widget : window.findChildren<QWidget*>()) {
                if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus)
                    continue;
                const auto* button = qobject_cast<QAbstractButton*>(widget);
                const bool named = !widget->accessibleName().isEmpty() ||
                                   (button != nullptr && !button->text().isEmpty());
                QVERIFY2(named, qPrintable(QStringLiteral("вопрос %1: %2")
                                               .arg(i + 1)
                                               .arg(widget->metaObject()->className())));
            }
            Next();
        }
        QVERIFY(window.width() <= 1024 && window.height() <= 768);
    }

    // Each question is said as it comes, with the kind of answer it wants;
    // Tab then reaches answers that carry it: a group named by it around
    // choices and matching lists, the question's own name on a typed line
    // and on an ordering.
    void EachQuestionIsSpokenAndItsAnswersCarryIt()
    {
        AccessibleEventSpy spy;
        const Test test = EveryType(0);
        TestRunWindow window(test, {InTestOrder(test), {}, 0}, QStringLiteral("Оля"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        struct Case {
            QString spoken;
            QString focusedName; // after one Tab
            bool grouped;
        };
        const QString kinds[] = {
            QStringLiteral("Вопрос 1 из 6: Вопрос single. Выберите один ответ."),
            QStringLiteral("Вопрос 2 из 6: Вопрос multiple. Выберите один или несколько ответов."),
            QStringLiteral("Вопрос 3 из 6: Вопрос word. Введите ответ."),
            QStringLiteral("Вопрос 4 из 6: Вопрос number. Введите число."),
            QStringLiteral("Вопрос 5 из 6: Вопрос pairs. Выберите пару к каждому пункту."),
            QStringLiteral("Вопрос 6 из 6: Вопрос order. Расставьте по порядку: Ctrl+стрелки "
                           "переставляют пункт."),
        };
        const Case cases[] = {{kinds[0], QStringLiteral("нет"), true},
                              {kinds[1], QStringLiteral("x"), true},
                              {kinds[2], kinds[2], false},
                              {kinds[3], kinds[3], false},
                              {kinds[4], QStringLiteral("1"), true},
                              {kinds[5], kinds[5], false}};
        for (const Case& each : cases) {
            QCOMPARE(spy.TakeAnnouncements(), QStringList{each.spoken});
            // Back at the question's text, the pupil hears it again.
            QCOMPARE(NameOf(QApplication::focusWidget()), each.spoken);
            Press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->accessibleName(), each.focusedName);
            QAccessibleInterface* group = GroupAroundFocus();
            QCOMPARE(group != nullptr && !group->text(QAccessible::Name).isEmpty(), each.grouped);
            if (each.grouped)
                QCOMPARE(group->text(QAccessible::Name), each.spoken);
            Next();
        }
    }

    // A picture is said by its alt text, or by its name without one, in the
    // question, a choice and a matching prompt; its mark in the text never.
    void PicturesAreSaidByTheirAltText()
    {
        AccessibleEventSpy spy;
        Test test = EveryType(0);
        test.pictures = {{QStringLiteral("map.png"), {}}, {QStringLiteral("cat.png"), {}}};
        test.questions[0].text = {TextFormat::Html,
                                  QStringLiteral("<p>Что на рисунке?</p><img src=\"map.png\" "
                                                 "alt=\"карта России\">")};
        test.questions[0].answers[0].text = {TextFormat::Html,
                                             QStringLiteral("<img src=\"cat.png\">")};
        test.questions[4].answers[0].prompt = {
            TextFormat::Html, QStringLiteral("<img src=\"cat.png\" alt=\"кот\"> и пёс")};
        TestRunWindow window(test, {InTestOrder(test), {}, 0}, QStringLiteral("Оля"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(spy.TakeAnnouncements(),
                 QStringList{QStringLiteral("Вопрос 1 из 6: Что на рисунке? (рисунок: карта "
                                            "России) Выберите один ответ.")});
        Press(Qt::Key_Tab);
        auto* first = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        QVERIFY(first != nullptr);
        QCOMPARE(first->accessibleName(), QStringLiteral("(рисунок: cat.png)"));
        QCOMPARE(first->text(), QString());
        for (int i = 0; i < 4; ++i)
            Next();
        Press(Qt::Key_Tab);
        // Labelled by the prompt and by its picture, which tells nothing.
        QStringList labels;
        for (const auto& [label, relation] :
             Accessible(QApplication::focusWidget())->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        labels.removeAll(QString());
        QCOMPARE(labels, QStringList{QStringLiteral("(рисунок: кот) и пёс")});
    }

    // Nothing on screen tells a closed list's choice to a screen reader, nor
    // where an ordered item went: the window says it.
    void AMatchingChoiceAndAnOrderingMoveAreSaid()
    {
        AccessibleEventSpy spy;
        const Test test = EveryType(0);
        std::vector<Response> given(6);
        given[4].matched = {{QStringLiteral("e1"), QStringLiteral("один")}};
        TestRunWindow window(test, {InTestOrder(test), given, 0}, QStringLiteral("Оля"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (int i = 0; i < 4; ++i)
            Next();
        Press(Qt::Key_Tab);
        // A choice taken up again is told as the pupil comes to its list.
        auto* first = qobject_cast<QComboBox*>(QApplication::focusWidget());
        QVERIFY(first != nullptr);
        // On Linux a list's accessible name is what it shows; a screen
        // reader names it by its label, the prompt.
        const auto labels = Accessible(first)->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.front().first->text(QAccessible::Name), QStringLiteral("1"));
        QCOMPARE(Accessible(first)->text(QAccessible::Description), QStringLiteral("один"));
        Press(Qt::Key_Tab);
        QCOMPARE(Accessible(QApplication::focusWidget())->text(QAccessible::Description),
                 QStringLiteral("не выбрано"));
        spy.TakeAnnouncements();
        // "—", два, один, три.
        Press(Qt::Key_Down);
        QCOMPARE(spy.TakeAnnouncements(), QStringList{QStringLiteral("2: два")});
        QCOMPARE(Accessible(QApplication::focusWidget())->text(QAccessible::Description),
                 QStringLiteral("два"));
        Next();
        spy.TakeAnnouncements();
        Press(Qt::Key_Tab);
        const auto order = [] {
            return Accessible(QApplication::focusWidget())->text(QAccessible::Description);
        };
        QCOMPARE(order(), QStringLiteral("Сейчас: третий, второй, первый"));
        // The list takes its first item with the focus.
        Press(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(spy.TakeAnnouncements(), QStringList{QStringLiteral("«третий»: место 2 из 3")});
        QCOMPARE(order(), QStringLiteral("Сейчас: второй, третий, первый"));
        Press(Qt::Key_Up, Qt::ControlModifier);
        Press(Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(spy.TakeAnnouncements(), QStringList{QStringLiteral("«третий»: место 1 из 3")});
    }

    // The time left is told at 10, 5 and 1 minutes wherever the pupil is;
    // on the timer its name follows the whole minutes and the moment the
    // pupil comes to it, not each second's change, which a screen reader
    // would read out every second. Then the end and the result are said.
    void TheTimeLeftIsToldAtAFewMomentsAndTheResultAtTheEnd()
    {
        AccessibleEventSpy spy;
        const Test test = EveryType(11 * 60 + 30);
        FakeClock clock;
        TestRunWindow window(test, {InTestOrder(test), {}, 0}, QStringLiteral("Оля"),
                             clock.clock());
        QObject::connect(&window, &TestRunWindow::finished, &window, [&window] {
            window.ShowOutcome(QStringLiteral("Ваш результат 0%, оценка 2. Результат сохранён "
                                              "в файл rezultat.txt."));
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.Tick();
        QLabel* timeLeft = TimeLeftOf(window);
        QVERIFY(timeLeft != nullptr);
        Press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), timeLeft);
        spy.TakeAnnouncements();
        clock.now = 7'000;
        window.Tick();
        // On the timer the name is the time it had when the pupil came.
        QCOMPARE(timeLeft->text(), QStringLiteral("Осталось 11:23"));
        QCOMPARE(NameOf(timeLeft), QStringLiteral("Осталось 11:30"));
        Press(Qt::Key_Tab);
        Press(Qt::Key_Backtab);
        QCOMPARE(NameOf(timeLeft), QStringLiteral("Осталось 11:23"));
        spy.events.clear();
        int renamed = 0;
        QStringList told;
        for (int second = 8; second <= 11 * 60 + 30; ++second) {
            clock.now = second * 1000;
            window.Tick();
            for (const AccessibleEventSpy::Event& event : spy.events)
                renamed += event.type == QAccessible::NameChanged && event.object == timeLeft;
            told += spy.TakeAnnouncements();
        }
        // 11:00, 10:00 … 1:00 and 0:00.
        QCOMPARE(renamed, 12);
        QCOMPARE(told, (QStringList{QStringLiteral("Осталось 10 минут."),
                                    QStringLiteral("Осталось 5 минут."),
                                    QStringLiteral("Осталась одна минута."),
                                    QStringLiteral("Время вышло. Тест окончен."),
                                    QStringLiteral("Время вышло. Тест окончен.\nВаш результат "
                                                   "0%, оценка 2. Результат сохранён в файл "
                                                   "rezultat.txt.")}));
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QString());
        QCOMPARE(qobject_cast<QPushButton*>(QApplication::focusWidget())->text(),
                 QStringLiteral("Закрыть"));
    }
};

QTEST_MAIN(TestRunWindowTest)
#include "testrunwindow_test.moc"
