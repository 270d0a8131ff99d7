/*
 * Paints tool box glyphs, some straight in the upright unit box and some lying along a turned axis
 * that layDiagonally sets up. The small helpers prepare the painter and the glyph then draws with
 * that state, so a helper must run before the shapes that rely on it. The turn, the pens and the
 * switched-off smoothing stay on the painter afterwards; only fillBucket puts back its own turn.
 * Parts are drawn from back to front, and neighbouring parts share coordinates so that their edges
 * meet.
 */
#include "paintglyphs.h"

#include "drawkit.h"

#include <QPainterPath>

namespace {

// Clearing the brush keeps the shape hollow, whatever was filled before. The four shape tools use
// half-unit coordinates with this pen, so straight sides cover whole units.
void thinOutline(QPainter& painter)
{
    painter.setPen(QPen(ink::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
}

// Selection outlines are dotted pixel by pixel, as marching ants are; smoothing
// would blur the dots into a grey line.
void dottedOutline(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The pattern counts in pen widths, here one unit on and one off. The flat cap matters: a
    // square cap would lengthen every dash by half a unit at both ends and close the gaps.
    QPen pen(ink::black, 1.0, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

// Turns the painter so that a tool drawn lying along the x axis, its point
// at the left, lies from the lower left corner to the upper right one.
void layDiagonally(QPainter& painter)
{
    // The origin must move to the centre before the turn. A point at (-8, 0) then lands near (2.3,
    // 13.7), at the lower left, and positive x runs towards the upper right.
    painter.translate(8, 8);
    painter.rotate(-45);
}

} // namespace

namespace glyph {

void freeSelect(QPainter& painter)
{
    dottedOutline(painter);
    painter.drawPolygon(
        QPolygonF({QPointF(2, 5), QPointF(6, 2), QPointF(9, 5), QPointF(13, 2), QPointF(12, 9),
                   QPointF(14, 13), QPointF(8, 12), QPointF(3, 14), QPointF(4, 9)}));
}

void rectSelect(QPainter& painter)
{
    dottedOutline(painter);
    painter.drawRect(QRect(2, 3, 11, 9));
}

void eraser(QPainter& painter)
{
    // The three faces meet at (8.5, 8.5) and share their edges in pairs, so a corner moved in one
    // face has to be moved in its neighbours too.
    outlinedPolygon(painter, {{3.5, 8.5}, {8.5, 3.5}, {13.5, 3.5}, {8.5, 8.5}}, ink::white);
    outlinedPolygon(painter, {{3.5, 8.5}, {8.5, 8.5}, {8.5, 12.5}, {3.5, 12.5}},
                    QColor(255, 176, 176));
    outlinedPolygon(painter, {{8.5, 8.5}, {13.5, 3.5}, {13.5, 7.5}, {8.5, 12.5}},
                    QColor(208, 112, 112));
}

void fillBucket(QPainter& painter)
{
    // Only the bucket is tilted. The saved state brings back the upright box for the paint that
    // spills out at the right.
    painter.save();
    painter.translate(7, 8);
    painter.rotate(40);
    painter.setPen(QPen(ink::black, 1.0));
    painter.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree, so this is the upper half of the ellipse. Its ends
    // fall at (-4, -3) and (4, -3), the rim corners of the bucket drawn next.
    painter.drawArc(QRectF(-4, -8, 8, 10), 0, 180 * 16);
    outlinedPolygon(painter, {{-4, -3}, {4, -3}, {3, 5}, {-3, 5}}, ink::silver);
    painter.setBrush(ink::white);
    // The opening is centred on the rim line at y -3 and as wide as the rim, so it covers the
    // straight top edge and the bucket looks open.
    painter.drawEllipse(QPointF(0, -3), 4, 1.5);
    painter.restore();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::blue);
    painter.drawPolygon(
        QPolygonF({QPointF(11, 7.5), QPointF(13.5, 8), QPointF(14.5, 12), QPointF(12.5, 12)}));
    painter.drawEllipse(QPointF(13.5, 13), 1.6, 2.2);
}

void pickColour(QPainter& painter)
{
    layDiagonally(painter);
    painter.fillRect(QRectF(-8, -0.5, 3, 1), ink::black);
    outlinedRect(painter, QRectF(-5.5, -1.5, 8, 3), ink::white);
    // The blue fills x -5 to -2 inside the white tube, which must be drawn first or it would cover
    // the colour.
    painter.fillRect(QRectF(-5, -1, 3, 2), ink::blue);
    outlinedRect(painter, QRectF(2.5, -2.5, 1.5, 5), ink::grey);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::black);
    painter.drawEllipse(QPointF(6, 0), 2.5, 2.2);
}

void magnifier(QPainter& painter)
{
    painter.setPen(QPen(ink::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 4.95 units from the lens centre, within the ring's outer edge at 4.5
    // + 0.75 = 5.25, so the lens drawn later hides its end.
    painter.drawLine(QPointF(10, 10), QPointF(14, 14));
    painter.setPen(QPen(ink::black, 1.5));
    painter.setBrush(ink::paleCyan);
    painter.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
}

void pencil(QPainter& painter)
{
    layDiagonally(painter);
    outlinedPolygon(painter, {{-8, 0}, {-4.5, -2}, {-4.5, 2}}, QColor(255, 224, 176));
    // The lead darkens only the first 1.5 units of the wooden cone, so it has to follow the cone.
    // The body then starts at -4.5, where the cone ends.
    painter.fillRect(QRectF(-8, -0.5, 1.5, 1), ink::black);
    outlinedRect(painter, QRectF(-4.5, -2, 9, 4), ink::yellow);
    outlinedRect(painter, QRectF(4.5, -2, 3, 4), QColor(255, 160, 160));
}

void brush(QPainter& painter)
{
    layDiagonally(painter);
    outlinedPolygon(painter, {{-8, 0}, {-5, -2.5}, {-2.5, -2.5}, {-2.5, 2.5}, {-5, 2.5}},
                    ink::black);
    // Bristles, ferrule and handle meet at x -2.5 and 0.5, with the handle ending at 7.5, inside
    // the half length of 8.
    outlinedRect(painter, QRectF(-2.5, -2, 3, 4), ink::silver);
    outlinedRect(painter, QRectF(0.5, -1.2, 7, 2.4), ink::brown);
}

void airbrush(QPainter& painter)
{
    painter.setPen(QPen(ink::black, 1.0));
    painter.setBrush(ink::blue);
    painter.drawRoundedRect(QRectF(1.5, 6.5, 7, 8), 1, 1);
    painter.fillRect(QRectF(3, 8, 1, 5), QColor(128, 160, 255));
    outlinedRect(painter, QRectF(2.5, 4.5, 5, 2), ink::silver);
    painter.fillRect(QRectF(4, 2, 2, 2.5), ink::black);
    painter.fillRect(QRectF(6, 2, 1.5, 1), ink::black);
    // Seven columns starting at x 9 reach 16, the right side of the box, so the spray cannot grow
    // wider without moving left into the can.
    drawPattern(
        painter, {9, 0},
        {"...#..#", ".#...#.", "#..#..#", ".#..#..", "#..#..#", "..#..#.", "....#.#", "......#"},
        ink::black);
}

void textTool(QPainter& painter)
{
    centredText(painter, QRectF(0, 0, 16, 16), QStringLiteral("A"), uiFont(14, true), ink::black);
}

void lineTool(QPainter& painter)
{
    painter.setPen(QPen(ink::black, 1.2));
    painter.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
}

void curveTool(QPainter& painter)
{
    QPainterPath wave;
    wave.moveTo(2, 13);
    // The first control point pulls the curve up and the second pulls it down, which gives the S
    // shape. The points mirror each other through (8, 8), so the wave stays centred.
    wave.cubicTo(2, 1, 14, 15, 14, 3);
    painter.setPen(QPen(ink::black, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
}

void rectangleTool(QPainter& painter)
{
    thinOutline(painter);
    // The ellipse and the rounded rectangle use this same frame, which keeps the three tools equal
    // in size.
    painter.drawRect(QRectF(2.5, 3.5, 11, 9));
}

void polygonTool(QPainter& painter)
{
    thinOutline(painter);
    painter.drawPolygon(QPolygonF({QPointF(2.5, 6.5), QPointF(8.5, 2.5), QPointF(13.5, 5.5),
                                   QPointF(11.5, 13.5), QPointF(4.5, 12.5)}));
}

void ellipseTool(QPainter& painter)
{
    thinOutline(painter);
    painter.drawEllipse(QRectF(2.5, 3.5, 11, 9));
}

void roundedRectTool(QPainter& painter)
{
    thinOutline(painter);
    painter.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 3, 3);
}

} // namespace glyph
