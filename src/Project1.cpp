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
#include "startup/classroomsettings.h"
#include "startup/commandline.h"
#include "startup/display.h"
#include "platform/language.h"
#include "platform/startup.h"
#include "startup/startup.h"
#include "startup/workingfolder.h"
#ifdef ZACHET_TEACHER_TESTS
#include "testrun/testlistwindow.h"
#include "testrun/testrunner.h"
#endif

int main(int argc, char* argv[])
{
    const ProgramInfo program = QuizProgram();
    // Answered before Qt starts, so they need no display.
    const CommandLine line = ParseQuizCommandLine(ProgramArguments(argc, argv), program);
    if (const auto status = AnswerCommandLine(line, program))
        return *status;
    PlatformInit();
    UseProgramLanguageWhereNoneIsSet();
    // The font configuration loads while Qt connects to the display.
    auto fonts = PreloadFontConfiguration();
    DisplayConnection display;
    QApplication qtApplication(argc, argv);
    if (!display.Opened())
        return 1;
    // Also the class in the windows' WM_CLASS, which the desktop entry's
    // StartupWMClass names.
    QApplication::setApplicationName(QStringLiteral("Project1"));
    SetDesktopIdentity(QStringLiteral("ru.zachet.Quiz"));
    LoadQtTranslations(qtApplication);
    // Where the quiz finds its pictures and result log (on Linux the
    // launcher has already started it there).
    EnterWorkingFolder();
    const QString settings = ClassroomSettingsFile(QStringLiteral(ZACHET_SETTINGS_FROM_PROGRAM));
    UseClassFolderSetting(settings);
#ifdef ZACHET_TEACHER_TESTS
    // A teacher's tests run in windows of their own, without the quiz's.
    if (line.action == CommandLine::Action::RunTest)
        return RunTeacherTest(line.path);
    if (line.action == CommandLine::Action::ListTests)
        return RunTestList(settings);
#endif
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
