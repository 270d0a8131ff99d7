#pragma once
// The classroom settings file (classroom.conf), where an administrator
// names the class folder and the tests folder for every user of a computer.
#include <QString>

// The settings file this program reads: the one installed at `fromProgram`
// relative to the program's folder (on Linux <sysconfdir>/zachet, on Windows
// beside the program); on Windows, where there is none beside the program,
// the one in the machine's program data folder, %ProgramData%\Zachet. Call
// once the application object exists.
QString ClassroomSettingsFile(const QString& fromProgram);

// Where the help says the settings file lies.
QString ClassroomSettingsHelp();
