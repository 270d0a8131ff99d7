// The command line of the quiz (through its launcher) and of the results
// program: one wording of --help and --version, mistakes named, and the
// places the programs look by default.
#include "commandline.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>

#include "classfolder/classfoldersetting.h"

namespace {

std::string Text(const QString& text) { return text.toStdString(); }

using Action = CommandLine::Action;

} // namespace

TEST(CommandLine, EachProgramAnswersTheSameOptions)
{
    const struct {
        QStringList arguments;
        Action quiz;
        Action results;
    } cases[] = {
        {{"--help"}, Action::Help, Action::Help},
        {{"-h"}, Action::Help, Action::Help},
        {{"--version"}, Action::Version, Action::Version},
        {{"--verbose"}, Action::Mistake, Action::Mistake},
        {{"-x"}, Action::Mistake, Action::Mistake},
        {{"--verbose", "--help"}, Action::Help, Action::Help},
        {{}, Action::Run, Action::Run},
        {{"журнал.txt"}, Action::Mistake, Action::Run},
        {{"a", "b"}, Action::Mistake, Action::Mistake},
        {{"--", "--version"}, Action::Mistake, Action::Run},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(Text(entry.arguments.join(QLatin1Char(' '))));
        EXPECT_EQ(ParseCommandLine(entry.arguments, QuizProgram()).action, entry.quiz);
        EXPECT_EQ(ParseCommandLine(entry.arguments, ResultsProgram()).action, entry.results);
    }
}

TEST(CommandLine, TheResultsProgramTakesOneFileOrFolder)
{
    EXPECT_EQ(ParseCommandLine({"журнал.txt"}, ResultsProgram()).path,
              QStringLiteral("журнал.txt"));
    EXPECT_EQ(ParseCommandLine({"--", "-файл"}, ResultsProgram()).path, QStringLiteral("-файл"));
    EXPECT_EQ(ParseCommandLine({"-"}, ResultsProgram()).path, QStringLiteral("-"));
    EXPECT_EQ(Text(ParseCommandLine({"a", "b"}, ResultsProgram()).mistake),
              "можно указать только один файл или папку");
    EXPECT_EQ(Text(ParseCommandLine({"-x"}, ResultsProgram()).mistake), "неизвестный ключ «-x»");
    EXPECT_EQ(Text(ParseCommandLine({"файл"}, QuizProgram()).mistake), "лишний аргумент «файл»");
}

TEST(CommandLine, BeforeQtOnlyDoubleDashOptionsAndHelpAreRead)
{
    for (const ProgramInfo& program : {QuizProgram(), ResultsProgram()}) {
        SCOPED_TRACE(Text(program.command));
        EXPECT_EQ(ParseBeforeQt({"-platform", "offscreen", "--help"}, program).action,
                  Action::Help);
        EXPECT_EQ(ParseBeforeQt({"-platform", "offscreen", "-h"}, program).action, Action::Help);
        EXPECT_EQ(ParseBeforeQt({"-platform", "offscreen"}, program).action, Action::Run);
        EXPECT_EQ(ParseBeforeQt({"--", "--version"}, program).action, Action::Run);
        EXPECT_EQ(ParseBeforeQt({"--verbose"}, program).action, Action::Mistake);
    }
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
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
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
