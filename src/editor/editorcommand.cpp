/*
 * Turns the arguments into an EditorCommand and carries it out as a conversion, a help text or a
 * version line. ParseEditorCommand hands a mistake back as a command of its own instead of
 * throwing, and RunEditorCommand turns each action into an exit status. Import and Export report
 * through Say on standard error, while help and version that were asked for go to standard output.
 * Exceptions raised on the way are caught in one place, at the end of RunEditorCommand.
 * ImportSource and ExportTest know nothing of the command, so the editor's window calls them too.
 */
#include "editor/editorcommand.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

#include "platform/console.h"
#include "testfile/aiken.h"
#include "testfile/gift.h"
#include "testfile/moodlexml.h"
#include "testfile/pupilcopy.h"
#include "testfile/testcontainer.h"
#include "testfile/testfileerror.h"
#include "testfile/testfiles.h"

namespace {

const char* const kProgram = "zachet-editor";

// In UTF-8 whatever the system's 8-bit code page, as the other programs.
void Print(std::FILE* stream, const QString& text) { WriteText(stream, text.toStdString()); }

void Say(const QString& line)
{
    Print(stderr, QString::fromLatin1(kProgram) + QStringLiteral(": ") + line + QLatin1Char('\n'));
}

void SayNotes(const std::vector<ConversionNote>& notes)
{
    for (const ConversionNote& note : notes)
        Say(NoteLine(note));
}

// The action needs no setting, as an EditorCommand starts as Action::Mistake. Starting from a
// fresh one also drops all that was parsed before the mistake.
EditorCommand Mistake(const QString& why)
{
    EditorCommand command;
    command.mistake = why;
    return command;
}

// Sources in XML start with its declaration or the <quiz> element; Aiken
// has "ANSWER:" lines and no GIFT braces; anything else is read as GIFT.
QString DetectFormat(const QByteArray& source)
{
    // trimmed() takes off leading white space but not a UTF-8 byte order mark, so the mark
    // followed by '<' is tested for separately below.
    const QByteArray start = source.left(4096).trimmed();
    if (start.startsWith("<?xml") || start.startsWith("<quiz") || start.startsWith("\xEF\xBB\xBF<"))
        return QStringLiteral("moodle");
    // The search for an answer line stops after the first 1 << 20 = 1048576 bytes, while the brace
    // is looked for in the whole source. "ANSWER: B" alone on its line matches and "ANSWER: Both"
    // does not. One '{' anywhere is enough to make the source GIFT.
    if (QString::fromUtf8(source.left(1 << 20))
            .contains(
                QRegularExpression(QStringLiteral("(^|\\n)\\s*ANSWER:\\s*[A-Z]\\s*(\\r?\\n|$)"))) &&
        !source.contains('{'))
        return QStringLiteral("aiken");
    return QStringLiteral("gift");
}

int Import(const EditorCommand& command)
{
    // The notes are said before the count is looked at, so the reasons for skipped questions are
    // given even when no question is left and no file is written.
    const Imported imported = ImportSource(command.input, command.format);
    SayNotes(imported.notes);
    if (imported.test.questions.empty()) {
        Say(QStringLiteral("в «%1» нет ни одного вопроса, который можно перенести; тест не записан")
                .arg(command.input));
        return kNothingConverted;
    }
    WriteTestFile(imported.test, command.output);
    Say(QStringLiteral("записано вопросов: %1 в «%2»")
            .arg(imported.test.questions.size())
            .arg(command.output));
    return kConverted;
}

int Export(const EditorCommand& command)
{
    const Test test = ReadTestFile(command.input);
    // A test without its key can still be written as a pupils' copy, since that needs no answers.
    if (test.withoutKey && command.format != QLatin1String("pupils")) {
        Say(QStringLiteral("«%1» — копия для учеников, без ответов: из неё нечего переводить")
                .arg(command.input));
        return kNothingConverted;
    }
    // The pupils' copy is itself a test file, so it is written here and never reaches ExportTest,
    // which would take "pupils" for GIFT. A test without questions is still written, but the
    // status then tells that nothing was converted.
    if (command.format == QLatin1String("pupils")) {
        WriteTestFile(PupilsCopy(test), command.output);
        Say(QStringLiteral("копия для учеников без ответов записана в «%1»").arg(command.output));
        return test.questions.empty() ? kNothingConverted : kConverted;
    }
    const Exported exported = ExportTest(test, command.format);
    SayNotes(exported.notes);
    // Leaves before WriteFileAtomically, so a file already at the output path stays as it was.
    if (exported.written == 0) {
        Say(QStringLiteral("ни один вопрос не записан; файл «%1» не создан").arg(command.output));
        return kNothingConverted;
    }
    WriteFileAtomically(command.output, exported.bytes);
    Say(QStringLiteral("записано вопросов: %1 из %2 в «%3»")
            .arg(exported.written)
            .arg(test.questions.size())
            .arg(command.output));
    return kConverted;
}

} // namespace

