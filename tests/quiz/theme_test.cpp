// A dark desktop theme leaves the windows as light as their colours need.
#include <QApplication>
#include <QHash>
#include <QPalette>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "fixture.h"

namespace {
// Relative luminance and contrast ratio as web accessibility measures them.
double Luminance(const QColor& color)
{
    // Undoes the sRGB gamma so that the weights below, which add up to 1, apply to linear light. A
    // grey of 53 is 0.208 as a fraction and about 0.036 once linear, which is also its luminance.
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

// The order of the arguments does not matter: the lighter colour always goes on top. Equal colours
// give 1, black on white 21, and the dark palette's 230 on 53 about 9.8.
double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast a label's text has as drawn: its background is the colour
// most of its pixels have, its text the pixel that stands out most.
double DrawnContrast(QWidget* label)
{
    // Grabbing renders the widget even while its window is hidden, so labels of windows not yet
    // shown can be measured too.
    const QImage image = label->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb background =
        std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                         [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    // 1 is the lowest ratio there is; a label drawn in one colour keeps it and fails the check.
    double best = 1.0;
    for (auto it = counts.keyBegin(); it != counts.keyEnd(); ++it)
        best = std::max(best, Contrast(QColor(*it), QColor(background)));
    return best;
}

QPalette DarkPalette()
{
    // This constructor derives the other roles from the button colour; the text and base roles are
    // then set outright.
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    return dark;
}

// The accessibility minimum for text of normal size.
constexpr double kReadable = 4.5;
} // namespace

class ThemeTest : public QObject {
    Q_OBJECT
    ProgramFixture program;
    QPalette desktopPalette;

    // A failed check returns from this function only: the test is recorded as failed, but its
    // caller goes on. Labels are measured as drawn, the other controls by the colours in their
    // palettes.
    static void CheckReadable()
    {
        for (TLabel* label : {Form1->Label1, Form1->Label2, Form2->Label1, Form2->Label2,
                              Form3->Label9, Form3->Label11}) {
            QVERIFY2(DrawnContrast(label) > kReadable, qPrintable(label->text()));
        }
        const struct {
            QWidget* control;
            QPalette::ColorRole text, background;
        } roles[] = {
            {Form1->Button1, QPalette::ButtonText, QPalette::Button},
            {Form2->Edit1, QPalette::Text, QPalette::Base},
            {Form2->CheckBox1, QPalette::WindowText, QPalette::Window},
            {Form3->RadioButton1, QPalette::WindowText, QPalette::Window},
        };
        for (const auto& [control, text, background] : roles) {
            const QPalette& palette = control->palette();
            QVERIFY2(Contrast(palette.color(text), palette.color(background)) > kReadable,
                     qPrintable(control->objectName()));
        }
    }

private slots:
    // Taken before any test changes it. Without the restore in cleanup, the second test would
    // start under a dark palette and no longer see a change while running.
    void initTestCase() { desktopPalette = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(desktopPalette); }

    void aDarkThemeAtStartUp()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Set before Start, so that the windows meet the dark theme from the beginning.
        QApplication::setPalette(DarkPalette());
        program.Start();
        CheckReadable();
        // The welcome text keeps the colour it was given.
        QCOMPARE(Form1->Label1->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    }

    void aDarkThemeWhileRunning()
    {
        program.Start();
        QApplication::setPalette(DarkPalette());
        CheckReadable();
    }
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
