/*
 * Turns the arguments into a CommandLine, prints the answers that need no window and settles where
 * results are looked for. Parsing only records an Action and at most one mistake;
 * AnswerCommandLine then prints help, version or mistake and gives an exit status, or nothing when
 * the program should go on. ParseQuizCommandLine takes out its own two options and leaves the rest
 * to ParseCommandLine. The class folder travels through the process environment, so
 * UseClassFolderSetting has to run before the environment given to DefaultSource is captured.
 */
#include "startup/commandline.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

#include "base/workingfolder.h"
#include "platform/console.h"
#include "platform/identity.h"
#include "saving/classfoldersetting.h"
#include "startup/classroomsettings.h"

namespace {

QString ClassFolderText()
{
    // Both values go into one arg call, which fills the markers in a single pass, so percent signs
    // in an inserted text, such as %ProgramData% in the Windows help, are not read as markers.
    return QStringLiteral("Папку класса задаёт переменная %1, а если она не задана, строка\n"
                          "«class_folder = ПАПКА» в файле %2.")
        .arg(QString::fromLatin1(kClassFolderVariable), ClassroomSettingsHelp());
}

// Hands `status` back so that AnswerCommandLine can print and return in one statement.
int Print(std::FILE* stream, const QString& text, int status)
{
    WriteText(stream, text.toStdString());
    return status;
}

bool IsHelp(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// Qt's own documented options, which QApplication takes out of the command
// line and acts on. Those of the first list take the next argument as their
// value; -style and -stylesheet also take it after "=".
constexpr std::array kQtOptionsWithValue = {
    "-platform",        "-platformpluginpath", "-platformtheme", "-plugin",
    "-qwindowgeometry", "-qwindowicon",        "-qwindowtitle",  "-session",
    "-display",         "-geometry",           "-style",         "-stylesheet"};
constexpr std::array kQtFlags = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
constexpr std::array kQtJoinedOptions = {"-style=", "-stylesheet="};

template <std::size_t N>
bool IsOneOf(const QString& argument, const std::array<const char*, N>& names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char* name) { return argument == QLatin1String(name); });
}

bool IsJoinedQtOption(const QString& argument)
{
    return std::any_of(kQtJoinedOptions.begin(), kQtJoinedOptions.end(), [&](const char* name) {
        // Something must follow the "=": "-style=fusion" passes, while a bare "-style=" does not
        // and ends up as an unknown option.
        return argument.startsWith(QLatin1String(name)) &&
               argument.size() > QLatin1String(name).size();
    });
}

// A lone "-" counts as an operand, so it reaches the path branch instead of being refused as an
// unknown option.
bool IsOption(const QString& argument)
{
    return argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-");
}

} // namespace

// Empty operands make TakesPath() false and scriptOutputs stays false, so ParseCommandLine would
// refuse --test and --tests here; ParseQuizCommandLine has to take them out first.
ProgramInfo QuizProgram()
{
    return {QStringLiteral("zachet"),
            {},
            QStringLiteral(
                "Запускает тест «Зачёт» по excel, paint и word в рабочей папке пользователя\n"
                "%1.\n"
                "При первом запуске в папку кладутся рисунки теста и пустой журнал\n"
                "результатов rezultat.txt; рисунки, изменённые обновлением, заменяются,\n"
                "журнал не трогается.\n"
                "\n"
                "Результаты итоговых тестов отправляются и в папку класса, если она задана.\n"
                "%2\n"
                "\n"
                "Тесты учителя:\n"
                "  --test ФАЙЛ  пройти тест учителя из файла *.ztest\n"
                "  --tests      выбрать тест учителя из списка тестов класса")
                .arg(WorkingFolderHelp(), ClassFolderText())};
}

// The last initializer turns on scriptOutputs, which lets ParseCommandLine offer options to
// TakeScriptOption. Here --test filters rows, whereas in the quiz it names a file to run.
ProgramInfo ResultsProgram()
{
    return {QStringLiteral("zachet-results"), QStringLiteral("[ФАЙЛ | ПАПКА]"),
            QStringLiteral(
                "Показывает результаты тестов «Зачёт»: таблицу, сводку, распределение оценок;\n"
                "сохраняет их в CSV и PDF, печатает.\n"
                "\n"
                "  ФАЙЛ    журнал результатов (rezultat.txt)\n"
                "  ПАПКА   папка класса (с подпапкой new/) или рабочая папка теста\n"
                "\n"
                "Без аргумента открывается папка класса, а если она не задана, журнал\n"
                "rezultat.txt в рабочей папке теста:\n"
                "%1.\n"
                "%2\n"
                "\n"
                "Без окна, для сценариев:\n"
                "  --summary             вывести сводку, по строке на тест\n"
                "  --csv ФАЙЛ            сохранить таблицу в CSV, как экспорт окна\n"
                "  --test НАЗВАНИЕ       с --csv: только записи этого теста\n"
                "                        (например, «excel, итоговый тест»)")
                .arg(WorkingFolderHelp(), ClassFolderText()),
            true};
}

