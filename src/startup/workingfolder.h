#pragma once
// The quiz's per-user working folder, which holds its pictures and the
// result log rezultat.txt, and starts the quiz in it: on Linux
// $XDG_DATA_HOME/quiz (by default ~/.local/share/quiz), made ready by the
// launcher `zachet`; on Windows <local application data>\quiz, made ready
// by the quiz itself, as it has no launcher there.
#include <QProcessEnvironment>
#include <QString>

QString WorkingFolder(const QProcessEnvironment& environment);

// The folder as the help texts name it, in the system's own notation.
QString WorkingFolderHelp();

// Makes `folder` with an empty result log when it has none, and copies each
// picture (*.jpg) of `pictures` into it that is missing there or differs
// (an update changed it); the log is never touched. False when a step fails.
bool PrepareWorkingFolder(const QString& folder, const QString& pictures);

// On Windows, prepares the working folder with the pictures installed
// beside the program and makes it the current folder; warns on the error
// stream when that fails. On Linux the launcher has done both. Call once the
// application object exists.
void EnterWorkingFolder();
