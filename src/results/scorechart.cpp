/*
 * Draws the histogram of scores with a count axis, bars and labels, and holds the widget that
 * shows it. PaintScoreChart derives the axis from the highest count, then a layout from the area
 * and the font's line height, and both drawing steps place their parts by these two. The widget
 * only keeps the bins, describes them for screen readers and calls the same function when it
 * repaints.
 */
#include "results/scorechart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Распределение результатов");
const QString kCountTitle = QStringLiteral("Записей");
const QString kBinTitle = QStringLiteral("Результат, %");

// 1, 2 or 5 times a power of ten, so that about five ticks reach `highest`.
int TickStep(int highest)
{
    // A fifth of `highest`, rounded up: 23 gives 5, so the step is 5; 60 gives 12, so the step is
    // 20.
    const int rough = (highest + 4) / 5;
    int power = 1;
    while (power * 10 <= rough)
        power *= 10;
    for (int factor : {1, 2, 5}) {
        if (factor * power >= rough)
            return factor * power;
    }
    // Reached when even 5 times the power is too small: 33 gives 7, so the step is 10. The loop
    // above ended with ten times the power over `rough`, so this is enough.
    return 10 * power;
}

// The count axis: whole-number ticks `step` apart from 0 to `top`.
struct CountAxis {
    int step = 1;
    int top = 1;
};

CountAxis CountAxisFor(const Histogram& bins)
{
    // At least 1 even when all bins are empty, because the drawing divides by the axis's top.
    const int highest = std::max(*std::max_element(bins.begin(), bins.end()), 1);
    const int step = TickStep(highest);
    // The top is the highest count rounded up to a whole step, 23 with step 5 giving 25, so no bar
    // rises above the plot.
    return {step, (highest + step - 1) / step * step};
}

// Where the parts go, in units of the font's line: the title on top, a line
// for the tallest bar's count, the bars, the bin labels and their title
// below, the tick labels and the rotated count title on the left.
struct ChartLayout {
    QRectF title, countTitle, ticks, plot, bins, binTitle;
};

ChartLayout LayOut(const QRectF& area, const QFontMetricsF& metrics, const CountAxis& axis)
{
    const qreal line = metrics.height();
    const qreal gap = line / 2;
    // The top is the largest number on the axis and has the most digits, so its width serves for
    // the other ticks.
    const qreal tickWidth = metrics.horizontalAdvance(QString::number(axis.top));
    const QRectF inner = area.adjusted(gap, gap, -gap, -gap);
    ChartLayout layout;
    layout.title = QRectF(inner.left(), inner.top(), inner.width(), line);
    const qreal plotLeft = inner.left() + line + gap + tickWidth + gap;
    const qreal plotTop = layout.title.bottom() + gap + line;
    // Room for the bin labels, a gap and their title: with a line of 16 that is 40 below the plot.
    const qreal plotBottom = inner.bottom() - 2 * line - gap;
    layout.plot = QRectF(QPointF(plotLeft, plotTop), QPointF(inner.right(), plotBottom));
    layout.countTitle = QRectF(inner.left(), plotTop, line, layout.plot.height());
    layout.ticks = QRectF(plotLeft - gap - tickWidth, plotTop, tickWidth, layout.plot.height());
    layout.bins = QRectF(plotLeft, plotBottom, layout.plot.width(), line);
    layout.binTitle = QRectF(plotLeft, inner.bottom() - line, layout.plot.width(), line);
    return layout;
}

qreal CountY(const QRectF& plot, const CountAxis& axis, int count)
{
    // Painter coordinates grow downwards, so 0 lies on the plot's bottom and the axis's top on its
    // upper edge. In a plot 200 high with top 25, a count of 10 lies 80 above the bottom.
    return plot.bottom() - plot.height() * count / axis.top;
}

