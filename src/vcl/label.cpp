#include "vcl/label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <algorithm>

#include "vcl/accessibility.h"
#include "vcl/image.h"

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
    FitFontToRoom();
    resize(sizeHint());
    const QString shown = showAccelChar_ ? StripAccelChars(text()) : text();
    setAccessibleName(accessibleNameFormat_.isEmpty() ? shown : accessibleNameFormat_.arg(shown));
    update();
}

void TLabel::setAccessibleNameFormat(const QString& format)
{
    accessibleNameFormat_ = format;
    AdjustBounds();
}

void TLabel::setVisible(bool visible)
{
    QLabel::setVisible(visible);
    if (visible && announceOnShow_)
        ScheduleAnnouncement();
}

// Once the handler that showed the label has set its text.
void TLabel::ScheduleAnnouncement()
{
    if (announcementDue_)
        return;
    announcementDue_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            announcementDue_ = false;
            if (isVisible())
                Announce(this, accessibleName());
        },
        Qt::QueuedConnection);
}

// From the left edge to the window's right edge, or to the first button, box
// or frame that lies to the right in the label's rows (those lie above labels).
int TLabel::Room() const
{
    const QWidget* window = parentWidget();
    if (window == nullptr)
        return QWIDGETSIZE_MAX;
    int right = window->width();
    const QRect rows(0, y(), right, height());
    for (const QWidget* sibling : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool above = qobject_cast<const TLabel*>(sibling) == nullptr &&
                           qobject_cast<const TImage*>(sibling) == nullptr;
        if (above && sibling->x() > x() && sibling->geometry().intersects(rows))
            right = std::min(right, sibling->x());
    }
    return right - x();
}

namespace {

// The windows were laid out in Arial; its metric twins take the same room,
// so only another face (DejaVu Sans, wider) can run past it.
bool HasLayoutMetrics(const QFont& font)
{
    static const QStringList arialMetric{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                         QStringLiteral("Arimo")};
    return arialMetric.contains(font.family(), Qt::CaseInsensitive);
}

} // namespace

// Measuring loads a font engine per stretch, so the stretch is worked out
// from the unstretched width and only checked, not searched for.
void TLabel::FitFontToRoom()
{
    QFont candidate = font();
    const auto widthAt = [&](int stretch) {
        candidate.setStretch(stretch);
        return QFontMetrics(candidate).size(TextFlags(), text()).width();
    };
    int stretch = QFont::AnyStretch;
    if (!HasLayoutMetrics(candidate) && !text().isEmpty()) {
        const int room = Room();
        const int width = widthAt(QFont::AnyStretch);
        if (width > room) {
            stretch = std::max(int(QFont::UltraCondensed),
                               QFont::Unstretched * std::max(room, 0) / width);
            while (stretch > QFont::UltraCondensed && widthAt(stretch) > room)
                --stretch;
        }
    }
    if (font().stretch() == stretch)
        return;
    candidate.setStretch(stretch);
    setFont(candidate); // comes back here through the font change, then stays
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
