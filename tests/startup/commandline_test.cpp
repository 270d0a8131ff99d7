// The command line of the quiz (through its launcher) and of the results
// program: one wording of --help and --version, mistakes named, and the
// places the programs look by default.
#include "startup/commandline.h"

#include <gtest/gtest.h>

#include <QFile>

#include "saving/classfoldersetting.h"
#include "qtfolder.h"

namespace {

// Gives UTF-8, so results compare directly with the Russian literals in the tables and a failed
// check prints them as strings.
std::string Text(const QString& text) { return text.toStdString(); }

using Action = CommandLine::Action;

} // namespace

// Checks the rules both programs share through one table. The results program takes one path at
// most, the quiz none; after `--` a word counts as a plain argument even when it starts with a
// dash, so `-- --version` opens a file of that name. With two wrong options the first is named:
// `-x --bogus` complains of `-x`.
TEST(CommandLine, OptionsQtsOwnOptionsAndAtMostOneFileOrFolder)
{
    // The rows refer to these two objects instead of copying them, so both must stay alive until
    // the loop ends.
    const ProgramInfo quiz = QuizProgram();
    const ProgramInfo results = ResultsProgram();
    // Qt's documented options, each with its value where it takes one.
    const QStringList qtOptions = {"-platform",
                                   "offscreen",
                                   "-platformpluginpath",
                                   "/opt/qt",
                                   "-platformtheme",
                                   "gtk3",
                                   "-plugin",
                                   "evdevmouse",
                                   "-qwindowgeometry",
                                   "640x480+0+0",
                                   "-qwindowicon",
                                   "a.png",
                                   "-qwindowtitle",
                                   "Тест",
                                   "-session",
                                   "s1",
                                   "-display",
                                   ":1",
                                   "-geometry",
                                   "640x480",
                                   "-style",
                                   "fusion",
                                   "-stylesheet",
                                   "a.qss",
                                   "-reverse",
                                   "-widgetcount",
                                   "-nograb",
                                   "-dograb",
                                   "-sync",
                                   "-style=fusion",
                                   "-stylesheet=a.qss"};
    // Action, path and mistake are compared on every row, so an empty string here is a demand, not
    // a gap: a Help or Version row also proves that no path and no mistake were left behind. The
    // rows with `qtOptions` show that option values are swallowed: were `offscreen` not taken as
    // the value of `-platform`, it would count as an argument, and the quiz row would end in a
    // mistake instead of Run.
    const struct {
        const ProgramInfo& program;
        QStringList arguments;
        Action action;
        const char* path;
        const char* mistake;
    } cases[] = {
        {results, {"--help"}, Action::Help, "", ""},
        {quiz, {"-h"}, Action::Help, "", ""},
        {quiz, {"--version"}, Action::Version, "", ""},
        {results, {"--verbose", "--help"}, Action::Help, "", ""},
        {quiz, {"-platform", "offscreen", "--version"}, Action::Version, "", ""},
        {results, {}, Action::Run, "", ""},
        {quiz, {}, Action::Run, "", ""},
        {results, {"журнал.txt"}, Action::Run, "журнал.txt", ""},
        {results, {"-"}, Action::Run, "-", ""},
        {results, {"--", "-файл"}, Action::Run, "-файл", ""},
        {results, {"--", "--version"}, Action::Run, "--version", ""},
        {results, qtOptions + QStringList{"журнал.txt"}, Action::Run, "журнал.txt", ""},
        {quiz, qtOptions, Action::Run, "", ""},
        // A value is the option's even where it looks like one of ours.
        {quiz, {"-qwindowtitle", "--help"}, Action::Run, "", ""},
        {results, {"--bogus"}, Action::Mistake, "", "неизвестный ключ «--bogus»"},
        {quiz, {"--bogus"}, Action::Mistake, "", "неизвестный ключ «--bogus»"},
        {quiz, {"-x", "--bogus"}, Action::Mistake, "", "неизвестный ключ «-x»"},
        {quiz,
         {"-platform", "offscreen", "--bogus"},
         Action::Mistake,
         "",
         "неизвестный ключ «--bogus»"},
        // Only the forms Qt documents.
        {quiz, {"--platform", "offscreen"}, Action::Mistake, "", "неизвестный ключ «--platform»"},
        {quiz, {"-style="}, Action::Mistake, "", "неизвестный ключ «-style=»"},
        {results,
         {"журнал.txt", "-platform"},
         Action::Mistake,
         "",
         "после ключа «-platform» нужно значение"},
        {results, {"a", "b"}, Action::Mistake, "", "можно указать только один файл или папку"},
        {quiz, {"журнал.txt"}, Action::Mistake, "", "лишний аргумент «журнал.txt»"},
        {quiz, {"--", "-x"}, Action::Mistake, "", "лишний аргумент «-x»"},
    };
    for (const auto& entry : cases) {
        // Rows have no label, so the program's command and the joined arguments tell which one
        // failed.
        SCOPED_TRACE(Text(entry.program.command + QLatin1Char(' ') +
                          entry.arguments.join(QLatin1Char(' '))));
        const CommandLine line = ParseCommandLine(entry.arguments, entry.program);
        EXPECT_EQ(line.action, entry.action);
        EXPECT_EQ(Text(line.path), entry.path);
        EXPECT_EQ(Text(line.mistake), entry.mistake);
    }
}

