#include "startup/classroomsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/programdata.h"
#include "startup/commandline.h"

// A computer set up once for all its programs keeps the file in the
// machine's program data folder; one beside the program (a copy on a
// stick, an install with its own setting) goes with that program alone.
QString ClassroomSettingsFile(const QString& fromProgram)
{
    const QString beside =
        ClassroomSettingsPath(QCoreApplication::applicationDirPath(), fromProgram);
    const QString machine = QString::fromStdString(MachineProgramDataFolder());
    if (QFileInfo::exists(beside) || machine.isEmpty())
        return beside;
    return QDir(machine).filePath(QStringLiteral("Zachet/classroom.conf"));
}

QString ClassroomSettingsHelp()
{
    return QStringLiteral("classroom.conf в папке программы или, если его там нет,\n"
                          "%ProgramData%\\Zachet\\classroom.conf");
}
