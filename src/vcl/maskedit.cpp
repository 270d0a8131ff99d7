#include "vcl/maskedit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QStringView>
#include <stdexcept>

#include "vcl/application.h"

namespace {
std::u32string ToU32(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return {ucs4.begin(), ucs4.end()};
}

QString FromU32(const std::u32string& text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

char32_t SeparatorOf(const FormatSettings& settings) { return settings.dateSeparator.unicode(); }
} // namespace

TMaskEdit::TMaskEdit(QWidget* parent)
    : QLineEdit(parent), rules_(SeparatorOf(Application->Settings()))
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    connect(Application, &TApplication::FormatSettingsChanged, this, [this] {
        rules_.setSeparator(SeparatorOf(Application->Settings()));
        DescribeFormat();
        ShowRules();
    });
    DescribeFormat();
    ShowRules();
}

void TMaskEdit::DescribeFormat()
{
    const FormatSettings& settings = Application->Settings();
    const DateOrder order = DateOrderFromFormat(settings.shortDateFormat.toStdString());
    setAccessibleDescription(
        QString::fromStdString(DateMaskFormatHint(order, SeparatorOf(settings))));
}

void TMaskEdit::setEditMask(const QString& mask)
{
    if (mask != DateMask())
        throw std::invalid_argument("TMaskEdit supports only the date mask");
}

QString TMaskEdit::Text() const { return FromU32(rules_.text()); }

void TMaskEdit::setText(const QString& text)
{
    rules_.setText(ToU32(text));
    ShowRules();
}

void TMaskEdit::ShowRules()
{
    QLineEdit::setText(FromU32(rules_.editText()));
    const int start = rules_.selectionStart();
    const int length = rules_.selectionLength();
    if (length > 0 && rules_.cursor() == start)
        setSelection(start + length, -length);
    else if (length > 0)
        setSelection(start, length);
    else
        setCursorPosition(rules_.cursor());
}

void TMaskEdit::TakeCursorFromWidget()
{
    const int cursor = cursorPosition();
    int anchor = cursor;
    if (hasSelectedText())
        anchor = (selectionStart() == cursor) ? selectionEnd() : selectionStart();
    rules_.setCursor(cursor, anchor);
}

void TMaskEdit::Refuse() { QApplication::beep(); }

void TMaskEdit::keyPressEvent(QKeyEvent* event)
{
    TakeCursorFromWidget();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CheckLeave();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Without a change Escape belongs to the window.
        if (rules_.escape())
            ShowRules();
        else
            event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (HandleMoveKey(event) || HandleEditKey(event)) {
        ShowRules();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && !typed.front().isNull() && typed.front().isPrint();
    if (!printable || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->ignore();
        return;
    }
    for (char32_t c : ToU32(typed)) {
        if (!rules_.typeChar(c)) {
            Refuse();
            break;
        }
    }
    ShowRules();
}

bool TMaskEdit::HandleMoveKey(QKeyEvent* event)
{
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    using Key = DateMaskRules::Key;
    switch (event->key()) {
    case Qt::Key_Left: rules_.press(Key::Left, extend); return true;
    case Qt::Key_Right: rules_.press(Key::Right, extend); return true;
    case Qt::Key_Home: rules_.press(Key::Home, extend); return true;
    case Qt::Key_End: rules_.press(Key::End, extend); return true;
    default: break;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        rules_.press(Key::SelectAll);
        return true;
    }
    return false;
}

bool TMaskEdit::HandleEditKey(QKeyEvent* event)
{
    using Key = DateMaskRules::Key;
    bool accepted = true;
    if (event->key() == Qt::Key_Backspace) {
        accepted = rules_.press(Key::Backspace);
    } else if (event->key() == Qt::Key_Delete) {
        accepted = rules_.press(Key::Delete);
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::Cut)) {
        copy();
        accepted = rules_.press(Key::Delete);
    } else {
        return false;
    }
    if (!accepted)
        Refuse();
    return true;
}

