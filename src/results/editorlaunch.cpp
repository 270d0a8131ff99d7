/*
 * Finds the editor program, builds its arguments and starts it as a process of its own.
 */
#include "results/editorlaunch.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString kEditor = QStringLiteral("zachet-editor");

} // namespace

QString EditorProgram(const QString& besideFolder)
{
    // Given a list of folders, findExecutable searches those and not PATH, so PATH needs the
    // second call below.
    QString found = QStandardPaths::findExecutable(kEditor, {besideFolder});
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(kEditor);
    return found.isEmpty() ? kEditor : found;
}

QStringList EditorArguments(const QString& testFile, const QString& questionId)
{
    return {QFileInfo(testFile).absoluteFilePath(), QStringLiteral("--question"), questionId};
}

bool StartDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}
