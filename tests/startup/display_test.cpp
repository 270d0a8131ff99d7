// A display that cannot be opened, said in Russian from what Qt says while
// it tries; and Qt's messages held back meanwhile, then passed on as they
// were. The programs' own ends (status 1, the line on standard error) are
// tested end to end in tests/e2e/command_line.sh.
#include "startup/display.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <vector>

namespace {

std::string Text(const QString& text) { return text.toStdString(); }

// Qt's own lines, as Qt 6 prints them.
const char* const kPluginFound =
    "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.";
// Names no plug-in that failed, so it adds nothing to the reason in the rows that include it.
const char* const kNoPluginAtAll =
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: minimal, offscreen, xcb.";

} // namespace

// Each row feeds Qt's messages in order and compares the one reason made of them. An empty display
// name means DISPLAY is unset, while `:99` is named as a silent server. The plug-in's own failure
// counts when no cause came before it: alone it names `xcb`, after a connection error it adds
// nothing. Different causes are joined with `; `, a repeated one is told once, and messages that
// explain nothing give the general text.
TEST(DisplayFailure, QtsMessagesGiveTheReasonInRussian)
{
    const struct {
        const char* what;
        std::vector<const char*> messages;
        const char* reason;
    } cases[] = {
        {"no DISPLAY",
         {"could not connect to display ", kPluginFound, kNoPluginAtAll},
         "не задана переменная DISPLAY"},
        {"a display without a server",
         {"could not connect to display :99", kPluginFound, kNoPluginAtAll},
         "X-сервер :99 не отвечает"},
        {"said before Qt names the plug-in",
         {"could not connect to display :5"},
         "X-сервер :5 не отвечает"},
        {"no such plug-in",
         {"Could not find the Qt platform plugin \"nosuch\" in \"\"", kNoPluginAtAll},
         "нет модуля платформы Qt «nosuch»"},
        {"no Wayland server",
         {"Failed to create wl_display (No such file or directory)",
          "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found."},
         "Wayland-сервер не отвечает"},
        {"a plug-in failing without its reason",
         {kPluginFound, kNoPluginAtAll},
         "модуль платформы Qt «xcb» не запустился"},
        {"each platform tried",
         {"Could not find the Qt platform plugin \"wayland\" in \"\"",
          "could not connect to display ", kPluginFound, kNoPluginAtAll},
         "нет модуля платформы Qt «wayland»; не задана переменная DISPLAY"},
        {"the same platform twice",
         {"could not connect to display :1", kPluginFound, "could not connect to display :1",
          kPluginFound},
         "X-сервер :1 не отвечает"},
        {"nothing Qt tells",
         {"QStandardPaths: XDG_RUNTIME_DIR not set", "Could not find DRM device!"},
         "модуль платформы Qt не запустился"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Made anew for each row, because the notes add up in the object and would leak into the
        // next reason.
        DisplayFailure failure;
        for (const char* message : entry.messages)
            failure.Note(QString::fromUtf8(message));
        EXPECT_EQ(Text(failure.Reason()), entry.reason);
    }
}

TEST(DisplayFailure, APlatformWithoutScreensIsNamed)
{
    DisplayFailure failure;
    failure.Note(QStringLiteral("linuxfb: Failed to initialize screen"));
    // The noted message alone names no cause; the platform's name given here does, and it is the
    // whole reason.
    failure.NoScreen(QStringLiteral("linuxfb"));
    EXPECT_EQ(Text(failure.Reason()), "модуль платформы Qt «linuxfb» не нашёл ни одного экрана");
    EXPECT_EQ(Text(DisplayFailureText(failure.Reason())),
              "Не удалось подключиться к экрану: модуль платформы Qt «linuxfb» не нашёл ни одного "
              "экрана. Запустите программу в графическом сеансе.\n");
}

namespace {

// Holds copies, since the handler's arguments are only lent to it for the call.
struct Seen {
    QtMsgType type;
    std::string category;
    std::string text;
};
// Global because Qt takes a plain function as its message handler, which can't carry a pointer to
// a test's own list.
std::vector<Seen> seen;

void Record(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The category may be null, and a std::string must not be built from a null pointer.
    seen.push_back({type, context.category ? context.category : "(none)", Text(text)});
}

Q_LOGGING_CATEGORY(lcDisplayTest, "zachet.displaytest")

} // namespace

TEST(DisplayConnection, QtsMessagesWaitUntilTheDisplayIsOpenThenGoOnAsTheyWere)
{
    // Installed before the DisplayConnection is made, so that Record is the handler the held
    // messages are passed on to.
    const QtMessageHandler before = qInstallMessageHandler(&Record);
    seen.clear();
    int argc = 3;
    char name[] = "display_test";
    char platformOption[] = "-platform";
    char platform[] = "offscreen";
    // Declared outside the block because QGuiApplication keeps using argc and argv while it lives.
    // The strings are writable arrays, as Qt may edit the list, and `offscreen` needs no display
    // server.
    char* argv[] = {name, platformOption, platform, nullptr};
    {
        DisplayConnection display;
        qWarning("a warning while opening");
        qCWarning(lcDisplayTest, "in a category");
        // Both warnings are held back: Record has seen neither.
        EXPECT_TRUE(seen.empty());
        const QGuiApplication application(argc, argv);
        EXPECT_TRUE(display.Opened());
        // Then what Qt itself said while opening, if anything.
        ASSERT_GE(seen.size(), 2U);
        // The held messages arrive in the order they were sent, with type, category and text kept.
        EXPECT_EQ(seen[0].type, QtWarningMsg);
        EXPECT_EQ(seen[0].text, "a warning while opening");
        EXPECT_EQ(seen[1].category, "zachet.displaytest");
        EXPECT_EQ(seen[1].text, "in a category");
        qWarning("after");
        // Once the display is open a message reaches Record at once, so it is the last one seen.
        EXPECT_EQ(seen.back().text, "after");
    }
    // Puts back the handler found at the start, so later messages don't go on filling `seen`.
    qInstallMessageHandler(before);
}