Imported ImportSource(const QString& path, const QString& format)
{
    // Reading stays outside the try block, so its exceptions pass on unchanged. Only the
    // converters' errors are reworded below: they are given the bytes and a title, not the path,
    // and so cannot name the file.
    const QByteArray source = ReadBoundedFile(path, kMaxSourceBytes);
    const QString kind = format.isEmpty() ? DetectFormat(source) : format;
    // Only the last suffix is dropped: "bank.v2.gift" gives the title "bank.v2".
    const QString title = QFileInfo(path).completeBaseName();
    try {
        if (kind == QLatin1String("moodle"))
            return ImportMoodleXml(source, title);
        if (kind == QLatin1String("aiken"))
            return ImportAiken(source, title);
        return ImportGift(source, title);
    } catch (const ETestFileError& error) {
        // Both values go into one arg() call, which replaces the places in a single pass. With two
        // calls a "%2" inside the path would be taken for the place of the message.
        throw ETestFileError(QStringLiteral("Файл «%1»: %2")
                                 .arg(path, QString::fromUtf8(error.what()))
                                 .toStdString());
    }
}

// Any format other than the two named here comes out as GIFT, so callers have to check the name
// first, as ParseEditorCommand does.
Exported ExportTest(const Test& test, const QString& format)
{
    if (format == QLatin1String("moodle"))
        return ExportMoodleXml(test);
    if (format == QLatin1String("aiken"))
        return ExportAiken(test);
    return ExportGift(test);
}

// The loop only gathers keys and values; how they fit together is judged after it, when all are
// known, so their order on the command line does not matter. Help and version are the exception
// and end the parsing at once.
EditorCommand ParseEditorCommand(const QStringList& arguments)
{
    EditorCommand command;
    bool importing = false;
    bool exporting = false;
    QString formatKey;
    QString opened; // the test the window opens
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Wins over whatever follows it, but a mistake standing earlier in the line has already
        // been returned.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return {EditorCommand::Action::Help, {}, {}, {}, {}, {}};
        if (argument == QLatin1String("--version"))
            return {EditorCommand::Action::Version, {}, {}, {}, {}, {}};
        const bool takesValue =
            argument == QLatin1String("--import") || argument == QLatin1String("--export") ||
            argument == QLatin1String("--from") || argument == QLatin1String("--to") ||
            argument == QLatin1String("--output") || argument == QLatin1String("--question");
        // The first argument that is neither a key nor empty is the test to open. A second one, or
        // an empty one, falls through to the mistake below.
        if (!takesValue && !argument.startsWith(QLatin1Char('-')) && !argument.isEmpty() &&
            opened.isEmpty()) {
            opened = argument;
            continue;
        }
        if (!takesValue)
            return Mistake(argument.startsWith(QLatin1Char('-'))
                               ? QStringLiteral("неизвестный ключ «%1»").arg(argument)
                               : QStringLiteral("лишний аргумент «%1»").arg(argument));
        // Whatever follows the key is its value, even with a dash in front; only an absent or
        // empty one is refused.
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
            return Mistake(QStringLiteral("после %1 нужно значение").arg(argument));
        // Moves i onto the value, so the loop does not read it again as an argument.
        const QString value = arguments[++i];
        if (argument == QLatin1String("--import")) {
            importing = true;
            command.input = value;
        } else if (argument == QLatin1String("--export")) {
            exporting = true;
            command.input = value;
        } else if (argument == QLatin1String("--output")) {
            command.output = value;
        } else if (argument == QLatin1String("--question")) {
            command.question = value;
        } else {
            // --from and --to share command.format, so giving both counts as giving the format
            // twice. formatKey remembers which one it was for the check against the direction
            // below.
            if (!command.format.isEmpty())
                return Mistake(QStringLiteral("формат указан дважды"));
            command.format = value;
            formatKey = argument;
            // "pupils" is accepted after --to alone, as ImportSource has no such source.
            const QStringList known =
                argument == QLatin1String("--from")
                    ? QStringList{QStringLiteral("gift"), QStringLiteral("moodle"),
                                  QStringLiteral("aiken")}
                    : QStringList{QStringLiteral("gift"), QStringLiteral("moodle"),
                                  QStringLiteral("aiken"), QStringLiteral("pupils")};
            if (!known.contains(value))
                return Mistake(QStringLiteral("%1: неизвестный формат «%2» (можно: %3)")
                                   .arg(argument, value, known.join(QStringLiteral(", "))));
        }
    }
    // Without a direction the command is for the window. A format or an output would have no use
    // there, and a question's id needs a test to be looked up in.
    if (!importing && !exporting) {
        if (!command.format.isEmpty() || !command.output.isEmpty())
            return Mistake(QStringLiteral("нужен один из ключей --import или --export"));
        if (!command.question.isEmpty() && opened.isEmpty())
            return Mistake(QStringLiteral("--question: нужен файл теста, в котором искать вопрос"));
        command.action = EditorCommand::Action::Window;
        command.input = opened;
        return command;
    }
    if (!opened.isEmpty())
        return Mistake(QStringLiteral("лишний аргумент «%1»").arg(opened));
    if (!command.question.isEmpty())
        return Mistake(QStringLiteral("--question открывает вопрос в окне редактора; с --import "
                                      "и --export он не нужен"));
    // Both being false was dealt with above, so equal here means that both keys were given.
    if (importing == exporting)
        return Mistake(QStringLiteral("нужен один из ключей --import или --export"));
    // --from belongs to --import and --to to --export. With --to and --import this compares false
    // with true, and with --from and --export true with false; both are mistakes.
    if (!formatKey.isEmpty() && (formatKey == QLatin1String("--from")) != importing)
        return Mistake(QStringLiteral("%1 не подходит к %2")
                           .arg(formatKey, importing ? QStringLiteral("--import")
                                                     : QStringLiteral("--export")));
    if (command.output.isEmpty())
        return Mistake(QStringLiteral("нужен ключ --output"));
    // --from may be left out, since ImportSource can tell the format from the content; for a file
    // not yet written there is nothing to tell it from.
    if (exporting && command.format.isEmpty())
        return Mistake(QStringLiteral("нужен ключ --to"));
    command.action = importing ? EditorCommand::Action::Import : EditorCommand::Action::Export;
    return command;
}

