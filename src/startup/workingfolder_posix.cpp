#include "startup/workingfolder.h"

#include <QDir>

QString WorkingFolder(const QProcessEnvironment& environment)
{
    QString data = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (data.isEmpty()) {
        data = QDir(environment.value(QStringLiteral("HOME"), QDir::homePath()))
                   .filePath(QStringLiteral(".local/share"));
    }
    return QDir(data).filePath(QStringLiteral(ZACHET_WORKING_FOLDER));
}

QString WorkingFolderHelp()
{
    return QStringLiteral("~/.local/share/%1 ($XDG_DATA_HOME/%1, если задана XDG_DATA_HOME)")
        .arg(QStringLiteral(ZACHET_WORKING_FOLDER));
}

// The launcher `zachet` has prepared the folder and started the quiz in it.
void EnterWorkingFolder() {}
