#include "vcl/form.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QColor>
#include <QFontDatabase>
#include <QPalette>
#include <QVariant>
#include <QWindowStateChangeEvent>

#include "vcl/application.h"
#include "vcl/image.h"
#include "vcl/label.h"

namespace {
// Every role set, so nothing of the desktop's palette shows through. The
// window is the button face, as labels fill with it too.
QPalette LightPalette()
{
    QPalette palette(QColor(240, 240, 240));
    const std::pair<QPalette::ColorRole, QColor> others[] = {
        {QPalette::Highlight, QColor(0, 120, 215)},
        {QPalette::HighlightedText, Qt::white},
        {QPalette::Link, QColor(0, 0, 255)},
        {QPalette::LinkVisited, QColor(128, 0, 128)},
        {QPalette::AlternateBase, QColor(245, 245, 245)},
        {QPalette::ToolTipBase, QColor(255, 255, 225)},
        {QPalette::ToolTipText, Qt::black},
        {QPalette::PlaceholderText, QColor(109, 109, 109)},
    };
    for (const auto& [role, color] : others)
        palette.setColor(role, color);
    return palette;
}
} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Every control sits on a form, and the controls report through the
    // application object without checking for it: it must come first.
    Q_ASSERT_X(Application != nullptr, "TForm", "the application object comes before any window");
    setAttribute(Qt::WA_QuitOnClose, false);
    // The windows read left to right wherever they run; single controls may
    // ask for right-to-left reading.
    setLayoutDirection(Qt::LeftToRight);
    // The layout's colours were chosen for a light button face: a dark
    // desktop theme must not put them on a dark one.
    setPalette(LightPalette());
    setAutoFillBackground(true);
}

bool TForm::IsMainForm() const { return Application->MainForm() == this; }

void TForm::Show()
{
    if (isHidden() && OnShow)
        OnShow();
    show();
    raise();
    activateWindow();
}

void TForm::Close()
{
    if (IsMainForm()) {
        Application->Terminate();
        return;
    }
    const bool wasActive = isActiveWindow();
    hide();
    if (!wasActive)
        return;
    if (TForm* next = Application->TopmostVisibleFormExcept(this)) {
        next->raise();
        next->activateWindow();
    }
}

void TForm::closeEvent(QCloseEvent* event)
{
    // The close box acts as a close request, which is never refused; hiding is
    // done by Close() itself.
    event->ignore();
    Application->Invoke([this] { Close(); });
}

void TForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Application->NoteActivated(this);
    if (event->type() == QEvent::WindowStateChange && IsMainForm())
        FollowMainFormState();
    if (event->type() == QEvent::FontChange)
        UseInstalledFamily(this);
    QWidget::changeEvent(event);
}

// Minimising the main window minimises the program as a whole.
void TForm::FollowMainFormState()
{
    if (isMinimized()) {
        minimisedWithMain_.clear();
        for (TForm* form : Application->Forms()) {
            if (form != this && form->isVisible() && !form->isMinimized()) {
                minimisedWithMain_.push_back(form);
                form->showMinimized();
            }
        }
        return;
    }
    for (TForm* form : minimisedWithMain_)
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    minimisedWithMain_.clear();
}

void TForm::ApplyLayout()
{
    const QVariant outer = property("outerGeometry");
    if (outer.isValid()) {
        const QRect r = outer.toRect();
        move(r.topLeft());
        resize(r.width() - kFrameWidth, r.height() - kFrameHeight);
    }
    RaiseWindowedControls();
    for (QObject* child : children())
        child->removeEventFilter(this);
    // Now that every control is in place, each label knows its room.
    for (TLabel* label : findChildren<TLabel*>(Qt::FindDirectChildrenOnly))
        label->AdjustBounds();
}

bool TForm::event(QEvent* event)
{
    if (event->type() == QEvent::ChildAdded)
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
    else if (event->type() == QEvent::DynamicPropertyChange)
        ApplyFontProperties(this);
    return QWidget::event(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::DynamicPropertyChange)
        ApplyFontProperties(widget);
    // The control sees only the font it will use.
    if (event->type() == QEvent::FontChange && UseInstalledFamily(widget))
        return true;
    return QWidget::eventFilter(watched, event);
}

// A family the system lacks ("MS Sans Serif", "Arial") makes Qt ask fontconfig
// for fallbacks each time a font of it is first used, which is slow; asking
// for its first installed substitute gives the same face directly.
bool TForm::UseInstalledFamily(QWidget* widget)
{
    static const QStringList installed = QFontDatabase::families();
    const auto isInstalled = [](const QString& family) {
        return installed.contains(family, Qt::CaseInsensitive);
    };
    QFont font = widget->font();
    if (isInstalled(font.family()))
        return false;
    for (const QString& substitute : QFont::substitutes(font.family())) {
        if (isInstalled(substitute)) {
            font.setFamilies({substitute});
            widget->setFont(font);
            return true;
        }
    }
    return false;
}

void TForm::ApplyFontProperties(QWidget* widget)
{
    const QVariant pixelSize = widget->property("fontPixelSize");
    if (pixelSize.isValid()) {
        QFont font = widget->font();
        font.setPixelSize(pixelSize.toInt());
        widget->setFont(font);
    }
    const QVariant color = widget->property("fontColor");
    if (color.isValid()) {
        QPalette pal = widget->palette();
        pal.setColor(QPalette::WindowText, color.value<QColor>());
        pal.setColor(QPalette::ButtonText, color.value<QColor>());
        widget->setPalette(pal);
    }
}

// Labels and images are drawn on the window itself, below every control that
// is a window of its own (buttons, boxes, frames); among those, creation
// order holds.
void TForm::RaiseWindowedControls()
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<TLabel*>(child) == nullptr && qobject_cast<TImage*>(child) == nullptr)
            child->raise();
    }
}
