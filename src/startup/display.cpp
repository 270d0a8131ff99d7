/*
 * Keeps Qt's messages back while the display is being opened and turns a failure into one Russian
 * line on standard error. DisplayConnection installs Hold, which stores messages and lets
 * DisplayFailure note those it recognises; a fatal one prints the reason and exits with 1.
 * Opened() then either replays the stored messages to the previous handler or prints the reason
 * and drops them, and the destructor replays what is still held. The state is one shared Holding,
 * so only one connection may be live at a time.
 */
#include "startup/display.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// The name in Qt's 'Could not ... the Qt platform plugin "NAME" in ...'.
QString QuotedName(const QString& message)
{
    const qsizetype open = message.indexOf(QLatin1Char('"'));
    const qsizetype close = message.indexOf(QLatin1Char('"'), open + 1);
    // In `plugin "xcb"` the quotes are at 7 and 11, so mid(8, 3) gives xcb. With fewer than two
    // quotes the name is empty.
    return open < 0 || close < 0 ? QString() : message.mid(open + 1, close - open - 1);
}

} // namespace

// The texts are those of Qt 6's platform loading and of its xcb and
// wayland plug-ins.
void DisplayFailure::Note(const QString& message)
{
    static const QLatin1String x11("could not connect to display");
    if (message.startsWith(x11)) {
        const QString display = message.mid(x11.size()).trimmed();
        // Kept as pending, not added yet: a "Could not load" message that follows reports this
        // cause instead of the vaguer one that the plug-in did not start.
        pending_ = display.isEmpty() ? QStringLiteral("не задана переменная DISPLAY")
                                     : QStringLiteral("X-сервер %1 не отвечает").arg(display);
    } else if (message.startsWith(QLatin1String("Failed to create wl_display"))) {
        pending_ = QStringLiteral("Wayland-сервер не отвечает");
    } else if (message.startsWith(QLatin1String("Could not find the Qt platform plugin"))) {
        Add(QStringLiteral("нет модуля платформы Qt «%1»").arg(QuotedName(message)));
    } else if (message.startsWith(QLatin1String("Could not load the Qt platform plugin"))) {
        Add(pending_.isEmpty()
                ? QStringLiteral("модуль платформы Qt «%1» не запустился").arg(QuotedName(message))
                : pending_);
        // Cleared so that the next plug-in to fail is not given this cause.
        pending_.clear();
    }
}

void DisplayFailure::NoScreen(const QString& platform)
{
    Add(QStringLiteral("модуль платформы Qt «%1» не нашёл ни одного экрана").arg(platform));
}

QString DisplayFailure::Reason() const
{
    QStringList reasons = reasons_;
    // A cause still pending is included, since the reason may be asked for before a "Could not
    // load" message has taken it over.
    if (!pending_.isEmpty() && !reasons.contains(pending_))
        reasons << pending_;
    if (reasons.isEmpty())
        return QStringLiteral("модуль платформы Qt не запустился");
    return reasons.join(QStringLiteral("; "));
}

void DisplayFailure::Add(const QString& reason)
{
    // A reason noted twice is listed once, in its first place.
    if (!reasons_.contains(reason))
        reasons_ << reason;
}

QString DisplayFailureText(const QString& reason)
{
    return QStringLiteral(
               "Не удалось подключиться к экрану: %1. Запустите программу в графическом сеансе.\n")
        .arg(reason);
}

namespace {

// Qt's messages while the display is being opened, and where they go after.
struct Holding {
    // Owns copies, because QMessageLogContext carries bare pointers that need not outlive the
    // handler call.
    struct Message {
        QtMsgType type;
        QByteArray file;
        int line;
        QByteArray function;
        QByteArray category;
        QString text;
    };

    // Guards `holding`, `held` and `failure`, as messages can come from several threads;
    // `previous` is used outside it.
    std::mutex mutex;
    bool holding = false;
    QtMessageHandler previous = nullptr;
    std::vector<Message> held;
    DisplayFailure failure;
};

Holding& TheHolding()
{
    static Holding holding;
    return holding;
}

void Say(const QString& reason)
{
    std::fputs(DisplayFailureText(reason).toLocal8Bit().constData(), stderr);
    // Hold leaves through _Exit, which need not flush C streams, so the line is flushed here.
    std::fflush(stderr);
}

// A null pointer stays null, as Qt's message format tells it from empty.
const char* Pointer(const QByteArray& text) { return text.isNull() ? nullptr : text.constData(); }

// Qt ends the program after a fatal message; while the display is being
// opened it ends here with the Russian line instead of Qt's abort.
void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Holding& holding = TheHolding();
    std::unique_lock lock(holding.mutex);
    // A message can still arrive after Release has cleared the flag but before it restores the
    // handler. The lock is given up first, so the previous handler does not run under it.
    if (!holding.holding) {
        lock.unlock();
        holding.previous(type, context, text);
        return;
    }
    holding.failure.Note(text);
    if (type == QtFatalMsg) {
        Say(holding.failure.Reason());
        std::_Exit(1);
    }
    holding.held.push_back({type, QByteArray(context.file), context.line,
                            QByteArray(context.function), QByteArray(context.category), text});
}

// Ends the holding; passes the held messages on unless `drop`.
void Release(bool drop)
{
    Holding& holding = TheHolding();
    std::vector<Holding::Message> held;
    {
        const std::lock_guard lock(holding.mutex);
        // Makes a second call do nothing, such as the destructor's after Opened().
        if (!holding.holding)
            return;
        holding.holding = false;
        held.swap(holding.held);
    }
    qInstallMessageHandler(holding.previous);
    if (drop)
        return;
    for (const Holding::Message& message : held) {
        const QMessageLogContext context(Pointer(message.file), message.line,
                                         Pointer(message.function), Pointer(message.category));
        holding.previous(message.type, context, message.text);
    }
}

} // namespace

DisplayConnection::DisplayConnection()
{
    Holding& holding = TheHolding();
    {
        const std::lock_guard lock(holding.mutex);
        // Set before Hold is installed: `previous` is known only once the installation returns,
        // and Hold does not use it while the flag is set.
        holding.holding = true;
        holding.failure = {};
    }
    holding.previous = qInstallMessageHandler(&Hold);
}

DisplayConnection::~DisplayConnection() { Release(false); }

bool DisplayConnection::Opened()
{
    if (QGuiApplication::primaryScreen()) {
        Release(false);
        return true;
    }
    Holding& holding = TheHolding();
    {
        const std::lock_guard lock(holding.mutex);
        holding.failure.NoScreen(QGuiApplication::platformName());
        Say(holding.failure.Reason());
    }
    // Called outside the block above, because Release locks the same non-recursive mutex.
    Release(true);
    return false;
}
