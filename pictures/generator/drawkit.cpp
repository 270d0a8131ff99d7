/*
 * Draws the bevels, glyphs, lines and text from which the pictures are put together. Bevels are
 * filled as whole-pixel rectangles, while glyphs are drawn in their own units under a transform
 * that drawGlyph sets up and undoes. The stroke, polygon, text and triangle helpers leave their
 * pen, brush or font set on the painter, so code that draws directly after them must choose its
 * own.
 */
#include "drawkit.h"

#include <QFont>
#include <QPen>
#include <QPolygonF>

#include <cstring>

namespace {

const QColor lightFace{223, 223, 223};

// The four one-pixel edges of a rectangle, top and left in one colour,
// bottom and right in another.
void drawEdges(QPainter& painter, QRect area, const QColor& topLeft, const QColor& bottomRight)
{
    // The bottom and right edges come last and so own the shared corners: in a 24 x 24 area at 0,0
    // the pixels (23,0) and (0,23) get the bottomRight colour. QRect's right() and bottom() are
    // the last pixels inside, here 23.
    painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), topLeft);
    painter.fillRect(QRect(area.left(), area.top(), 1, area.height()), topLeft);
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), bottomRight);
    painter.fillRect(QRect(area.right(), area.top(), 1, area.height()), bottomRight);
}

QPolygonF polygonOf(std::initializer_list<QPointF> points)
{
    QPolygonF polygon;
    for (const QPointF& point : points)
        polygon << point;
    return polygon;
}

} // namespace

void drawGlyph(QPainter& painter, Glyph glyph, QPointF origin, qreal scale)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Moving before scaling keeps the origin in unscaled pixels: with origin 4,4 and scale 2 the
    // unit point 16,16 lands on 36,36. In the other order the origin would be doubled too.
    painter.translate(origin);
    painter.scale(scale, scale);
    glyph(painter);
    painter.restore();
}

QFont uiFont(qreal pixelSize, bool bold, bool italic)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // QFont takes whole pixel sizes only, so 10.5 becomes 11.
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void drawRaisedBevel(QPainter& painter, QRect area)
{
    painter.fillRect(area, ink::silver);
    drawEdges(painter, area, ink::white, ink::black);
    drawEdges(painter, area.adjusted(1, 1, -1, -1), lightFace, ink::grey);
}

void drawPressedBevel(QPainter& painter, QRect area)
{
    painter.fillRect(area, lightFace);
    drawEdges(painter, area, ink::grey, ink::white);
}

// Draws the two rings of edges only; unlike the raised and pressed bevels it leaves the inside as
// it was.
void drawSunkenBevel(QPainter& painter, QRect area)
{
    drawEdges(painter, area, ink::grey, ink::white);
    drawEdges(painter, area.adjusted(1, 1, -1, -1), ink::black, lightFace);
}

void drawThinRaised(QPainter& painter, QRect area)
{
    drawEdges(painter, area, ink::white, ink::grey);
}

void drawThinSunken(QPainter& painter, QRect area)
{
    drawEdges(painter, area, ink::grey, ink::white);
}

void drawGlyphButton(QPainter& painter, QRect area, Glyph glyph, qreal scale)
{
    drawRaisedBevel(painter, area);
    const qreal side = glyphUnits * scale;
    // An odd difference between side and area puts the origin on a half pixel, which blurs the
    // glyph's one-unit strokes.
    const QPointF origin(area.left() + (area.width() - side) / 2.0,
                         area.top() + (area.height() - side) / 2.0);
    drawGlyph(painter, glyph, origin, scale);
}

void strokeLine(QPainter& painter, std::initializer_list<QPointF> points, const QColor& colour)
{
    // Square caps reach half a unit past both ends, so a line from 2.5 to 5.5 covers units 2 to 6
    // exactly.
    painter.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(polygonOf(points));
}

void outlinedPolygon(QPainter& painter, std::initializer_list<QPointF> points, const QColor& fill)
{
    painter.setPen(QPen(ink::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(fill);
    painter.drawPolygon(polygonOf(points));
}

void outlinedRect(QPainter& painter, QRectF box, const QColor& fill)
{
    painter.setPen(QPen(ink::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(fill);
    // The outline straddles the box: one from 2.5 to 7.5 paints from 2 to 8.
    painter.drawRect(box);
}

void centredText(QPainter& painter, QRectF box, const QString& text, const QFont& font,
                 const QColor& colour)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

void drawPattern(QPainter& painter, QPointF topLeft, std::initializer_list<const char*> rows,
                 const QColor& colour)
{
    qreal y = topLeft.y();
    for (const char* row : rows) {
        const auto length = static_cast<int>(std::strlen(row));
        for (int x = 0; x < length; ++x) {
            // Any other character leaves the background showing, and rows may differ in length.
            if (row[x] == '#')
                painter.fillRect(QRectF(topLeft.x() + x, y, 1, 1), colour);
        }
        y += 1;
    }
}

void drawDownTriangle(QPainter& painter, QPointF topCentre, qreal halfWidth, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // As deep as half its width: halfWidth 3 gives a triangle 6 wide and 3 deep.
    painter.drawPolygon(
        polygonOf({topCentre + QPointF(-halfWidth, 0), topCentre + QPointF(halfWidth, 0),
                   topCentre + QPointF(0, halfWidth)}));
}
