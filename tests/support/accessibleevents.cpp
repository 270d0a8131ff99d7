/*
 * Switches accessibility on for the life of a spy and stores the events Qt sends meanwhile. The
 * constructor registers Record as the handler, and Record finds the spy through the static
 * `current_`, so one spy may live at a time.
 */
#include "accessibleevents.h"

// Qt's own accessibility tests switch the platform's accessibility on the
// same way; no public call does it.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {
void SetAccessibilityActive(bool active)
{
    if (QPlatformAccessibility* platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility())
        platform->setActive(active);
}
} // namespace

AccessibleEventSpy::AccessibleEventSpy()
{
    current_ = this;
    QAccessible::installUpdateHandler(&Record);
    SetAccessibilityActive(true);
}

AccessibleEventSpy::~AccessibleEventSpy()
{
    SetAccessibilityActive(false);
    QAccessible::installUpdateHandler(nullptr);
    current_ = nullptr;
}

void AccessibleEventSpy::Record(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    // An event whose object has no accessible interface is dropped, as it has no role or name to
    // store.
    if (current_ == nullptr || iface == nullptr)
        return;
    current_->events.append(
        {event->type(), event->object(), iface->role(), iface->text(QAccessible::Name)});
}
