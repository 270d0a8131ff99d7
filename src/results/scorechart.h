#pragma once
// The distribution of the scores shown: ten bars of 10 % each, with their
// counts, the count axis and the score bins. Drawn by the program itself
// with QPainter, so one piece of code draws it on the screen, into a PDF
// and on paper, on every system.
#include <QWidget>

#include "core/classresults/statistics.h"

class QPainter;
class QPalette;
class QRectF;

// Draws the chart of `bins` over all of `area` in the painter's font, with
// `palette`'s base (background), text, mid (grid lines) and highlight (bars)
// colours.
void PaintScoreChart(QPainter& painter, const QRectF& area, const Histogram& bins,
                     const QPalette& palette);

class ScoreChart : public QWidget {
    Q_OBJECT
public:
    explicit ScoreChart(QWidget* parent = nullptr);

    void setHistogram(const Histogram& bins);
    const Histogram& histogram() const { return bins_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Histogram bins_{};
};
