#pragma once
// zachet-editor's command line: converting question banks into test files
// and back, and writing the pupils' copy of a test.
#include <QString>
#include <QStringList>

enum class SourceFormat { Detect, Gift, Moodle, Aiken };

struct EditorCommand {
    enum class Action { Import, Export, Help, Version, Mistake };
    Action action = Action::Mistake;
    QString input;
    QString output;
    QString format; // --from or --to as given
    QString mistake; // Russian, for Action::Mistake
};

// The exit statuses.
inline constexpr int kConverted = 0; // at least one question converted
inline constexpr int kNothingConverted = 1; // none, or the input unreadable or invalid
inline constexpr int kWrongUsage = 2;

// `arguments` without the program's name.
EditorCommand ParseEditorCommand(const QStringList& arguments);

QString EditorHelpText();

// Carries out the command: messages go to standard error, one line for each
// question skipped or thing lost. Returns the exit status.
int RunEditorCommand(const EditorCommand& command);
