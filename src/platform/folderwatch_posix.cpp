/*
 * Turns arrivals in a folder and stop signals into two descriptors, so that one poll waits on
 * both. The constructor opens them, Wait drains whichever is ready into a FolderEvents, and the
 * destructor closes them. Both are non-blocking, so the draining loops end when nothing is left.
 */
#include "platform/folderwatch.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/systemerrors.h"

FolderWatch::FolderWatch(const std::string& folder)
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before the descriptor is made: an unblocked signal would take its default action
    // instead of waiting to be read.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signals_ = ::signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signals_ < 0) {
        failure_ = SystemErrorText(errno);
        return;
    }
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // IN_CREATE: a link() or a new file; IN_MOVED_TO: a rename into it.
    if (watch_ >= 0 &&
        ::inotify_add_watch(watch_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        ::close(watch_);
        // Back to -1, so ok() turns false and the destructor does not close the descriptor twice.
        watch_ = -1;
    }
    if (watch_ < 0)
        failure_ = SystemErrorText(errno);
}

FolderWatch::~FolderWatch()
{
    if (watch_ >= 0)
        ::close(watch_);
    if (signals_ >= 0)
        ::close(signals_);
}

namespace {

void ReadEvents(int watch, FolderEvents& events)
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        if (got <= 0)
            return; // EAGAIN: all read
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW)
                events.overflowed = true;
            else if (event->len > 0)
                events.names.emplace_back(event->name);
            // Records vary in length, and len counts the name's padding too: a 16-byte header with
            // len 16 moves on by 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

FolderEvents FolderWatch::Wait(std::chrono::milliseconds timeout)
{
    FolderEvents events;
    pollfd waits[2] = {{watch_, POLLIN, 0}, {signals_, POLLIN, 0}};
    const int ready = ::poll(waits, 2, static_cast<int>(timeout.count()));
    if (ready <= 0)
        return events; // the time ran out, or a signal we do not take
    if (waits[1].revents & POLLIN) {
        signalfd_siginfo info{};
        // Reads every pending signal, so that the next Wait does not report the same stop again.
        while (::read(signals_, &info, sizeof info) == sizeof info)
            events.stop = true;
    }
    if (waits[0].revents & POLLIN)
        ReadEvents(watch_, events);
    return events;
}
