/*
 * Gives Qt's accessibility layer its own interfaces for forms, images, radio buttons, button
 * groups and spoken notices. RoleOf, once installed, picks the interface class when Qt first needs
 * one for an object. Groups and notices are plain QObjects owned by a window, not widgets, so the
 * tree is joined by hand: the form lists them as children, and the parent() of each part has to
 * lead back the same way. Announce speaks by changing the text of the window's single Notice and
 * raising events on it.
 */
#include "vcl/accessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QWindow>
#include <algorithm>

#include "vcl/controls.h"
#include "vcl/form.h"
#include "vcl/image.h"
#include "vcl/label.h"

namespace {

// What Announce last said for its window; a screen reader reads it as the
// notification appears.
class Notice : public QObject {
    Q_OBJECT
public:
    // The window is also the QObject parent, so the notice is deleted with it and Announce can
    // find it again among the direct children.
    explicit Notice(QWidget* owner) : QObject(owner), window(owner) {}
    QWidget* const window;
    QString text;
};

QAccessibleInterface* InterfaceOf(QObject* object)
{
    // Qt caches one interface per object, so repeated calls give the same pointer; the searches by
    // pointer in FormAccessible rely on this.
    return QAccessible::queryAccessibleInterface(object);
}

// A screen reader caches names; a name change makes it ask again.
void TellNameChanged(QObject* object)
{
    QAccessibleEvent event(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// The window's children as a screen reader walks them: a group's buttons
// only inside their group, which stands where its first button stood, and
// the window's notice last.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

    // This, child() and indexOfChild() each rebuild the same list, so their indexes agree and a
    // group or notice created later is picked up without any refresh.
    int childCount() const override { return int(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QAccessibleInterface*> children = Children();
        return index >= 0 && index < int(children.size()) ? children[size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessibleInterface*> children = Children();
        const auto it = std::find(children.begin(), children.end(), child);
        return it == children.end() ? -1 : int(it - children.begin());
    }

private:
    std::vector<QAccessibleInterface*> Children() const
    {
        std::vector<QAccessibleInterface*> children;
        // The qualified calls reach Qt's own list of child widgets; unqualified ones would come
        // back to Children() and recurse without end.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child == nullptr)
                continue;
            // With buttons A and B in group G and a label L, the widgets A, L, B become G, L, G,
            // and the search below drops the second G, leaving G, L.
            if (auto* group = TAccessibleGroup::Of(qobject_cast<QWidget*>(child->object())))
                child = InterfaceOf(group);
            if (std::find(children.begin(), children.end(), child) == children.end())
                children.push_back(child);
        }
        // Qt's list holds only widgets, so the notice has to be added by hand.
        if (auto* notice = widget()->findChild<Notice*>(QString(), Qt::FindDirectChildrenOnly))
            children.push_back(InterfaceOf(notice));
        return children;
    }
};

// Qt's own radio button, but inside its group when it has one.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(TRadioButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {}

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the button wins; the caption is used only without one, since
        // the base class knows nothing of captions.
        if (t == QAccessible::Name && Button()->accessibleName().isEmpty())
            return StripAccelChars(Button()->text());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        return state;
    }
    QAccessibleInterface* parent() const override
    {
        // Mirrors FormAccessible, which lists the group in place of its buttons; with the form as
        // parent here, walking up and walking down would give different trees.
        if (TAccessibleGroup* group = TAccessibleGroup::Of(Button()))
            return InterfaceOf(group);
        return QAccessibleWidget::parent();
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Placed ahead of the base actions such as setting the focus, and not offered while the
        // button is disabled.
        if (Button()->isEnabled())
            names.prepend(toggleAction());
        return names;
    }
    void doAction(const QString& action) override
    {
        // Press is accepted as well as toggle. Both go through the button's own click() rather
        // than setting the checked state directly.
        if (action == toggleAction() || action == pressAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TRadioButton* Button() const { return static_cast<TRadioButton*>(widget()); }
};

// An accessible object of a window that has no widget of its own.
class WindowPartAccessible : public QAccessibleObject {
public:
    WindowPartAccessible(QObject* object, QWidget* window)
        : QAccessibleObject(object), window_(window)
    {}
    // Null until the native window has been created.
    QWindow* window() const override { return window_->windowHandle(); }
    QAccessibleInterface* parent() const override { return InterfaceOf(window_); }

private:
    QWidget* window_;
};

class GroupAccessible : public WindowPartAccessible {
public:
    explicit GroupAccessible(TAccessibleGroup* group)
        : WindowPartAccessible(group, group->Window()), group_(group)
    {}

    QAccessible::Role role() const override { return QAccessible::Grouping; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? group_->Name() : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // One visible button is enough to make the group visible; a group without members counts
        // as invisible.
        state.invisible = !std::any_of(group_->Members().begin(), group_->Members().end(),
                                       [](const QWidget* button) { return button->isVisible(); });
        return state;
    }
    // Where its shown buttons are, on the screen.
    QRect rect() const override
    {
        // Starts as a null rectangle, which a union ignores. Buttons of 100x20 at (10,10) and
        // 80x20 at (10,40) give 100x50 at (10,10); with no button shown the result stays null.
        QRect area;
        for (const QWidget* button : group_->Members()) {
            if (button->isVisible())
                area |= QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
        return area;
    }
    int childCount() const override { return int(group_->Members().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const auto& members = group_->Members();
        // Hidden buttons keep their index too, so childCount() and indexOfChild() stay in step
        // with this.
        return index >= 0 && index < int(members.size()) ? InterfaceOf(members[size_t(index)])
                                                         : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto& members = group_->Members();
        // Members are widgets, not interfaces, so the match is on the object behind `child`, which
        // must not be null.
        const auto it = std::find(members.begin(), members.end(), child->object());
        return it == members.end() ? -1 : int(it - members.begin());
    }

private:
    TAccessibleGroup* group_;
};

// Never shown: only its appearing counts, so nothing reads it in the window.
class NoticeAccessible : public WindowPartAccessible {
public:
    explicit NoticeAccessible(Notice* notice)
        : WindowPartAccessible(notice, notice->window), notice_(notice)
    {}

    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? notice_->text : QString();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

private:
    Notice* notice_;
};

// The class name is ignored: the casts decide, so derived classes match too. Qt takes ownership of
// the interface returned, and null leaves the object to its other factories.
QAccessibleInterface* RoleOf(const QString&, QObject* object)
{
    if (auto* form = qobject_cast<TForm*>(object))
        return new FormAccessible(form);
    if (auto* image = qobject_cast<TImage*>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    if (auto* button = qobject_cast<TRadioButton*>(object))
        return new RadioButtonAccessible(button);
    if (auto* group = qobject_cast<TAccessibleGroup*>(object))
        return new GroupAccessible(group);
    if (auto* notice = qobject_cast<Notice*>(object))
        return new NoticeAccessible(notice);
    return nullptr;
}
} // namespace

// Qt keeps one copy of a factory however often it is installed.
void InstallAccessibleRoles() { QAccessible::installFactory(RoleOf); }

// The window owns the group, but the group does not own its buttons: each must stay alive as long
// as the group can be queried.
TAccessibleGroup::TAccessibleGroup(QWidget* window, std::vector<TRadioButton*> members)
    : QObject(window), window_(window), members_(std::move(members))
{}

void TAccessibleGroup::SetName(const QString& name)
{
    name_ = name;
    // Sent after the name is stored, because a screen reader may ask for it while the event is
    // handled.
    TellNameChanged(this);
}

TAccessibleGroup* TAccessibleGroup::Of(const QWidget* button)
{
    if (button == nullptr || button->parentWidget() == nullptr)
        return nullptr;
    // Only groups owned by the button's direct parent are searched, so a button nested in a
    // further container counts as ungrouped.
    const auto groups =
        button->parentWidget()->findChildren<TAccessibleGroup*>(Qt::FindDirectChildrenOnly);
    for (TAccessibleGroup* group : groups) {
        const auto& members = group->Members();
        if (std::find(members.begin(), members.end(), button) != members.end())
            return group;
    }
    return nullptr;
}

void Announce(QWidget* window, const QString& text)
{
    // Any widget may be passed; the notice belongs to its top-level window. If that is not a
    // TForm, as with TestStartWindow, the notice is not listed among the window's children and is
    // reached through the events alone.
    QWidget* top = window->window();
    auto* notice = top->findChild<Notice*>(QString(), Qt::FindDirectChildrenOnly);
    if (notice == nullptr)
        notice = new Notice(top);
    notice->text = text;
    // The text is already set, and the name change goes out before the show event, so a reader
    // that cached the previous message asks again. Repeating the same text still raises both
    // events.
    TellNameChanged(notice);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

#include "accessibility.moc"
