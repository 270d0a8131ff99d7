/*
 * Paints a flat toolbar piece by piece: the constructor draws the empty bar with its grip, and
 * each later call takes the next slot from nextSlot and, except for skip, draws into it at once.
 * The calls share one cursor that only moves right, so call order is screen order and a drawn item
 * cannot be moved. The strip keeps a reference to the painter, which must outlive it.
 */
#include "toolbar.h"

#include <stdexcept>
#include <string>

namespace {

constexpr int buttonSide = 22;
constexpr int buttonGap = 1;
constexpr int gripWidth = 8;

void drawGrip(QPainter& painter, QRect bar)
{
    const QRect line(bar.left() + 3, bar.top() + 3, 3, bar.height() - 6);
    drawThinRaised(painter, line);
}

} // namespace

ToolbarStrip::ToolbarStrip(QPainter& painter, QRect bar)
    : painter_(painter), bar_(bar), cursor_(bar.left() + gripWidth)
{
    painter_.fillRect(bar_, ink::silver);
    drawThinRaised(painter_, bar_);
    drawGrip(painter_, bar_);
}

// With a bar at x 0 and 100 wide, right() is 99 and the cursor starts at 8. Buttons go to 8, 31
// and 54; a fourth at 77 would reach 99, past the limit of 98, and throws before the cursor moves.
QRect ToolbarStrip::nextSlot(int width)
{
    // A bar that outgrows its picture would be cut off without a word.
    if (cursor_ + width > bar_.right() - 1)
        throw std::logic_error("Панель инструментов не помещается в рисунок шириной " +
                               std::to_string(bar_.width()) + " точек");
    const QRect slot(cursor_, bar_.top() + (bar_.height() - buttonSide) / 2, width, buttonSide);
    cursor_ += width + buttonGap;
    return slot;
}

QRect ToolbarStrip::skip(int width) { return nextSlot(width); }

void ToolbarStrip::addButton(Glyph glyph)
{
    const QRect slot = nextSlot(buttonSide);
    drawGlyph(painter_, glyph, QPointF(slot.left() + 3, slot.top() + 3), 1.0);
}

void ToolbarStrip::addPressedButton(Glyph glyph)
{
    const QRect slot = nextSlot(buttonSide);
    drawPressedBevel(painter_, slot);
    // One pixel further right and down than in addButton, so the glyph looks pushed in with its
    // button.
    drawGlyph(painter_, glyph, QPointF(slot.left() + 4, slot.top() + 4), 1.0);
}

void ToolbarStrip::addSeparator()
{
    // The 2-pixel groove sits in the middle of the 6, with 2 empty pixels on either side.
    const QRect slot = nextSlot(6);
    const QRect groove(slot.left() + 2, slot.top() + 1, 2, slot.height() - 2);
    drawThinSunken(painter_, groove);
}

void ToolbarStrip::addComboBox(const QString& text, int width)
{
    const QRect slot = nextSlot(width);
    drawComboBox(painter_, slot.adjusted(0, 1, 0, -1), text);
}

void ToolbarStrip::addBarMenuButton()
{
    const QRect slot = nextSlot(14);
    drawPressedBevel(painter_, slot);
    drawPattern(painter_, QPoint(slot.left() + 4, slot.top() + 4),
                {"#..#..", ".#..#.", "..#..#", ".#..#.", "#..#.."}, ink::black);
    // Smoothing is for the triangle alone; restoring keeps it from reaching items added later
    // through the same painter.
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, true);
    drawDownTriangle(painter_, QPointF(slot.left() + 7.5, slot.top() + 13), 3.5, ink::black);
    painter_.restore();
}

void drawComboBox(QPainter& painter, QRect area, const QString& text)
{
    painter.fillRect(area, ink::white);
    drawSunkenBevel(painter, area);
    // For an area at x 0 and 100 wide the button covers 82 to 97, leaving two columns for the
    // sunken edge, and the text below gets 4 to 80.
    const QRect arrowButton(area.right() - 17, area.top() + 2, 16, area.height() - 4);
    drawRaisedBevel(painter, arrowButton);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawDownTriangle(painter, QPointF(arrowButton.center().x() + 0.5, arrowButton.center().y() - 1),
                     3.5, ink::black);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(uiFont(12));
    painter.setPen(ink::black);
    const QRect textArea(area.left() + 4, area.top() + 2, arrowButton.left() - area.left() - 5,
                         area.height() - 4);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}
