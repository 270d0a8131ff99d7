#pragma once
// Records the accessibility events the program sends, as a screen reader's
// bridge gets them, with each object's role and name as they were then.
#include <QAccessible>
#include <QCoreApplication>
#include <QList>
#include <QStringList>

class AccessibleEventSpy {
public:
    struct Event {
        QAccessible::Event type;
        QObject* object;
        QAccessible::Role role;
        QString name;
    };

    // Qt hands events to the handler only while accessibility is active:
    // the spy makes it so, as a screen reader would, and ends it again.
    AccessibleEventSpy();
    ~AccessibleEventSpy();
    AccessibleEventSpy(const AccessibleEventSpy&) = delete;
    AccessibleEventSpy& operator=(const AccessibleEventSpy&) = delete;

    // What a screen reader was given to speak: the notifications shown, in
    // order, since the last call. Events still queued are delivered first.
    QStringList TakeAnnouncements()
    {
        QCoreApplication::processEvents();
        QStringList spoken;
        for (const Event& event : events) {
            if (event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification)
                spoken << event.name;
        }
        events.clear();
        return spoken;
    }

    // Whether `object` told of a change of its name since the spy started
    // or the announcements were last taken.
    bool Renamed(const QObject* object) const
    {
        for (const Event& event : events) {
            if (event.type == QAccessible::NameChanged && event.object == object)
                return true;
        }
        return false;
    }

    QList<Event> events;

private:
    static void Record(QAccessibleEvent* event);

    static inline AccessibleEventSpy* current_ = nullptr;
};
