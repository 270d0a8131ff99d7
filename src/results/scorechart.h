#pragma once
// The distribution of the scores shown: ten bars of 10 % each.
#include <QChartView>

#include "core/classresults/statistics.h"

class QBarSet;
class QValueAxis;

class ScoreChart : public QChartView {
    Q_OBJECT
public:
    explicit ScoreChart(QWidget* parent = nullptr);

    void setHistogram(const Histogram& bins);
    const Histogram& histogram() const { return bins_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();

    Histogram bins_{};
    QBarSet* bars_ = nullptr;
    QValueAxis* counts_ = nullptr;
};
