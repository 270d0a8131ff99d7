#pragma once
// The results program's command line and where it looks by default. Read
// before any window exists, so --help and --version need no display.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action { Open, Help, Version, Mistake };
    Action action = Action::Open;
    QString path;     // empty: the default source
    QString mistake;  // Russian, for Action::Mistake
};

// `arguments` without the program's name, after Qt has taken its own
// options (-platform, -style ...) out.
CommandLine ParseCommandLine(const QStringList& arguments);

// Before Qt starts: only --help, --version and unknown "--" options are
// answered, as a single-dash option may still be Qt's with its value.
CommandLine ParseBeforeQt(const QStringList& arguments);

QString HelpText();
QString VersionText();

// The class folder when one is set (ZACHET_CLASS_FOLDER), otherwise the
// log of the quiz's per-user working folder.
QString DefaultSource(const QProcessEnvironment& environment);
