#pragma once
// The command line of our programs: --help and --version in one wording for
// the launcher `zachet` (it hands them to the quiz) and `zachet-results`, a
// file or folder argument where a program takes one, Qt's own options let
// through, and the places the help texts name: the class folder setting and
// the per-user working folder. Read before any window exists, so none of it
// needs a display.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

#include "startup/workingfolder.h"

struct ProgramInfo {
    QString command; // as the user types it
    QString operands; // what follows the options in the usage line
    QString description; // paragraphs between the usage line and the options
    // The results program's outputs for scripts: --summary, --csv FILE.
    bool scriptOutputs = false;

    // A program whose usage line names no operands takes no file.
    bool TakesPath() const { return !operands.isEmpty(); }
};

// The quiz as its launcher `zachet` starts it. It answers --help and
// --version and takes no file.
ProgramInfo QuizProgram();
// The teacher's results program, which takes one file or folder.
ProgramInfo ResultsProgram();

struct CommandLine {
    enum class Action { Run, Help, Version, Mistake, RunTest, ListTests };
    Action action = Action::Run;
    QString path; // empty: the program's default; RunTest: the test file
    QString mistake; // Russian, for Action::Mistake
    // What Action::Run makes: a window, or without one the summary on the
    // standard output or the table in a CSV file.
    enum class Output { Window, Summary, Csv };
    Output output = Output::Window;
    QString csvFile; // for Output::Csv
    QString test; // for Output::Csv: only this test's rows; empty = all
};

// main's arguments without the program's name, in the system's encoding.
QStringList ProgramArguments(int argc, char* argv[]);

// `arguments` without the program's name, read before Qt starts: --help,
// -h, --version, Qt's own documented options with their values (-platform
// NAME, -style STYLE, -display DISPLAY ...), which Qt takes out itself, and
// at most one file or folder for a program that takes one, and for the
// results program --summary or --csv FILE [--test NAME]. Anything else is
// a mistake; --help or --version anywhere before "--" wins over it.
CommandLine ParseCommandLine(const QStringList& arguments, const ProgramInfo& program);

// The quiz's command line before Qt starts: "--test FILE" runs one
// teacher's test file, "--tests" the list of the class's tests; the rest as
// ParseCommandLine.
CommandLine ParseQuizCommandLine(const QStringList& arguments, const ProgramInfo& program);

QString HelpText(const ProgramInfo& program);
QString VersionText(const ProgramInfo& program);

// Prints the help, the version or the mistake with the help and returns the
// exit status; nothing for Action::Run.
std::optional<int> AnswerCommandLine(const CommandLine& line, const ProgramInfo& program);

// Where the results program looks without an argument: the class folder
// when one is set (the variable, passed on by UseClassFolderSetting),
// otherwise the working folder's result log.
QString DefaultSource(const QProcessEnvironment& environment);

// The classroom settings file as installed beside the program at
// `programFolder`: `fromProgram` is its path relative to that folder.
QString ClassroomSettingsPath(const QString& programFolder, const QString& fromProgram);

// Puts the class folder named in the settings file into the environment
// variable, which the rest of the program reads, unless the variable is
// already set: it overrides the file for one session.
void UseClassFolderSetting(const QString& settingsPath);