namespace {

// --summary, --csv FILE and --test NAME at `i`, moving `i` past a value;
// false when `argument` is none of them.
bool TakeScriptOption(const QStringList& arguments, qsizetype& i, CommandLine& line,
                      const std::function<void(const QString&)>& mistake)
{
    using Output = CommandLine::Output;
    // Bound before `i` moves, so the message for a missing value still names the option itself.
    const QString& argument = arguments[i];
    const auto value = [&](QString& into) {
        // The next argument is taken whatever it looks like: in "--csv -x.csv" the file is
        // "-x.csv". With none left `i` equals size(), and the caller's loop ends after its own
        // ++i.
        if (++i == arguments.size())
            mistake(QStringLiteral("после ключа «%1» нужно значение").arg(argument));
        else
            into = arguments[i];
    };
    const auto output = [&](Output wanted) {
        // Repeating one output is accepted, and of two --csv files the later wins; only mixing the
        // two outputs is a mistake.
        if (line.output != Output::Window && line.output != wanted)
            mistake(QStringLiteral("ключи --summary и --csv вместе не указываются"));
        line.output = wanted;
    };
    if (argument == QLatin1String("--summary")) {
        output(Output::Summary);
    } else if (argument == QLatin1String("--csv")) {
        output(Output::Csv);
        value(line.csvFile);
    } else if (argument == QLatin1String("--test")) {
        value(line.test);
    } else {
        return false;
    }
    // True even after a mistake: the option was recognised, so the caller must not go on to treat
    // it as unknown.
    return true;
}

// A line of `action` alone, with its mistake for Action::Mistake.
CommandLine Answer(CommandLine::Action action, const QString& mistake = {})
{
    CommandLine line;
    line.action = action;
    line.mistake = mistake;
    return line;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const ProgramInfo& program)
{
    CommandLine line;
    // The first mistake is the one told.
    const auto mistake = [&line](const QString& text) {
        // Replacing the whole line also drops the path and outputs gathered so far. Parsing still
        // goes on, so that in "--bogus --help" the help wins.
        if (line.action == CommandLine::Action::Run)
            line = Answer(CommandLine::Action::Mistake, text);
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--" everything is an operand, even "--help" or a second "--". The path is stored
        // only in the Run state, so a Mistake line keeps the empty path that Answer gave it.
        if (optionsEnded || !IsOption(argument)) {
            if (!program.TakesPath())
                mistake(QStringLiteral("лишний аргумент «%1»").arg(argument));
            else if (!line.path.isEmpty())
                mistake(QStringLiteral("можно указать только один файл или папку"));
            else if (line.action == CommandLine::Action::Run)
                line.path = argument;
        } else if (IsHelp(argument)) {
            return Answer(CommandLine::Action::Help);
        } else if (argument == QLatin1String("--version")) {
            return Answer(CommandLine::Action::Version);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (program.scriptOutputs && TakeScriptOption(arguments, i, line, mistake)) {
            // taken, with its value
        } else if (IsOneOf(argument, kQtOptionsWithValue)) {
            // Skips the value, which would otherwise count as an operand: "-platform offscreen
            // log.txt" leaves log.txt as the path.
            if (++i == arguments.size())
                mistake(QStringLiteral("после ключа «%1» нужно значение").arg(argument));
        } else if (!IsOneOf(argument, kQtFlags) && !IsJoinedQtOption(argument)) {
            mistake(QStringLiteral("неизвестный ключ «%1»").arg(argument));
        }
    }
    // Checked after the loop because --test may stand before --csv. After an earlier mistake this
    // call changes nothing.
    if (!line.test.isEmpty() && line.output != CommandLine::Output::Csv)
        mistake(QStringLiteral("ключ --test указывается только с --csv"));
    return line;
}

CommandLine ParseQuizCommandLine(const QStringList& arguments, const ProgramInfo& program)
{
    // Arguments that are not the quiz's own collect in `rest`. The last mode wins, and as Answer
    // builds a fresh line each time, "--test a.ztest --tests" lists the tests with an empty path.
    QStringList rest;
    std::optional<CommandLine> mode;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            // Hands over "--" together with what follows, so a later "--test" is an operand there
            // and, for a program without operands, a mistake.
            rest << arguments.mid(i);
            break;
        }
        if (argument == QLatin1String("--tests")) {
            mode = Answer(CommandLine::Action::ListTests);
        } else if (argument == QLatin1String("--test")) {
            if (i + 1 >= arguments.size())
                return Answer(CommandLine::Action::Mistake,
                              QStringLiteral("после --test нужен файл теста"));
            mode = Answer(CommandLine::Action::RunTest);
            // Consumes the file name too; left in `rest` it would be refused as an extra argument
            // of the quiz.
            mode->path = arguments[++i];
        } else {
            rest << argument;
        }
    }
    const CommandLine early = ParseCommandLine(rest, program);
    // Help, version or a mistake among the other arguments beats the chosen mode: "--tests --help"
    // prints the help.
    if (early.action != CommandLine::Action::Run || !mode)
        return early;
    return *mode;
}

