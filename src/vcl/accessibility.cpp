#include "vcl/accessibility.h"

#include <QAccessibleWidget>

#include "vcl/form.h"
#include "vcl/image.h"

namespace {
QAccessibleInterface* RoleOf(const QString&, QObject* object)
{
    if (auto* form = qobject_cast<TForm*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    if (auto* image = qobject_cast<TImage*>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    return nullptr;
}
} // namespace

// Qt keeps one copy of a factory however often it is installed.
void InstallAccessibleRoles() { QAccessible::installFactory(RoleOf); }
