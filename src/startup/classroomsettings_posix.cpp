/*
 * Finds the settings file relative to the program's folder and names ZACHET_SETTINGS_FILE in the
 * help.
 */
#include "startup/classroomsettings.h"

#include <QCoreApplication>

#include "startup/commandline.h"

QString ClassroomSettingsFile(const QString& fromProgram)
{
    return ClassroomSettingsPath(QCoreApplication::applicationDirPath(), fromProgram);
}

QString ClassroomSettingsHelp() { return QStringLiteral(ZACHET_SETTINGS_FILE); }
