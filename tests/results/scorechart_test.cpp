// The score chart drawn by the program itself: its bars on the screen, in
// place and to scale, and its labels as text when it is drawn into a PDF.
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <set>
#include <vector>

#include "results/scorechart.h"

namespace {

// Renders a ScoreChart and measures what comes out instead of looking inside the widget. The
// screen tests take an image from Drawn and pass it to BarsIn, which finds the bars by the exact
// colour kBar, so palette and search must share that constant. Positions and heights are then
// compared in image pixels, with small tolerances for rounding. The PDF test calls PaintScoreChart
// directly and reads the page back through the external pdftotext program, which must be
// installed.
const QColor kBar(200, 0, 0);

// A palette whose bar colour appears nowhere else in the chart.
QPalette BarPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Mid, Qt::gray);
    palette.setColor(QPalette::Highlight, kBar);
    return palette;
}

// A run of neighbouring columns holding bar pixels.
struct Bar {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    double centre() const { return (left + right) / 2.0; }
    // Both ends are inclusive: a bar with top 10 and bottom 10 is one pixel high.
    int height() const { return bottom - top + 1; }
};

// Scans column by column from the left; a column without the bar colour ends the current run, so
// bars that touched would count as one. Blended edge pixels don't match the exact colour and are
// left out.
std::vector<Bar> BarsIn(const QImage& image)
{
    std::vector<Bar> bars;
    bool inBar = false;
    for (int x = 0; x < image.width(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) != kBar)
                continue;
            if (top < 0)
                top = y;
            bottom = y;
        }
        if (top < 0) {
            inBar = false;
            continue;
        }
        if (!inBar)
            bars.push_back({x, x, top, bottom});
        inBar = true;
        bars.back().right = x;
        bars.back().top = std::min(bars.back().top, top);
        bars.back().bottom = std::max(bars.back().bottom, bottom);
    }
    return bars;
}

QImage Drawn(const Histogram& bins)
{
    ScoreChart chart;
    chart.setPalette(BarPalette());
    chart.resize(700, 320);
    chart.setHistogram(bins);
    // grab() renders the widget without it being shown, so no window has to appear.
    return chart.grab().toImage();
}

QString PdfText(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     pdf, QStringLiteral("-")});
    // A program that can't be started also ends here, and the placeholder then shows up in the
    // failing check's message.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QStringLiteral("(pdftotext failed)");
    // Collapsing whitespace turns the column padding from -layout into single spaces, which the
    // search for the row of bin labels relies on.
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

} // namespace

class ScoreChartTest : public QObject {
    Q_OBJECT
private slots:
    void drawsABarForEachCountedBinInPlaceAndToScale()
    {
        const std::vector<Bar> bars = BarsIn(Drawn(Histogram{1, 0, 0, 0, 2, 0, 0, 0, 0, 4}));
        QCOMPARE(bars.size(), 3u);
        // One baseline, heights as 1 : 2 : 4.
        QCOMPARE(bars[1].bottom, bars[0].bottom);
        QCOMPARE(bars[2].bottom, bars[0].bottom);
        QVERIFY2(std::abs(bars[1].height() - 2 * bars[0].height()) <= 2,
                 qPrintable(QStringLiteral("%1, %2").arg(bars[0].height()).arg(bars[1].height())));
        QVERIFY2(std::abs(bars[2].height() - 4 * bars[0].height()) <= 2,
                 qPrintable(QStringLiteral("%1, %2").arg(bars[0].height()).arg(bars[2].height())));
        // In the slots of bins 0, 4 and 9 of ten equal ones.
        const double slot = (bars[2].centre() - bars[0].centre()) / 9;
        // The outer bars are nine slots apart: with centres at 100 and 640 a slot is 60, so bin 4
        // belongs at 340.
        QVERIFY(std::abs(bars[1].centre() - bars[0].centre() - 4 * slot) <= 2);
        QVERIFY(std::abs((bars[0].right - bars[0].left) - (bars[2].right - bars[2].left)) <= 1);
    }

    // This also shows that nothing else in the chart is painted in kBar.
    void drawsNoBarsForNoEntries() { QVERIFY(BarsIn(Drawn(Histogram{})).empty()); }

    // What the bars draw, a screen reader reads from the chart itself.
    void tellsEachBinsCountToAScreenReader()
    {
        ScoreChart chart;
        chart.setHistogram({0, 0, 0, 0, 1, 0, 0, 3, 0, 2});
        QCOMPARE(chart.accessibleDescription(),
                 QStringLiteral("0–9 %: 0, 10–19 %: 0, 20–29 %: 0, 30–39 %: 0, 40–49 %: 1, "
                                "50–59 %: 0, 60–69 %: 0, 70–79 %: 3, 80–89 %: 0, 90–100 %: 2"));
        QCOMPARE(chart.focusPolicy(), Qt::StrongFocus);
    }

    void theHighestBinReachesTheTopTickRoundedUp()
    {
        // 10 is a tick of its own (the step is 2), 9 rounds up to 10 with it.
        const std::vector<Bar> full = BarsIn(Drawn(Histogram{0, 0, 0, 0, 0, 0, 0, 0, 0, 10}));
        const std::vector<Bar> nine = BarsIn(Drawn(Histogram{0, 0, 0, 0, 0, 0, 0, 0, 0, 9}));
        QCOMPARE(full.size(), 1u);
        QCOMPARE(nine.size(), 1u);
        // Cross-multiplied form of nine / full = 9 / 10, where the tolerance of 10 is one pixel of
        // the shorter bar. With full at 200, nine may be 179 to 181; an axis ending at 9 would
        // make both 200 and fail.
        QVERIFY(std::abs(nine[0].height() * 10 - full[0].height() * 9) <= 10);
    }

    void printsItsTitlesBinsTicksAndCountsAsText()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
        {
            // The inner scope destroys the painter and then the writer, which completes the file
            // before pdftotext opens it.
            QPdfWriter writer(pdf);
            writer.setPageOrientation(QPageLayout::Landscape);
            QPainter painter(&writer);
            PaintScoreChart(painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())),
                            Histogram{0, 0, 0, 0, 0, 0, 0, 3, 0, 7}, BarPalette());
        }
        QString text = PdfText(pdf);
        for (const QString& title : {QStringLiteral("Распределение результатов"),
                                     QStringLiteral("Записей"), QStringLiteral("Результат, %")}) {
            QVERIFY2(text.contains(title), qPrintable(text));
        }
        const QString bins = QStringLiteral("0–9 10–19 20–29 30–39 40–49 50–59 60–69 70–79 "
                                            "80–89 90–100");
        QVERIFY2(text.contains(bins), qPrintable(text));
        // The bin labels hold numbers too, which would otherwise land in the set below.
        text.remove(bins);
        // Every other number: the ticks 0 to 8 in steps of 2 and the two counts.
        std::set<int> numbers;
        const QRegularExpression number(QStringLiteral("\\b\\d+\\b"));
        for (const QRegularExpressionMatch& match : number.globalMatch(text))
            numbers.insert(match.captured().toInt());
        // The counts 3 and 7 are odd and the ticks even, so neither can stand in for the other.
        // Repeats vanish in the set.
        QCOMPARE(numbers, (std::set<int>{0, 2, 3, 4, 6, 7, 8}));
    }
};

QTEST_MAIN(ScoreChartTest)
#include "scorechart_test.moc"
