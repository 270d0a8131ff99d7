#pragma once
// The quiz's three windows as a plain Qt program would make them: loaded from
// the same layouts (src/Unit1.ui, Unit2.ui, Unit3.ui) with Qt's form loader,
// with their texts, geometry and fonts, and none of our windowing layer. The
// start-up and memory yardstick.
#include <QWidget>
#include <memory>

struct PlainForms {
    std::unique_ptr<QWidget> welcome;
    std::unique_ptr<QWidget> selection;
    std::unique_ptr<QWidget> run;
};

// Loads the three windows, hidden, from the layouts in `layoutsDir`. Needs a
// QApplication. Throws std::runtime_error when a layout cannot be read.
PlainForms LoadPlainForms(const QString& layoutsDir);
