// The command line of the quiz (through its launcher) and of the results
// program: one wording of --help and --version, mistakes named, and the
// places the programs look by default.
#include "startup/commandline.h"

#include <gtest/gtest.h>

#include <QFile>

#include "saving/classfoldersetting.h"
#include "qtfolder.h"

namespace {

std::string Text(const QString& text) { return text.toStdString(); }

using Action = CommandLine::Action;

} // namespace

TEST(CommandLine, OptionsAndOneFileOrFolder)
{
    const struct {
        QStringList arguments;
        Action action;
        const char* path;
    } cases[] = {
        {{"--help"}, Action::Help, ""},
        {{"-h"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"--verbose"}, Action::Mistake, ""},
        {{"-x"}, Action::Mistake, ""},
        {{"--verbose", "--help"}, Action::Help, ""},
        {{}, Action::Run, ""},
        {{"журнал.txt"}, Action::Run, "журнал.txt"},
        {{"-"}, Action::Run, "-"},
        {{"--", "-файл"}, Action::Run, "-файл"},
        {{"--", "--version"}, Action::Run, "--version"},
        {{"a", "b"}, Action::Mistake, ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(Text(entry.arguments.join(QLatin1Char(' '))));
        const CommandLine line = ParseCommandLine(entry.arguments);
        EXPECT_EQ(line.action, entry.action);
        EXPECT_EQ(Text(line.path), entry.path);
    }
    EXPECT_EQ(Text(ParseCommandLine({"a", "b"}).mistake),
              "можно указать только один файл или папку");
    EXPECT_EQ(Text(ParseCommandLine({"-x"}).mistake), "неизвестный ключ «-x»");
}

TEST(CommandLine, BeforeQtOnlyDoubleDashOptionsAndHelpAreRead)
{
    EXPECT_EQ(ParseBeforeQt({"-platform", "offscreen", "--help"}).action, Action::Help);
    EXPECT_EQ(ParseBeforeQt({"-platform", "offscreen", "-h"}).action, Action::Help);
    EXPECT_EQ(ParseBeforeQt({"-platform", "offscreen"}).action, Action::Run);
    EXPECT_EQ(ParseBeforeQt({"журнал.txt"}).action, Action::Run);
    EXPECT_EQ(ParseBeforeQt({"--", "--version"}).action, Action::Run);
    EXPECT_EQ(ParseBeforeQt({"--verbose"}).action, Action::Mistake);
}

TEST(CommandLine, TheQuizTakesATeachersTestFileOrTheListOfThem)
{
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
        const CommandLine line = ParseQuizCommandLine(entry.arguments);
        EXPECT_EQ(line.action, entry.action);
        EXPECT_EQ(Text(line.path), entry.path);
    }
    EXPECT_EQ(Text(ParseQuizCommandLine({"--test"}).mistake), "после --test нужен файл теста");
}

TEST(CommandLine, HelpIsRussianAndNamesTheSettingAndTheFolders)
{
    for (const ProgramInfo& program : {QuizProgram(), ResultsProgram()}) {
        const std::string help = Text(HelpText(program));
        SCOPED_TRACE(help);
        EXPECT_EQ(help.rfind("Использование: " + Text(program.command) + " [КЛЮЧ]", 0), 0U);
        for (const char* named :
             {"-h, --help", "--version", "~/.local/share/quiz", "$XDG_DATA_HOME/quiz",
              "ZACHET_CLASS_FOLDER", "class_folder", "/zachet/classroom.conf"}) {
            EXPECT_NE(help.find(named), std::string::npos) << named;
        }
        EXPECT_EQ(help.find("Usage"), std::string::npos);
        EXPECT_EQ(Text(VersionText(program)), Text(program.command) + " " + ZACHET_VERSION + "\n");
    }
    EXPECT_NE(Text(HelpText(ResultsProgram())).find("[ФАЙЛ | ПАПКА]"), std::string::npos);
}

TEST(CommandLine, TheDefaultSourceIsTheClassFolderOrTheWorkingFoldersLog)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/t"));
    EXPECT_EQ(WorkingFolder(environment), QStringLiteral("/home/t/.local/share/quiz"));
    EXPECT_EQ(DefaultSource(environment), QStringLiteral("/home/t/.local/share/quiz/rezultat.txt"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/data"));
    EXPECT_EQ(DefaultSource(environment), QStringLiteral("/data/quiz/rezultat.txt"));
    environment.insert(QStringLiteral("ZACHET_CLASS_FOLDER"), QStringLiteral("/srv/class"));
    EXPECT_EQ(DefaultSource(environment), QStringLiteral("/srv/class"));
}

TEST(CommandLine, TheSettingsFileLiesWhereTheInstallPutsItBesideTheProgram)
{
    EXPECT_EQ(ClassroomSettingsPath(QStringLiteral("/usr/bin"),
                                    QStringLiteral("../../etc/zachet/classroom.conf")),
              QStringLiteral("/etc/zachet/classroom.conf"));
    EXPECT_EQ(ClassroomSettingsPath(QStringLiteral("/opt/z/libexec/zachet"),
                                    QStringLiteral("../../etc/zachet/classroom.conf")),
              QStringLiteral("/opt/z/etc/zachet/classroom.conf"));
}

TEST(CommandLine, TheVariableOverridesTheSettingsFile)
{
    const QtTemporaryFolder folder;
    const QString settings = folder.filePath(QStringLiteral("classroom.conf"));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("class_folder = /srv/zachet/7а\n");
    file.close();

    qunsetenv(kClassFolderVariable);
    UseClassFolderSetting(folder.filePath(QStringLiteral("missing.conf")));
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(kClassFolderVariable));
    UseClassFolderSetting(settings);
    EXPECT_EQ(qEnvironmentVariable(kClassFolderVariable), QStringLiteral("/srv/zachet/7а"));
    qputenv(kClassFolderVariable, "/srv/other");
    UseClassFolderSetting(settings);
    EXPECT_EQ(qEnvironmentVariable(kClassFolderVariable), QStringLiteral("/srv/other"));
    qunsetenv(kClassFolderVariable);
}
