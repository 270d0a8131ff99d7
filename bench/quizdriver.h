#pragma once
// Drives the quiz's windows as a user would, through their buttons, under
// Qt's offscreen platform. For benchmarks only.
#include <QApplication>
#include <QObject>
#include <QStringList>
#include <memory>

class QPushButton;
class QWidget;
class TApplication;

// Selects the offscreen platform and creates the QApplication as the program
// does (process settings first, then Qt).
std::unique_ptr<QApplication> StartOffscreenQt(int& argc, char* argv[]);

// Lets Qt deliver what is pending: shows, layout, and the paints they ask for.
void Settle();

// Counts the paint events the watched widgets receive.
class PaintCounter : public QObject {
public:
    void Watch(QWidget* widget);
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int count_ = 0;
};

// The application object and the three windows, created as the program
// creates them, with the welcome window shown. An error that a handler
// reports makes the step that caused it throw std::runtime_error, since a
// message box would wait for a user.
class QuizSession {
public:
    QuizSession();
    ~QuizSession();

    // From the welcome or the selection window: enters a test-taker, ticks
    // the subject and level of `code` and presses "начать тестирование".
    void ChooseTest(int code);
    // "начали" in the test run window.
    void StartRun();
    // Ticks the first answer and presses "следующий вопрос", without letting
    // Qt paint; true while the run goes on.
    bool AnswerWithoutSettling();
    // Answers every question of the run, settling after each.
    void FinishRun();
    // "выбрать новый тест".
    void LeaveRun();

private:
    void Click(QPushButton* button);
    void ThrowReportedErrors();

    QStringList errors_; // before the application object, which reports into it
    std::unique_ptr<TApplication> application_;
};
