/*
 * Adapts Qt's widgets to a fixed layout whose captions and fonts may vary. Setting a caption
 * stores the text first and then measures it in the control's current style and font, widening the
 * control if needed. Clicks go through the application object, radio buttons pass on their tab
 * stop when hidden, and the edit box filters its input through a validator.
 */
#include "vcl/controls.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QValidator>
#include <algorithm>
#include <vector>

#include "vcl/application.h"
#include "vcl/label.h"

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    // Enter on a focused button presses it, as Space does.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] {
        // OnClick is looked up at each click, so it may be assigned after construction; an empty
        // one does nothing.
        if (OnClick)
            Application->Invoke(OnClick);
    });
}

namespace {
// Where the control's style draws its caption.
QRect CaptionRect(QAbstractButton* control)
{
    QStyleOptionButton option;
    option.initFrom(control);
    option.text = control->text();
    // Check boxes and radio buttons lose room to their indicator, so each kind asks for its own
    // contents rectangle.
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(control) != nullptr)
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(control) != nullptr)
        element = QStyle::SE_RadioButtonContents;
    return control->style()->subElementRect(element, &option, control);
}
} // namespace

void WidenToCaption(QAbstractButton* control)
{
    const int shown = control->fontMetrics().horizontalAdvance(StripAccelChars(control->text()));
    const int missing = shown - CaptionRect(control).width();
    // The control only grows: a shorter caption later leaves the width as it is.
    if (missing <= 0)
        return;
    int width = control->width() + missing;
    // At x 200 in a parent 310 wide, a control 100 wide that lacks 20 gets 110, not 120. The inner
    // max keeps a control that already reaches past the edge from shrinking.
    if (const QWidget* window = control->parentWidget())
        width = std::min(width, std::max(control->width(), window->width() - control->x()));
    control->resize(width, control->height());
}

void TButton::setText(const QString& text)
{
    // Not virtual in Qt: a call through a base class pointer skips the widening. Position and size
    // should be set before, as a later resize undoes it.
    QPushButton::setText(text);
    WidenToCaption(this);
}

void TCheckBox::setText(const QString& text)
{
    QCheckBox::setText(text);
    WidenToCaption(this);
}

void TRadioButton::setText(const QString& text)
{
    QRadioButton::setText(text);
    WidenToCaption(this);
}

bool TRadioButton::event(QEvent* event)
{
    // Qt sends this when the button itself is hidden, not when its window is, so closing a window
    // leaves the tab stop in place.
    if (event->type() == QEvent::HideToParent)
        PassTabStop();
    return QRadioButton::event(event);
}

// Qt keeps the tab stop of a group of radio buttons on the one last focused
// and skips the group while that one is hidden. The stop goes to the ticked
// shown button, else to the first shown one.
void TRadioButton::PassTabStop()
{
    if (!(focusPolicy() & Qt::TabFocus) || !autoExclusive() || parentWidget() == nullptr)
        return;
    std::vector<QRadioButton*> shown;
    for (auto* sibling : parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        // isHidden() rather than !isVisible(): buttons of a window not yet on screen count as
        // shown.
        if (sibling != this && sibling->autoExclusive() && !sibling->isHidden())
            shown.push_back(sibling);
    }
    const auto holdsStop = [](const QRadioButton* b) {
        return bool(b->focusPolicy() & Qt::TabFocus);
    };
    // With no shown button to take the stop, this one keeps it; if a shown one has it already,
    // nothing needs to move.
    if (shown.empty() || std::any_of(shown.begin(), shown.end(), holdsStop))
        return;
    const auto ticked = std::find_if(shown.begin(), shown.end(),
                                     [](const QRadioButton* b) { return b->isChecked(); });
    QRadioButton* next = ticked != shown.end() ? *ticked : shown.front();
    // Only the Tab bit moves; focus by click or wheel stays as it was on both buttons.
    next->setFocusPolicy(Qt::FocusPolicy(next->focusPolicy() | Qt::TabFocus));
    setFocusPolicy(Qt::FocusPolicy(focusPolicy() & ~Qt::TabFocus));
}

void TRadioGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    // Half the caption's height, so that the top line runs through the middle of the text.
    const int top = metrics.height() / 2;
    // An etched frame: a dark line with a light one inside it.
    const QRect frame = rect().adjusted(0, top, -2, -2);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    painter.setPen(palette().color(QPalette::Light));
    // drawRect paints one pixel beyond a QRect's right and bottom. At width 100 the dark sides
    // fall on columns 0 and 98, the light ones on 1 and 99, the last column; hence the 2 taken off
    // the frame.
    painter.drawRect(frame.translated(1, 1));
    const QString caption = title();
    if (caption.isEmpty())
        return;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const QRect textRect =
        metrics.boundingRect(QRect(8, 0, width() - 16, metrics.height()), flags, caption)
            .adjusted(-2, 0, 2, 0);
    // Blots out the frame behind the caption, so it must come after the lines and before the text.
    painter.fillRect(textRect, palette().color(QPalette::Window));
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), caption, QPalette::WindowText);
}

void TRadioButton::setRightToLeftReading(bool rightToLeft)
{
    // Kept even where it has no effect, so the property reads back as written.
    rightToLeftReading_ = rightToLeft;
    if (rightToLeft && QApplication::layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    else
        unsetLayoutDirection();
}

namespace {
// Drops line breaks and other control characters as they are typed or pasted.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Edits the text in place and accepts the result, so a paste with line breaks loses only
    // those; returning Invalid would refuse the whole paste.
    State validate(QString& input, int& position) const override
    {
        // Backwards, so a removal does not shift characters still to be checked. With a, newline,
        // b, newline, c and the cursor at 5, the cursor goes to 4, then 3, the end of "abc".
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            const QChar c = input[i];
            // Unicode puts the line and paragraph separators in categories of their own, outside
            // Other_Control.
            const bool control = c.category() == QChar::Other_Control ||
                                 c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
            if (!control)
                continue;
            input.remove(i, 1);
            if (i < position)
                --position;
        }
        return Acceptable;
    }
};
} // namespace

// The edit box is the validator's parent and deletes it; setValidator alone takes no ownership.
TEdit::TEdit(QWidget* parent) : QLineEdit(parent) { setValidator(new SingleLineValidator(this)); }
