#pragma once
// A flat toolbar laid out from left to right: the bar with its grip, then
// buttons, separators and drop-down boxes in the order they are added.
#include "drawkit.h"

#include <QPainter>
#include <QRect>
#include <QString>

class ToolbarStrip {
public:
    static constexpr int barHeight = 26;

    // Draws the empty bar over `bar` (its height should be barHeight).
    ToolbarStrip(QPainter& painter, QRect bar);

    void addButton(Glyph glyph);
    void addPressedButton(Glyph glyph);
    void addSeparator();
    void addComboBox(const QString& text, int width);
    // The narrow button at the bar's end that opens the bar's own menu.
    void addBarMenuButton();
    // Leaves `width` pixels empty and returns the skipped area.
    QRect skip(int width);

private:
    QRect nextSlot(int width);

    QPainter& painter_;
    QRect bar_;
    int cursor_;
};

// A drop-down box: sunken white field with the text and its arrow button.
void drawComboBox(QPainter& painter, QRect area, const QString& text);
