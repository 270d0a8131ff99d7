#include "startup/workingfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

#include "platform/console.h"

// Qt's generic data folder is the user's local application data folder on
// Windows (not the roaming one: pupils' results stay on the computer).
QString WorkingFolder(const QProcessEnvironment&)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral(ZACHET_WORKING_FOLDER));
}

QString WorkingFolderHelp()
{
    return QStringLiteral("%LOCALAPPDATA%\\%1").arg(QStringLiteral(ZACHET_WORKING_FOLDER));
}

void EnterWorkingFolder()
{
    const QString folder = WorkingFolder(QProcessEnvironment::systemEnvironment());
    const QString pictures =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pictures"));
    if (PrepareWorkingFolder(folder, pictures) && QDir::setCurrent(folder))
        return;
    WriteText(stderr, QStringLiteral("Не удалось подготовить рабочую папку %1\n")
                          .arg(QDir::toNativeSeparators(folder))
                          .toStdString());
}