// The format names and the exit statuses are written out by hand in this text, so they have to
// change together with ParseEditorCommand and the kConverted group of constants.
QString EditorHelpText()
{
    return QStringLiteral(
        "Использование: zachet-editor [ТЕСТ.ztest [--question ID]]\n"
        "  zachet-editor --import ИСТОЧНИК [--from gift|moodle|aiken] --output ТЕСТ.ztest\n"
        "  zachet-editor --export ТЕСТ.ztest --to gift|moodle|aiken|pupils --output ФАЙЛ\n"
        "\n"
        "Без --import и --export открывает окно «Зачёт: редактор тестов»: с ТЕСТОМ —\n"
        "этот тест, с --question — его вопрос с этим id.\n"
        "\n"
        "--import и --export переводят вопросы из GIFT, Moodle XML и Aiken в файл\n"
        "теста «Зачёт» (.ztest) и обратно. Без --from формат источника узнаётся по\n"
        "содержимому. Источник — не больше 128 МиБ, в UTF-8.\n"
        "--to pupils записывает копию теста для учеников: без верных ответов, оценок\n"
        "ответов, допустимых вариантов и отзывов.\n"
        "\n"
        "О каждом пропущенном вопросе и о каждой потере (чего не может хранить формат)\n"
        "пишется строка в стандартный поток ошибок: номер вопроса и строка источника.\n"
        "\n"
        "Код завершения перевода: 0 — переведён хотя бы один вопрос; 1 — ни одного,\n"
        "или файл не читается или неверен; 2 — неверные ключи.\n"
        "\n"
        "Ключи:\n"
        "  --import ИСТОЧНИК   перевести вопросы из ИСТОЧНИКА в файл теста\n"
        "  --from ФОРМАТ       формат источника: gift, moodle (Moodle XML) или aiken\n"
        "  --export ТЕСТ       перевести файл теста в другой формат\n"
        "  --to ФОРМАТ         gift, moodle, aiken или pupils (копия для учеников)\n"
        "  --output ФАЙЛ       куда записать; файл заменяется целиком\n"
        "  --question ID       открыть в окне вопрос ТЕСТА с этим id\n"
        "  -h, --help          показать эту справку и выйти\n"
        "  --version           показать версию и выйти\n");
}

int RunEditorCommand(const EditorCommand& command)
{
    try {
        switch (command.action) {
        case EditorCommand::Action::Import: return Import(command);
        case EditorCommand::Action::Export: return Export(command);
        case EditorCommand::Action::Help: Print(stdout, EditorHelpText()); return 0;
        case EditorCommand::Action::Version:
            // ZACHET_VERSION has to be a string literal: it is joined to its neighbours when the
            // code is compiled.
            Print(stdout, QString::fromLatin1(kProgram) + QStringLiteral(" " ZACHET_VERSION "\n"));
            return 0;
        case EditorCommand::Action::Window: return kWrongUsage; // the program's main opens it
        case EditorCommand::Action::Mistake:
            Say(command.mistake);
            Print(stderr, QLatin1Char('\n') + EditorHelpText());
            return kWrongUsage;
        }
    } catch (const Exception& error) {
        Say(QString::fromUtf8(error.what()));
    }
    // Reached after a caught exception, so a failed read, conversion or write ends with the same
    // status as a conversion that found nothing.
    return kNothingConverted;
}
