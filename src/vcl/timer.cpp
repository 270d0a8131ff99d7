/*
 * Passes each timeout of a coarse QTimer to the application object, skipping ticks while OnTimer
 * is empty.
 */
#include "vcl/timer.h"

#include "vcl/application.h"
#include "base/errors.h"

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (OnTimer)
            Application->Invoke(OnTimer);
    });
}

void TTimer::SetInterval(int milliseconds) { timer_.setInterval(milliseconds); }

void TTimer::SetEnabled(bool enabled)
{
    if (!enabled) {
        timer_.stop();
        return;
    }
    if (timer_.isActive())
        return;
    timer_.start();
    // start() returns nothing, so a timer still inactive here is the sign of failure.
    if (!timer_.isActive())
        throw EOutOfResources("Недостаточно системных таймеров");
}
