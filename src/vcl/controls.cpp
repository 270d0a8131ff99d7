#include "controls.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include "application.h"

TButton::TButton(QWidget* parent) : QPushButton(parent)
{
    // Enter on a focused button presses it, as Space does.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            Application->Invoke(OnClick);
    });
}

void TCheckBox::setText(const QString& text)
{
    QCheckBox::setText(text);
    if (sizeHint().width() > width())
        resize(sizeHint().width(), height());
}

void TRadioGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int top = metrics.height() / 2;
    // An etched frame: a dark line with a light one inside it.
    const QRect frame = rect().adjusted(0, top, -2, -2);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    const QString caption = title();
    if (caption.isEmpty())
        return;
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const QRect textRect = metrics.boundingRect(QRect(8, 0, width() - 16, metrics.height()), flags, caption)
                               .adjusted(-2, 0, 2, 0);
    painter.fillRect(textRect, palette().color(QPalette::Window));
    style()->drawItemText(&painter, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), caption, QPalette::WindowText);
}

void TRadioButton::setRightToLeftReading(bool rightToLeft)
{
    rightToLeftReading_ = rightToLeft;
    if (rightToLeft && QApplication::layoutDirection() == Qt::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);
    else
        unsetLayoutDirection();
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new SingleLineValidator(this));
}

QValidator::State SingleLineValidator::validate(QString& input, int& position) const
{
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
        const QChar c = input[i];
        const bool control = c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                             c == QChar::ParagraphSeparator;
        if (!control)
            continue;
        input.remove(i, 1);
        if (i < position)
            --position;
    }
    return Acceptable;
}
