// zachet-editor: the teacher's converter of question banks and test files.
#include <QCoreApplication>

#include "editor/editorcommand.h"

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return RunEditorCommand(ParseEditorCommand(arguments));
}
