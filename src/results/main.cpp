// zachet-results: the teacher's view of the quiz's results.
#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

#include "startup/classroomsettings.h"
#include "startup/commandline.h"
#include "startup/display.h"
#include "platform/language.h"
#include "results/resultswindow.h"
#include "results/scriptoutput.h"
#include "startup/startup.h"

namespace {

constexpr int kClosingWaitMs = 500;

// --summary and --csv: no display is needed, nor opened.
int RunWithoutWindow(int argc, char* argv[], const CommandLine& line)
{
    QCoreApplication application(argc, argv);
    // The window's names, so the data folders are the window's too.
    QCoreApplication::setOrganizationName(QStringLiteral("zachet"));
    QCoreApplication::setApplicationName(QStringLiteral("zachet-results"));
    const QString settings = ClassroomSettingsFile(QStringLiteral(ZACHET_SETTINGS_FROM_PROGRAM));
    UseClassFolderSetting(settings);
    const QString source =
        line.path.isEmpty() ? DefaultSource(QProcessEnvironment::systemEnvironment()) : line.path;
    return line.output == CommandLine::Output::Summary
               ? PrintSummary(source, settings)
               : WriteCsv(source, line.csvFile, line.test, settings);
}

} // namespace

int main(int argc, char* argv[])
{
    const ProgramInfo program = ResultsProgram();
    // Answered before Qt starts, so they need no display.
    const CommandLine line = ParseCommandLine(ProgramArguments(argc, argv), program);
    if (const auto status = AnswerCommandLine(line, program))
        return *status;
    UseProgramLanguageWhereNoneIsSet();
    if (line.output != CommandLine::Output::Window)
        return RunWithoutWindow(argc, argv, line);

    DisplayConnection display;
    QApplication application(argc, argv);
    if (!display.Opened())
        return 1;
    QApplication::setOrganizationName(QStringLiteral("zachet"));
    QApplication::setApplicationName(QStringLiteral("zachet-results"));
    QApplication::setApplicationDisplayName(QStringLiteral("Результаты тестов"));
    // The application name is also the windows' WM_CLASS, which the desktop
    // entry's StartupWMClass names.
    SetDesktopIdentity(QStringLiteral("ru.zachet.Results"));
    // Qt's own dialogs (open, save, print) in the desktop's language.
    LoadQtTranslations(application);
    const QString settings = ClassroomSettingsFile(QStringLiteral(ZACHET_SETTINGS_FROM_PROGRAM));
    UseClassFolderSetting(settings);

    ResultsWindow window(settings);
    const bool named = !line.path.isEmpty();
    window.openSource(named ? line.path : DefaultSource(QProcessEnvironment::systemEnvironment()),
                      named);
    window.show();
    const int status = QApplication::exec();
    // A reading stuck in a file system that does not answer (a lost network
    // share) must not keep the closed program running.
    if (!window.stopReading(kClosingWaitMs))
        std::_Exit(status);
    return status;
}
