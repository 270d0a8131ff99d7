#pragma once
// Watching an X display for a program's first window: when it is mapped, when
// its first pixels arrive and when it is gone again.
#include <memory>

#include "launch.h"

struct _XDisplay;

class X11Watch {
public:
    // Connects to $DISPLAY; null when there is no display to connect to. The
    // display must start with a black root window (Xvfb -br) and nothing else
    // on it, so that a window's first paint shows as a pixel turning from
    // black.
    static std::unique_ptr<X11Watch> Connect();
    ~X11Watch();
    X11Watch(const X11Watch&) = delete;
    X11Watch& operator=(const X11Watch&) = delete;

    // Drops notifications left over from earlier programs.
    void Forget();
    // The next top-level window to be mapped; 0 when none is by `deadline`.
    unsigned long WaitForMap(Clock::time_point deadline);
    // Polls a pixel near the window's top-left corner until it is no longer
    // black; false at `deadline` or when the window is gone.
    bool WaitForPaint(unsigned long window, Clock::time_point deadline);
    // Waits until the window is destroyed, so that the next program's window
    // does not appear over the remains of this one.
    bool WaitForDestroy(unsigned long window, Clock::time_point deadline);

private:
    explicit X11Watch(_XDisplay* display);
    bool NextEvent(void* event, Clock::time_point deadline);

    _XDisplay* display_;
};
