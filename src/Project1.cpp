// The quiz program: a welcome window, a test selection window and a test run
// window.
#include <QApplication>
#include <QTimer>
#include <iostream>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "vcl/application.h"
#include "saving/classfolder.h"
#include "startup/commandline.h"
#include "platform/platform.h"
#include "startup/startup.h"
#include "testrun/testlistwindow.h"
#include "testrun/testrunner.h"

int main(int argc, char* argv[])
{
    const ProgramInfo program = QuizProgram();
    // Only --help and --version are answered; the quiz reads nothing else
    // from its command line but the way to a teacher's tests.
    const CommandLine line = ParseQuizCommandLine(ProgramArguments(argc, argv));
    if (line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version)
        return *AnswerCommandLine(line, program);
    PlatformInit();
    UseProgramLanguageWhereNoneIsSet();
    // The font configuration loads while Qt connects to the display.
    auto fonts = PreloadFontConfiguration();
    QApplication qtApplication(argc, argv);
    // Also the class in the windows' WM_CLASS, which the desktop entry's
    // StartupWMClass names.
    QApplication::setApplicationName(QStringLiteral("Project1"));
    SetDesktopIdentity(QStringLiteral("ru.zachet.Quiz"));
    LoadQtTranslations(qtApplication);
    const QString settings = ClassroomSettingsPath(QCoreApplication::applicationDirPath(),
                                                   QStringLiteral(ZACHET_SETTINGS_FROM_PROGRAM));
    UseClassFolderSetting(settings);
    // A teacher's tests run in windows of their own, without the quiz's.
    if (line.action == CommandLine::Action::RunTest)
        return RunTeacherTest(line.path);
    if (line.action == CommandLine::Action::ListTests)
        return RunTestList(settings);
    TApplication application;
    application.Initialize();
    fonts.wait();
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    // Results kept here while the class folder was out of reach go out once
    // the welcome window shows, beside it: a slow share never holds it up.
    if (const auto classFolder = ClassFolder::FromEnvironment()) {
        QTimer::singleShot(
            0, [folder = *classFolder] { folder.DeliverWaitingInBackground(kResultLogFile); });
    }
    return application.Run();
}
