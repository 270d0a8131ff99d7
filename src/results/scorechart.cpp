#include "results/scorechart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QEvent>
#include <QValueAxis>

#include <algorithm>

namespace {

// 1, 2 or 5 times a power of ten, so that about five ticks reach `highest`.
int TickStep(int highest)
{
    const int rough = (highest + 4) / 5;
    int power = 1;
    while (power * 10 <= rough)
        power *= 10;
    for (int factor : {1, 2, 5}) {
        if (factor * power >= rough)
            return factor * power;
    }
    return 10 * power;
}

} // namespace

// Made with its chart: a view made without one builds a default chart, which
// setChart() would let go of without deleting.
ScoreChart::ScoreChart(QWidget* parent) : QChartView(new QChart, parent)
{
    QChart* chart = this->chart();
    bars_ = new QBarSet(QStringLiteral("Записей"));
    auto* series = new QBarSeries;
    series->append(bars_);
    chart->addSeries(series);

    auto* bins = new QBarCategoryAxis;
    for (int bin = 0; bin < kBins; ++bin)
        bins->append(BinLabel(bin));
    bins->setTitleText(QStringLiteral("Результат, %"));
    chart->addAxis(bins, Qt::AlignBottom);
    series->attachAxis(bins);

    counts_ = new QValueAxis;
    counts_->setLabelFormat(QStringLiteral("%d"));
    counts_->setTickType(QValueAxis::TicksDynamic);
    counts_->setTickAnchor(0);
    counts_->setTitleText(QStringLiteral("Записей"));
    chart->addAxis(counts_, Qt::AlignLeft);
    series->attachAxis(counts_);

    chart->legend()->hide();
    chart->setTitle(QStringLiteral("Распределение результатов"));
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(180);
    applyPalette();
    setHistogram(bins_);
}

void ScoreChart::setHistogram(const Histogram& bins)
{
    bins_ = bins;
    bars_->remove(0, bars_->count());
    for (int count : bins)
        bars_->append(count);
    const int highest = std::max(*std::max_element(bins.begin(), bins.end()), 1);
    // Whole-number ticks, at most about five of them.
    const int step = TickStep(highest);
    const int top = (highest + step - 1) / step * step;
    // Never a big range with a small step in between: the axis would make a
    // label for every step.
    if (step >= counts_->tickInterval()) {
        counts_->setTickInterval(step);
        counts_->setRange(0, top);
    } else {
        counts_->setRange(0, top);
        counts_->setTickInterval(step);
    }
}

void ScoreChart::changeEvent(QEvent* event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

// The desktop's colours rather than the chart's own theme.
void ScoreChart::applyPalette()
{
    QChart* chart = this->chart();
    chart->setBackgroundBrush(palette().base());
    chart->setTitleBrush(palette().text());
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsBrush(palette().text());
        axis->setTitleBrush(palette().text());
    }
    bars_->setBrush(palette().highlight());
}
