// zachet-editor: the teacher's test editor, and on the command line the
// converter of question banks and test files.
#include <QApplication>
#include <QCoreApplication>

#include "editor/autosave.h"
#include "editor/editorcommand.h"
#include "editor/editorwindow.h"
#include "startup/classroomsettings.h"
#include "startup/commandline.h"
#include "startup/display.h"
#include "startup/startup.h"

namespace {

int RunWindow(int argc, char* argv[], const EditorCommand& command)
{
    DisplayConnection display;
    QApplication application(argc, argv);
    if (!display.Opened())
        return 1;
    // QStandardPaths builds application folders from these names, so they are set before any
    // folder is asked for.
    QApplication::setOrganizationName(QStringLiteral("zachet"));
    QApplication::setApplicationName(QStringLiteral("zachet-editor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Зачёт: редактор тестов"));
    SetDesktopIdentity(QStringLiteral("ru.zachet.Editor"));
    LoadQtTranslations(application);
    const QString settings = ClassroomSettingsFile(QStringLiteral(ZACHET_SETTINGS_FROM_PROGRAM));
    UseClassFolderSetting(settings);
    EditorWindow window(settings, DefaultAutosaveFolder());
    // A test that can't be opened ends the program with code 1 before a window is shown or the
    // event loop starts.
    if (!window.Start(command.input, command.question))
        return 1;
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    // The command is parsed before any application object exists, because it decides which kind is
    // made: a process may hold just one at a time. RunWindow makes a QApplication, while the other
    // actions get a QCoreApplication, which needs no display.
    const EditorCommand command = ParseEditorCommand(ProgramArguments(argc, argv));
    if (command.action == EditorCommand::Action::Window)
        return RunWindow(argc, argv, command);
    QCoreApplication application(argc, argv);
    return RunEditorCommand(command);
}