// Goes through ParseQuizCommandLine, which knows `--test` and `--tests` besides the shared
// options. `--test` takes the next argument as its file whatever it looks like, so `--test
// --tests` runs a file named `--tests`; with nothing after it, it is a mistake. `--help` still
// wins after `--tests`.
TEST(CommandLine, TheQuizTakesATeachersTestFileOrTheListOfThem)
{
    // The path is checked for each action, so a mistake, a help or the list of tests must leave it
    // empty.
    const struct {
        QStringList arguments;
        Action action;
        const char* path;
    } cases[] = {
        {{"--test", "/класс/дроби.ztest"}, Action::RunTest, "/класс/дроби.ztest"},
        {{"-platform", "offscreen", "--test", "a.ztest"}, Action::RunTest, "a.ztest"},
        {{"--test", "--tests"}, Action::RunTest, "--tests"}, // a file may be named so
        {{"--tests"}, Action::ListTests, ""},
        {{"--test"}, Action::Mistake, ""},
        {{"--tests", "--help"}, Action::Help, ""},
        {{"--tests", "--verbose"}, Action::Mistake, ""},
        {{"-platform", "offscreen"}, Action::Run, ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(Text(entry.arguments.join(QLatin1Char(' '))));
        const CommandLine line = ParseQuizCommandLine(entry.arguments, QuizProgram());
        EXPECT_EQ(line.action, entry.action);
        EXPECT_EQ(Text(line.path), entry.path);
    }
    // The table has no column for the mistake's wording, so the message for a missing file is
    // checked apart.
    EXPECT_EQ(Text(ParseQuizCommandLine({"--test"}, QuizProgram()).mistake),
              "после --test нужен файл теста");
}

// The rows fix which options go together: `--summary` and `--csv` exclude each other, and `--test`
// is accepted beside `--csv` but refused alone or with `--summary`. `--csv` takes the next
// argument as its file, so in `--csv out.csv class` the folder is `class`.
TEST(CommandLine, TheResultsProgramWritesItsSummaryOrCsvWithoutAWindow)
{
    using Output = CommandLine::Output;
    const ProgramInfo results = ResultsProgram();
    const struct {
        QStringList arguments;
        Action action;
        Output output;
        // A `{}` in a row makes a null QString, which Text turns into the same empty string as an
        // empty one; the checks therefore don't tell the two apart.
        QString path, csvFile, test;
    } cases[] = {
        {{"class", "--summary"}, Action::Run, Output::Summary, "class", {}, {}},
        {{"--summary"}, Action::Run, Output::Summary, {}, {}, {}},
        {{"--csv", "out.csv", "class"}, Action::Run, Output::Csv, "class", "out.csv", {}},
        {{"class", "--csv", "a.csv", "--test", "excel, итоговый тест"},
         Action::Run,
         Output::Csv,
         "class",
         "a.csv",
         "excel, итоговый тест"},
        // The file's name is the option's value, even one that looks like an option.
        {{"--csv", "--summary"}, Action::Run, Output::Csv, {}, "--summary", {}},
        {{"class"}, Action::Run, Output::Window, "class", {}, {}},
        {{"--summary", "--csv", "a.csv"}, Action::Mistake, Output::Window, {}, {}, {}},
        {{"--csv"}, Action::Mistake, Output::Window, {}, {}, {}},
        {{"--summary", "--test", "x"}, Action::Mistake, Output::Window, {}, {}, {}},
        {{"--test", "x"}, Action::Mistake, Output::Window, {}, {}, {}},
        {{"--summary", "--help"}, Action::Help, Output::Window, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments, results);
        const std::string where = Text(c.arguments.join(' '));
        EXPECT_EQ(line.action, c.action) << where;
        // A mistake or a help is only told: nothing else of the line is used.
        if (line.action != Action::Run) {
            // Both sides are true for a help and false for a mistake, so a message must be there
            // exactly when a mistake is expected.
            EXPECT_EQ(line.mistake.isEmpty(), c.action != Action::Mistake) << where;
            // The Output::Window in the Mistake and Help rows is filler that this skip keeps from
            // being compared.
            continue;
        }
        EXPECT_EQ(line.output, c.output) << where;
        EXPECT_EQ(Text(line.path), Text(c.path)) << where;
        EXPECT_EQ(Text(line.csvFile), Text(c.csvFile)) << where;
        EXPECT_EQ(Text(line.test), Text(c.test)) << where;
    }
    // The quiz has no such outputs.
    const CommandLine quiz = ParseCommandLine({"--summary"}, QuizProgram());
    // The same parser refuses `--summary` here because of the ProgramInfo it is given, so a new
    // output option has to be tied to the results program.
    EXPECT_EQ(quiz.action, Action::Mistake);
    EXPECT_EQ(Text(quiz.mistake), "неизвестный ключ «--summary»");
}

TEST(CommandLine, HelpIsRussianAndNamesTheSettingAndTheFolders)
{
    // Both programs must pass the same checks, so a text added to the list below has to appear in
    // the help of each.
    for (const ProgramInfo& program : {QuizProgram(), ResultsProgram()}) {
        const std::string help = Text(HelpText(program));
        SCOPED_TRACE(help);
        // Searching backwards from position 0 can match nowhere but at the very start, so this
        // demands that the help begins with the usage line; a match further on would give npos,
        // not 0.
        EXPECT_EQ(help.rfind("Использование: " + Text(program.command) + " [КЛЮЧ]", 0), 0U);
        for (const char* named : {"-h, --help", "--version", "-platform ИМЯ", "~/.local/share/quiz",
                                  "$XDG_DATA_HOME/quiz", "ZACHET_CLASS_FOLDER", "class_folder",
                                  "/zachet/classroom.conf"}) {
            EXPECT_NE(help.find(named), std::string::npos) << named;
        }
        // Catches an English usage line slipping in beside the Russian one.
        EXPECT_EQ(help.find("Usage"), std::string::npos);
        // The whole text is compared: command, one space, version and a single line end, with
        // nothing after it.
        EXPECT_EQ(Text(VersionText(program)), Text(program.command) + " " + ZACHET_VERSION + "\n");
    }
    // The operand is looked for in the results program's help alone, as the quiz refuses a bare
    // file name.
    EXPECT_NE(Text(HelpText(ResultsProgram())).find("[ФАЙЛ | ПАПКА]"), std::string::npos);
}

TEST(CommandLine, TheDefaultSourceIsTheClassFolderOrTheWorkingFoldersLog)
{
    // Starts empty and is passed in, so the variables of the machine running the test have no say.
    // The inserts add up, and their order matters: each later variable has to win while the
    // earlier ones are still set.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/t"));
    EXPECT_EQ(WorkingFolder(environment), QStringLiteral("/home/t/.local/share/quiz"));
    EXPECT_EQ(DefaultSource(environment), QStringLiteral("/home/t/.local/share/quiz/rezultat.txt"));
    // Takes the place of `$HOME/.local/share`, not of the whole path: `/data` gives
    // `/data/quiz/rezultat.txt`.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/data"));
    EXPECT_EQ(DefaultSource(environment), QStringLiteral("/data/quiz/rezultat.txt"));
    // The class folder comes back as it is, with neither `quiz` nor the log's name added.
    environment.insert(QStringLiteral("ZACHET_CLASS_FOLDER"), QStringLiteral("/srv/class"));
    EXPECT_EQ(DefaultSource(environment), QStringLiteral("/srv/class"));
}

TEST(CommandLine, TheSettingsFileLiesWhereTheInstallPutsItBesideTheProgram)
{
    // The relative path is counted from the program's folder and its `..` steps are resolved: two
    // up from `/usr/bin` is the root, which gives `/etc/zachet/classroom.conf`.
    EXPECT_EQ(ClassroomSettingsPath(QStringLiteral("/usr/bin"),
                                    QStringLiteral("../../etc/zachet/classroom.conf")),
              QStringLiteral("/etc/zachet/classroom.conf"));
    // Under another prefix the same relative path stays inside it: two up from
    // `/opt/z/libexec/zachet` is `/opt/z`.
    EXPECT_EQ(ClassroomSettingsPath(QStringLiteral("/opt/z/libexec/zachet"),
                                    QStringLiteral("../../etc/zachet/classroom.conf")),
              QStringLiteral("/opt/z/etc/zachet/classroom.conf"));
}

// UseClassFolderSetting hands its result over through the process's own environment, so the steps
// build on each other and must keep their order.
TEST(CommandLine, TheVariableOverridesTheSettingsFile)
{
    const QtTemporaryFolder folder;
    const QString settings = folder.filePath(QStringLiteral("classroom.conf"));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("class_folder = /srv/zachet/7а\n");
    // Writes out the buffered bytes before the file is read by its name below; until then it could
    // still look empty.
    file.close();

    // A value inherited from the shell would override the file and spoil the next two checks.
    qunsetenv(kClassFolderVariable);
    // A settings file that doesn't exist leaves the variable unset instead of setting an empty
    // folder.
    UseClassFolderSetting(folder.filePath(QStringLiteral("missing.conf")));
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(kClassFolderVariable));
    UseClassFolderSetting(settings);
    EXPECT_EQ(qEnvironmentVariable(kClassFolderVariable), QStringLiteral("/srv/zachet/7а"));
    // Now the variable is set before the file is read, and the file's `/srv/zachet/7а` must not
    // replace it.
    qputenv(kClassFolderVariable, "/srv/other");
    UseClassFolderSetting(settings);
    EXPECT_EQ(qEnvironmentVariable(kClassFolderVariable), QStringLiteral("/srv/other"));
    // The environment belongs to the whole process, so a value left here would reach tests that
    // run later.
    qunsetenv(kClassFolderVariable);
}
