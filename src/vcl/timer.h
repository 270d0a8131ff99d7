#pragma once
// A timer whose handler runs through the application object.
#include <QObject>
#include <QTimer>
#include <functional>

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    std::function<void()> OnTimer;

    int Interval() const { return timer_.interval(); }
    void SetInterval(int milliseconds);
    bool Enabled() const { return timer_.isActive(); }
    // Milliseconds to the next tick; -1 when stopped.
    int RemainingTime() const { return timer_.remainingTime(); }
    // Enabling a running timer keeps its period; enabling a stopped one
    // starts a fresh period. Throws EOutOfResources when no timer can be had.
    void SetEnabled(bool enabled);

private:
    QTimer timer_;
};