void TMaskEdit::Paste()
{
    if (!rules_.typeText(ToU32(QApplication::clipboard()->text())))
        Refuse();
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* event)
{
    TakeCursorFromWidget();
    if (!event->commitString().isEmpty() && !rules_.typeText(ToU32(event->commitString())))
        Refuse();
    ShowRules();
    event->accept();
}

void TMaskEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (EntersFromAnotherControl(event->reason()))
        rules_.focusEntered();
    refusingLeave_ = false;
    TakeCursorFromWidget();
    // While the box has the focus, a press elsewhere in the window must not
    // act when the box refuses to let the focus go.
    qApp->installEventFilter(this);
}

// Coming back to the window (after another window or a message box) and
// taking the focus back after a refused leave are no entry into the box: the
// change and the text for Escape stay.
bool TMaskEdit::EntersFromAnotherControl(Qt::FocusReason reason) const
{
    if (IsWindowSwitch(reason))
        return false;
    return reason != Qt::OtherFocusReason || !refusingLeave_;
}

bool TMaskEdit::IsWindowSwitch(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

void TMaskEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Switching windows checks nothing; the box stays its window's focus
    // widget, so the filter keeps watching that window's presses.
    if (IsWindowSwitch(event->reason()))
        return;
    if (rules_.checkOnLeave()) {
        qApp->removeEventFilter(this);
        return;
    }
    // A click has moved the focus before the press reaches its control: take
    // the focus back and swallow that press (see eventFilter).
    refusingLeave_ = true;
    QMetaObject::invokeMethod(
        this, [this] { CheckLeave(); }, Qt::QueuedConnection);
}

// The mouse places the cursor and selection the line edit's own way; the
// rules take them over.
bool TMaskEdit::event(QEvent* event)
{
    const bool handled = QLineEdit::event(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: TakeCursorFromWidget(); break;
    default: break;
    }
    return handled;
}

bool TMaskEdit::focusNextPrevChild(bool next)
{
    if (!CheckLeave())
        return true;
    return QLineEdit::focusNextPrevChild(next);
}

bool TMaskEdit::CheckLeave()
{
    if (rules_.checkOnLeave())
        return true;
    Refuse();
    // In an active window focusInEvent sees the refusal; in an inactive one
    // this only makes the box its window's focus widget again.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    refusingLeave_ = false;
    Application->ShowException(
        QStringLiteral("Недопустимое значение даты: год должен состоять из двух цифр. "
                       "Исправьте дату или нажмите Esc, чтобы отменить изменения."));
    // The report box took the activation; without a window manager nobody
    // hands it back, and the keys the report asks for (Escape, digits)
    // would reach no window.
    window()->activateWindow();
    return false;
}

// A press on another control of this window that would take the focus.
bool TMaskEdit::IsFocusTaker(QObject* target) const
{
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr || widget == this || widget->window() != window())
        return false;
    QWidget* taker = widget->focusProxy() ? widget->focusProxy() : widget;
    return taker->isEnabled() && (taker->focusPolicy() & Qt::ClickFocus);
}

bool TMaskEdit::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress ||
                       event->type() == QEvent::MouseButtonDblClick ||
                       event->type() == QEvent::MouseButtonRelease;
    if (!press || !IsFocusTaker(watched))
        return QLineEdit::eventFilter(watched, event);
    if (refusingLeave_)
        return true;
    // A press in the window while it is not active (no window manager has
    // handed the activation back after a message box) moves the window's
    // focus widget without any focus-out event: the leave is checked here.
    if (event->type() == QEvent::MouseButtonPress && !hasFocus())
        return !LeaveWithoutFocusEvent();
    return QLineEdit::eventFilter(watched, event);
}

bool TMaskEdit::LeaveWithoutFocusEvent()
{
    if (rules_.checkOnLeave()) {
        qApp->removeEventFilter(this);
        return true;
    }
    refusingLeave_ = true;
    QMetaObject::invokeMethod(
        this, [this] { CheckLeave(); }, Qt::QueuedConnection);
    return false;
}
