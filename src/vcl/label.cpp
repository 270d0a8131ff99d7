#include "label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

QString StripAccelChars(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        else if (caption[i] == QLatin1Char('&'))
            continue;
        shown += caption[i];
    }
    return shown;
}

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    AdjustBounds();
}

void TLabel::setText(const QString& text)
{
    QLabel::setText(text);
    AdjustBounds();
}

void TLabel::setShowAccelChar(bool show)
{
    showAccelChar_ = show;
    AdjustBounds();
}

int TLabel::TextFlags() const
{
    const int accel = showAccelChar_ ? int(Qt::TextShowMnemonic) : 0;
    return int(Qt::AlignLeft | Qt::AlignTop) | int(Qt::TextSingleLine) | accel;
}

QSize TLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QSize textSize = metrics.size(TextFlags(), text());
    return {textSize.width(), metrics.height()};
}

QSize TLabel::minimumSizeHint() const { return sizeHint(); }

// The left edge and top stay where they are.
void TLabel::AdjustBounds()
{
    resize(sizeHint());
    setAccessibleName(showAccelChar_ ? StripAccelChars(text()) : text());
    update();
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, rect(), TextFlags(), palette(), isEnabled(), text(),
                          foregroundRole());
}

void TLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
    QLabel::changeEvent(event);
}
