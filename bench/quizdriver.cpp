/*
 * Works the quiz's windows by filling their fields and clicking their buttons. Most session steps
 * click, let Qt settle, then throw whatever the application object has reported into errors_.
 * Steps follow the windows' order: choose a test, start the run, answer or finish it, leave.
 */
#include "quizdriver.h"

#include <QEvent>
#include <QPushButton>
#include <stdexcept>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "vcl/application.h"
#include "platform/startup.h"
#include "quizwindows.h"

namespace {
// More than the longest test, so a run that never ends is caught.
constexpr int kMaxQuestions = 10;

// A date that is valid whatever the order of day, month and year.
QString SampleDate()
{
    const QChar separator = Application->Settings().dateSeparator;
    return QStringLiteral("01") + separator + QStringLiteral("01") + separator +
           QStringLiteral("06");
}
} // namespace

std::unique_ptr<QApplication> StartOffscreenQt(int& argc, char* argv[])
{
    // Qt reads this variable while QApplication is constructed, so it must be set before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PlatformInit();
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Project1"));
    return application;
}

void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void PaintCounter::Watch(QWidget* widget) { widget->installEventFilter(this); }

bool PaintCounter::eventFilter(QObject* watched, QEvent* event)
{
    // Counted, then passed on, so the widget still paints.
    if (event->type() == QEvent::Paint)
        ++count_;
    return QObject::eventFilter(watched, event);
}

QuizSession::QuizSession() : application_(CreateQuizWindows(errors_))
{
    application_->Invoke([this] { application_->MainForm()->Show(); });
    Settle();
    ThrowReportedErrors();
}

// Defined here because unique_ptr needs the complete TApplication, which the header only declares.
QuizSession::~QuizSession() = default;

void QuizSession::ChooseTest(int code)
{
    // The welcome button is pressed only when the selection window is not already open.
    if (Form2->isHidden())
        Click(Form1->Button1);
    Form2->Edit1->setText(QStringLiteral("Проверка"));
    Form2->Edit2->setText(QStringLiteral("30"));
    Form2->MaskEdit1->setText(SampleDate());
    TickTest(code);
    Click(Form2->Button1);
    if (Form3->isHidden() || activetest.code != code)
        throw std::runtime_error("test " + std::to_string(code) + " was not chosen");
}

void QuizSession::StartRun() { Click(Form3->Button2); }

bool QuizSession::AnswerWithoutSettling()
{
    Form3->RadioButton1->click();
    Form3->Button1->click();
    ThrowReportedErrors();
    // The next-question button being hidden marks the end of the run.
    return !Form3->Button1->isHidden();
}

void QuizSession::FinishRun()
{
    // If the tenth answer still leaves the run going, the loop ends and the throw below is
    // reached.
    for (int answered = 0; answered < kMaxQuestions; ++answered) {
        const bool goesOn = AnswerWithoutSettling();
        Settle();
        if (!goesOn)
            return;
    }
    throw std::runtime_error("the run did not finish");
}

void QuizSession::LeaveRun() { Click(Form3->Button4); }

void QuizSession::Click(QPushButton* button)
{
    button->click();
    Settle();
    ThrowReportedErrors();
}

void QuizSession::ThrowReportedErrors()
{
    if (errors_.isEmpty())
        return;
    const QString message = errors_.join(QStringLiteral("; "));
    // Cleared before throwing, so a caller that catches this does not get the same errors from its
    // next step.
    errors_.clear();
    throw std::runtime_error(message.toStdString());
}