QString HelpText(const ProgramInfo& program)
{
    const QString usage = program.operands.isEmpty()
                              ? QStringLiteral("Использование: %1 [КЛЮЧ]\n").arg(program.command)
                              : QStringLiteral("Использование: %1 [КЛЮЧ] %2\n")
                                    .arg(program.command, program.operands);
    // The description is joined with + rather than passed through arg, so percent signs in it stay
    // as they are.
    return usage + program.description +
           QStringLiteral("\n\n"
                          "Ключи:\n"
                          "  -h, --help   показать эту справку и выйти\n"
                          "  --version    показать версию и выйти\n"
                          "Принимаются и ключи Qt: -platform ИМЯ, -style СТИЛЬ, -display ЭКРАН\n"
                          "и другие.\n");
}

QString VersionText(const ProgramInfo& program)
{
    return QStringLiteral("%1 %2\n").arg(program.command, QStringLiteral(ZACHET_VERSION));
}

std::optional<int> AnswerCommandLine(const CommandLine& line, const ProgramInfo& program)
{
    // Help and version go to standard output with status 0; a mistake goes to standard error with
    // 2, which keeps it out of output a script captures.
    switch (line.action) {
    case CommandLine::Action::Help: return Print(stdout, HelpText(program), 0);
    case CommandLine::Action::Version: return Print(stdout, VersionText(program), 0);
    case CommandLine::Action::Mistake:
        // One arg call for all three texts, so a mistake quoting an argument such as "-%3" is not
        // expanded again.
        return Print(
            stderr,
            QStringLiteral("%1: %2\n\n%3").arg(program.command, line.mistake, HelpText(program)),
            2);
    case CommandLine::Action::Run:
    case CommandLine::Action::RunTest:
    case CommandLine::Action::ListTests: break;
    }
    return std::nullopt;
}

QString DefaultSource(const QProcessEnvironment& environment)
{
    // An empty variable counts as unset, as it does in UseClassFolderSetting.
    const QString classFolder = environment.value(QString::fromLatin1(kClassFolderVariable));
    if (!classFolder.isEmpty()) {
        return classFolder;
    }
    return QDir(WorkingFolder(environment)).filePath(QLatin1String(kResultLogFile));
}

QString ClassroomSettingsPath(const QString& programFolder, const QString& fromProgram)
{
    // cleanPath works on the text alone, so the file need not exist: "/usr/bin" with
    // "../../etc/zachet/classroom.conf" gives "/etc/zachet/classroom.conf". An absolute
    // `fromProgram` makes the program's folder irrelevant.
    return QDir::cleanPath(QDir(programFolder).filePath(fromProgram));
}

void UseClassFolderSetting(const QString& settingsPath)
{
    // With the variable set, the settings file is not even read.
    if (!EnvironmentText(kClassFolderVariable).empty()) {
        return;
    }
    // Through the system's UTF-8 call: Qt's would take the 8-bit code page
    // on Windows, and a folder named in Russian would come out garbled.
    const std::string folder = ReadClassFolderSetting(settingsPath.toStdString());
    // Without a folder in the file the variable stays untouched, and DefaultSource falls back to
    // the working folder's log.
    if (!folder.empty()) {
        SetEnvironmentText(kClassFolderVariable, folder);
    }
}

QStringList ProgramArguments(int argc, char* argv[])
{
    QStringList arguments;
    // Starts at 1 to skip the program's name; with argc 0 the list is empty.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
