#pragma once
// zachet-editor's command line: converting question banks into test files
// and back, and writing the pupils' copy of a test; without those, the
// editor's window, with a test and one of its questions chosen.
#include <QString>
#include <QStringList>

#include "testfile/conversion.h"

enum class SourceFormat { Detect, Gift, Moodle, Aiken };

struct EditorCommand {
    enum class Action { Import, Export, Help, Version, Window, Mistake };
    Action action = Action::Mistake;
    QString input; // for Action::Window the test to open; may be empty
    QString output;
    QString format; // --from or --to as given
    QString mistake; // Russian, for Action::Mistake
    QString question; // --question: the id of the question chosen in the window
};

// The exit statuses.
inline constexpr int kConverted = 0; // at least one question converted
inline constexpr int kNothingConverted = 1; // none, or the input unreadable or invalid
inline constexpr int kWrongUsage = 2;

// `arguments` without the program's name.
EditorCommand ParseEditorCommand(const QStringList& arguments);

QString EditorHelpText();

// The source at `path` ("gift", "moodle", "aiken"; empty: told from the
// content) converted into a test. Throws ETestFileError naming the file.
Imported ImportSource(const QString& path, const QString& format);
// `test` in "gift", "moodle" or "aiken".
Exported ExportTest(const Test& test, const QString& format);

// Carries out the command: messages go to standard error, one line for each
// question skipped or thing lost. Returns the exit status.
int RunEditorCommand(const EditorCommand& command);
