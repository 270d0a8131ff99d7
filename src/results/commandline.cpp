/*
 * Turns the arguments into a CommandLine that says what to do and with which path, and supplies
 * the help text, the version text and the path used when none was given. ParseBeforeQt filters the
 * raw arguments and hands the rest to ParseCommandLine, so both answer by the same rules.
 */
#include "commandline.h"

#include <QDir>

// Help or version before "--" wins at once, even after a mistake. A mistake does not end the loop:
// a path after it is ignored, while a later unknown option replaces its text.
CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            return {CommandLine::Action::Help, {}, {}};
        }
        if (!optionsEnded && argument == QLatin1String("--version")) {
            return {CommandLine::Action::Version, {}, {}};
        }
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            line = {CommandLine::Action::Mistake, {}, QStringLiteral("неизвестный ключ «%1»").arg(argument)};
        } else if (!line.path.isEmpty()) {
            line = {CommandLine::Action::Mistake, {}, QStringLiteral("можно указать только один файл или папку")};
        } else if (line.action == CommandLine::Action::Open) {
            // A lone "-" can arrive here as a path, and so can "--help" once "--" has gone before
            // it.
            line.path = argument;
        }
    }
    return line;
}

CommandLine ParseBeforeQt(const QStringList& arguments)
{
    QStringList early;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) break;
        if (argument.startsWith(QLatin1String("--")) || argument == QLatin1String("-h")) early << argument;
    }
    // No path is passed on, so a list without such options comes back as Action::Open with an
    // empty path.
    return ParseCommandLine(early);
}

QString HelpText()
{
    return QStringLiteral(
        "Использование: zachet-results [ФАЙЛ | ПАПКА]\n"
        "Показывает результаты тестов «Зачёт»: таблицу, сводку, распределение оценок;\n"
        "сохраняет их в CSV и PDF, печатает.\n"
        "\n"
        "  ФАЙЛ    журнал результатов (rezultat.txt)\n"
        "  ПАПКА   папка класса (с подпапкой new/) или рабочая папка теста\n"
        "\n"
        "Без аргумента открывается папка класса из переменной ZACHET_CLASS_FOLDER,\n"
        "а если она не задана - ~/.local/share/quiz/rezultat.txt\n"
        "($XDG_DATA_HOME/quiz/rezultat.txt, если задана XDG_DATA_HOME).\n"
        "\n"
        "  -h, --help   показать эту справку и выйти\n"
        "  --version    показать версию и выйти\n");
}

QString VersionText()
{
    return QStringLiteral("zachet-results %1\n").arg(QStringLiteral(ZACHET_VERSION));
}

QString DefaultSource(const QProcessEnvironment& environment)
{
    const QString classFolder = environment.value(QStringLiteral("ZACHET_CLASS_FOLDER"));
    if (!classFolder.isEmpty()) return classFolder;
    QString data = environment.value(QStringLiteral("XDG_DATA_HOME"));
    if (data.isEmpty()) {
        // With HOME=/home/a the result is /home/a/.local/share/quiz/rezultat.txt.
        data = QDir(environment.value(QStringLiteral("HOME"), QDir::homePath()))
                   .filePath(QStringLiteral(".local/share"));
    }
    return QDir(data).filePath(QStringLiteral("quiz/rezultat.txt"));
}
