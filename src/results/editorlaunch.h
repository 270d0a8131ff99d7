#pragma once
// Starting the test editor on a teacher's test at one question:
// `zachet-editor TEST --question ID`, the editor installed beside the
// running program first, else the one on PATH.
#include <QString>
#include <QStringList>

#include <functional>

// Starts `program` with `arguments`, not waiting for it; true when it started.
using EditorLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;

// The editor in `besideFolder` where there is one, else the one on PATH,
// else its bare name (which then fails to start).
QString EditorProgram(const QString& besideFolder);

// The arguments that open `testFile`'s question `questionId`: the file by
// its absolute path, which the editor cannot take for an option.
QStringList EditorArguments(const QString& testFile, const QString& questionId);

// Starts the program detached from this one, as the teacher's own.
bool StartDetached(const QString& program, const QStringList& arguments);