void DrawCountAxis(QPainter& painter, const ChartLayout& layout, const CountAxis& axis,
                   const QPalette& palette, qreal lineWidth)
{
    // Half the distance between two ticks: 20 for a height of 200, top 25 and step 5. Each number
    // gets a box reaching this far above and below its line, so neighbouring boxes meet without
    // overlapping.
    const qreal half = layout.ticks.height() / axis.top * axis.step / 2;
    for (int count = 0; count <= axis.top; count += axis.step) {
        const qreal y = CountY(layout.plot, axis, count);
        painter.setPen(QPen(palette.color(count == 0 ? QPalette::Text : QPalette::Mid), lineWidth));
        painter.drawLine(QPointF(layout.plot.left(), y), QPointF(layout.plot.right(), y));
        // The grid line may have left the pen in the mid colour; the rotated title after the loop
        // relies on this text colour too.
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(QRectF(layout.ticks.left(), y - half, layout.ticks.width(), 2 * half),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(count));
    }
    // Read from the bottom up, as charts label their upright axis.
    painter.save();
    painter.translate(layout.countTitle.center());
    painter.rotate(-90);
    // The origin is now the title's centre and the axes are turned, so the rectangle is centred on
    // 0 with width and height swapped.
    const QRectF turned(-layout.countTitle.height() / 2, -layout.countTitle.width() / 2,
                        layout.countTitle.height(), layout.countTitle.width());
    painter.drawText(turned, Qt::AlignCenter, kCountTitle);
    painter.restore();
}

void DrawBars(QPainter& painter, const ChartLayout& layout, const Histogram& bins,
              const CountAxis& axis, const QPalette& palette, qreal line)
{
    const qreal slot = layout.plot.width() / kBins;
    for (int bin = 0; bin < kBins; ++bin) {
        const qreal left = layout.plot.left() + bin * slot;
        painter.setPen(palette.color(QPalette::Text));
        painter.drawText(QRectF(left, layout.bins.top(), slot, layout.bins.height()),
                         Qt::AlignCenter, BinLabel(bin));
        // An empty bin keeps its label but gets neither a bar nor a 0.
        if (bins[bin] == 0)
            continue;
        const qreal top = CountY(layout.plot, axis, bins[bin]);
        const QRectF bar(QPointF(left + slot * 0.15, top),
                         QPointF(left + slot * 0.85, layout.plot.bottom()));
        painter.fillRect(bar, palette.highlight());
        // The count stands one line above its bar; for a bar that reaches the axis's top it falls
        // in the line LayOut leaves free over the plot.
        painter.drawText(QRectF(left, top - line, slot, line), Qt::AlignCenter,
                         QString::number(bins[bin]));
    }
}

} // namespace

void PaintScoreChart(QPainter& painter, const QRectF& area, const Histogram& bins,
                     const QPalette& palette)
{
    painter.save();
    painter.fillRect(area, palette.base());
    // Measured for the painter's own device, since the same font has a different height in pixels
    // on a screen and on a printer.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const CountAxis axis = CountAxisFor(bins);
    const ChartLayout layout = LayOut(area, metrics, axis);
    const qreal line = metrics.height();
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(layout.title, Qt::AlignCenter, kTitle);
    // The axis goes before the bars, so that the bars cover the grid lines. Lines are a sixteenth
    // of the text height but at least 1 wide, so they stay in proportion at high resolutions.
    DrawCountAxis(painter, layout, axis, palette, std::max(1.0, line / 16));
    DrawBars(painter, layout, bins, axis, palette, line);
    painter.drawText(layout.binTitle, Qt::AlignCenter, kBinTitle);
    painter.restore();
}

// As tall as a few bars need; the table above takes what else there is.
// Reached by Tab like the other controls, so a screen reader can read the
// counts that the bars only draw.
ScoreChart::ScoreChart(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(180);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Распределение результатов"));
    // Gives the chart an accessible description with zero counts before the first real histogram
    // arrives.
    setHistogram({});
}

// Keeps the bins, the text a screen reader gets and the picture in step; update() only schedules
// the repaint, which reads `bins_` later.
void ScoreChart::setHistogram(const Histogram& bins)
{
    bins_ = bins;
    QStringList counts;
    for (int bin = 0; bin < kBins; ++bin)
        counts << QStringLiteral("%1 %: %2").arg(BinLabel(bin)).arg(bins[bin]);
    setAccessibleDescription(counts.join(QStringLiteral(", ")));
    update();
}

void ScoreChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintScoreChart(painter, rect(), bins_, palette());
    // Drawn last, because the chart fills the whole widget with its background and would cover the
    // frame.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
