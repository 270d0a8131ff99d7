// zachet-results: the teacher's view of the quiz's results.
#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>

#include "commandline.h"
#include "resultswindow.h"
#include "startup.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int Print(std::FILE* stream, const QString& text, int status)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    return status;
}

int Mistake(const CommandLine& line)
{
    return Print(stderr, QStringLiteral("zachet-results: %1\n\n%2").arg(line.mistake, HelpText()), 2);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Answered before Qt starts, so they need no display.
    const CommandLine early = ParseBeforeQt(Arguments(argc, argv));
    if (early.action == CommandLine::Action::Help) return Print(stdout, HelpText(), 0);
    if (early.action == CommandLine::Action::Version) return Print(stdout, VersionText(), 0);
    if (early.action == CommandLine::Action::Mistake) return Mistake(early);

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zachet"));
    QApplication::setApplicationName(QStringLiteral("zachet-results"));
    QApplication::setApplicationDisplayName(QStringLiteral("Результаты тестов"));
    // The application name is also the windows' WM_CLASS, which the desktop
    // entry's StartupWMClass names.
    SetDesktopIdentity(QStringLiteral("ru.zachet.Results"));
    // Qt's own dialogs (open, save, print) in the desktop's language.
    LoadQtTranslations(application);
    // Qt has taken its own options (-platform, -style ...) out by now.
    const CommandLine line = ParseCommandLine(Arguments(argc, argv));
    if (line.action == CommandLine::Action::Mistake) return Mistake(line);

    ResultsWindow window;
    const bool named = !line.path.isEmpty();
    window.openSource(named ? line.path : DefaultSource(QProcessEnvironment::systemEnvironment()), named);
    window.show();
    return QApplication::exec();
}
