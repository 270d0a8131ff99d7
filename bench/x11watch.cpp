/*
 * Follows top-level windows through the root window's notifications and reads their pixels back
 * from the server. WaitForMap and WaitForDestroy take events from one queue through NextEvent and
 * drop those that do not match, so the order of calls matters: a destroy notice read while waiting
 * for a map is lost to a later WaitForDestroy. WaitForPaint takes no events off the queue.
 */
#include "x11watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <thread>

namespace {
// A window that vanished while being read gives BadWindow or BadMatch; the
// default handler would end the launcher, so errors only fail that read.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

constexpr int kProbeX = 2;
constexpr int kProbeY = 2;
constexpr auto kPaintPollInterval = std::chrono::microseconds(250);
} // namespace

std::unique_ptr<X11Watch> X11Watch::Connect()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    XSetErrorHandler(IgnoreXError);
    // Top-level windows are children of the root, so their map and destroy
    // notifications reach a client that watches the root's substructure.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    return std::unique_ptr<X11Watch>(new X11Watch(display));
}

X11Watch::X11Watch(Display* display) : display_(display) {}

X11Watch::~X11Watch() { XCloseDisplay(display_); }

// The round trip brings in what the server has already sent before the queue is discarded.
void X11Watch::Forget() { XSync(display_, True); }

bool X11Watch::NextEvent(void* event, Clock::time_point deadline)
{
    while (XPending(display_) == 0) {
        // Rounded up, since 0.3 ms left would otherwise become a zero timeout and make the loop
        // spin. The loop checks the queue again after poll, because a wake-up need not mean a
        // whole event.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
    XNextEvent(display_, static_cast<XEvent*>(event));
    return true;
}

unsigned long X11Watch::WaitForMap(Clock::time_point deadline)
{
    XEvent event;
    while (NextEvent(&event, deadline)) {
        if (event.type == MapNotify)
            return event.xmap.window;
    }
    return 0;
}

bool X11Watch::WaitForPaint(unsigned long window, Clock::time_point deadline)
{
    const unsigned long black = BlackPixel(display_, DefaultScreen(display_));
    while (Clock::now() < deadline) {
        XImage* probe = XGetImage(display_, window, kProbeX, kProbeY, 1, 1, AllPlanes, ZPixmap);
        // A failed read ends the wait at once instead of at the deadline, so the caller can look
        // for another window.
        if (probe == nullptr)
            return false;
        const unsigned long pixel = XGetPixel(probe, 0, 0);
        XDestroyImage(probe);
        if (pixel != black)
            return true;
        std::this_thread::sleep_for(kPaintPollInterval);
    }
    return false;
}

bool X11Watch::WaitForDestroy(unsigned long window, Clock::time_point deadline)
{
    XEvent event;
    while (NextEvent(&event, deadline)) {
        if (event.type == DestroyNotify && event.xdestroywindow.window == window)
            return true;
    }
    return false;
}
