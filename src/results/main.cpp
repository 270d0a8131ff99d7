// zachet-results: the teacher's view of the quiz's results.
#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

#include "startup/commandline.h"
#include "platform/platform.h"
#include "results/resultswindow.h"
#include "startup/startup.h"

namespace {

constexpr int kClosingWaitMs = 500;

} // namespace

int main(int argc, char* argv[])
{
    const ProgramInfo program = ResultsProgram();
    // Answered before Qt starts, so they need no display.
    if (const auto status = AnswerCommandLine(ParseBeforeQt(ProgramArguments(argc, argv)), program))
        return *status;
    UseProgramLanguageWhereNoneIsSet();

    QApplication application(argc, argv);
    // Qt has taken its own options (-platform, -style ...) out by now.
    const CommandLine line = ParseCommandLine(ProgramArguments(argc, argv));
    if (const auto status = AnswerCommandLine(line, program))
        return *status;
    QApplication::setOrganizationName(QStringLiteral("zachet"));
    QApplication::setApplicationName(QStringLiteral("zachet-results"));
    QApplication::setApplicationDisplayName(QStringLiteral("Результаты тестов"));
    // The application name is also the windows' WM_CLASS, which the desktop
    // entry's StartupWMClass names.
    SetDesktopIdentity(QStringLiteral("ru.zachet.Results"));
    // Qt's own dialogs (open, save, print) in the desktop's language.
    LoadQtTranslations(application);
    UseClassFolderSetting(ClassroomSettingsPath(QCoreApplication::applicationDirPath(),
                                                QStringLiteral(ZACHET_SETTINGS_FROM_PROGRAM)));

    ResultsWindow window;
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
