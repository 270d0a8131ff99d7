#pragma once
// The command line of our programs: --help and --version in one wording for
// the launcher `zachet` (it hands them to the quiz) and `zachet-results`, a
// file or folder argument where a program takes one, and the places the help
// texts name: the class folder setting and the per-user working folder. Read
// before any window exists, so none of it needs a display.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

struct ProgramInfo {
    QString command; // as the user types it
    QString operands; // what follows the options in the usage line
    QString description; // paragraphs between the usage line and the options
};

// The quiz as its launcher `zachet` starts it. It answers --help and
// --version and reads nothing else from its command line.
ProgramInfo QuizProgram();
// The teacher's results program, which takes one file or folder.
ProgramInfo ResultsProgram();

struct CommandLine {
    enum class Action { Run, Help, Version, Mistake, RunTest, ListTests };
    Action action = Action::Run;
    QString path; // empty: the program's default; RunTest: the test file
    QString mistake; // Russian, for Action::Mistake
};

// main's arguments without the program's name, in the system's encoding.
QStringList ProgramArguments(int argc, char* argv[]);

// `arguments` without the program's name, after Qt has taken its own
// options (-platform, -style ...) out: options and at most one file or
// folder.
CommandLine ParseCommandLine(const QStringList& arguments);

// Before Qt starts: only --help, -h, --version and unknown "--" options are
// answered, as a single-dash option may still be Qt's with its value.
CommandLine ParseBeforeQt(const QStringList& arguments);

// The quiz's command line before Qt starts: "--test FILE" runs one
// teacher's test file, "--tests" the list of the class's tests; the rest as
// ParseBeforeQt.
CommandLine ParseQuizCommandLine(const QStringList& arguments);

QString HelpText(const ProgramInfo& program);
QString VersionText(const ProgramInfo& program);

// Prints the help, the version or the mistake with the help and returns the
// exit status; nothing for Action::Run.
std::optional<int> AnswerCommandLine(const CommandLine& line, const ProgramInfo& program);

// The quiz's per-user working folder: $XDG_DATA_HOME/quiz, by default
// ~/.local/share/quiz.
QString WorkingFolder(const QProcessEnvironment& environment);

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
