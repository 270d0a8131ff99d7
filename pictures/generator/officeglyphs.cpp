/*
 * Paints toolbar glyphs in a box of 16 by 16 units, mostly by laying filled shapes over one
 * another, so a later call covers an earlier one and the order of calls is part of the picture.
 * The shape, line and text helpers and the ink colours come from drawkit.h, while the helpers here
 * place rows of text, list marks and sort letters shared by several glyphs. No glyph puts back the
 * pen, brush or transform it sets, so a caller that draws more afterwards has to save and restore
 * the painter itself. Outlines run on half units because a line one unit wide centred there fills
 * whole unit cells.
 */
#include "officeglyphs.h"

#include "drawkit.h"

#include <QPainterPath>

namespace {

// Lines of text on a page: rows of one unit, x from `left`, lengths given.
void textLines(QPainter& painter, qreal left, qreal top, std::initializer_list<qreal> lengths,
               const QColor& colour)
{
    // Rows stand two units apart, which leaves one blank unit under each: a top of 3 with lengths
    // {6, 6} fills rows 3 and 5.
    qreal y = top;
    for (qreal length : lengths) {
        painter.fillRect(QRectF(left, y, length, 1), colour);
        y += 2;
    }
}

// The value both makes every row long; the other three only decide where the short rows start.
enum class Alignment { left, centre, right, both };

// Seven lines of text alternating long and short, placed as the alignment asks.
void alignedLines(QPainter& painter, Alignment alignment)
{
    constexpr qreal longLine = 12;
    constexpr qreal shortLine = 8;
    for (int row = 0; row < 7; ++row) {
        // Rows 0, 2, 4 and 6 are long, and a long row fills the width from 2 to 14 whatever the
        // alignment, so only the short rows show the difference.
        const bool isLong = row % 2 == 0 || alignment == Alignment::both;
        const qreal length = isLong ? longLine : shortLine;
        qreal left = 2;
        // A short row of 8 starts at 8 - 4 = 4 when centred and at 14 - 8 = 6 when set right. Left
        // and both keep the start at 2.
        if (alignment == Alignment::centre)
            left = 8 - length / 2;
        else if (alignment == Alignment::right)
            left = 14 - length;
        // The seventh row starts at 2 + 12 = 14 and ends at 15, so one more row would leave the
        // box.
        painter.fillRect(QRectF(left, 2 + 2 * row, length, 1), ink::black);
    }
}

// Two letters stacked on the left and a downward arrow on the right.
void sortButton(QPainter& painter, const QString& upper, const QColor& upperColour,
                const QString& lower, const QColor& lowerColour)
{
    const QFont letters = uiFont(8, true);
    centredText(painter, QRectF(0, 0, 10, 8), upper, letters, upperColour);
    centredText(painter, QRectF(0, 8, 10, 8), lower, letters, lowerColour);
    // The shaft spans x 12 to 13, so its middle meets the arrow's tip at 12.5. It runs down to y
    // 12, two units into the head that starts at 10, which leaves no gap between them.
    painter.fillRect(QRectF(12, 1, 1, 11), ink::black);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::black);
    painter.drawPolygon(QPolygonF({QPointF(9.5, 10), QPointF(15.5, 10), QPointF(12.5, 15)}));
}

// The tops 1, 6 and 11 are five units apart to match the five rows of each pattern. A taller digit
// needs new tops here and new heights in listLines.
void digitRows(QPainter& painter)
{
    drawPattern(painter, {1, 1}, {".#.", "##.", ".#.", ".#.", "###"}, ink::navy);
    drawPattern(painter, {1, 6}, {"##.", "..#", ".#.", "#..", "###"}, ink::navy);
    drawPattern(painter, {1, 11}, {"##.", "..#", ".#.", "..#", "##."}, ink::navy);
}

// The heights are set by the marks on the left: 3, 8 and 13 are two below the digit tops 1, 6 and
// 11, and level with the lower half of the bullets. Starting at x 6 keeps the lines clear of both.
void listLines(QPainter& painter)
{
    for (qreal y : {3.0, 8.0, 13.0})
        painter.fillRect(QRectF(6, y, 9, 1), ink::black);
}

} // namespace

namespace glyph {

void newPage(QPainter& painter)
{
    // The slanted edge from (10.5, 1.5) to (13.5, 4.5) cuts the corner off, and the stroke after
    // it joins the same two points through (10.5, 4.5) to form the fold.
    outlinedPolygon(painter, {{3.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {3.5, 14.5}},
                    ink::white);
    strokeLine(painter, {{10.5, 1.5}, {10.5, 4.5}, {13.5, 4.5}}, ink::black);
}

void openFolder(QPainter& painter)
{
    outlinedPolygon(painter,
                    {{1.5, 3.5}, {5.5, 3.5}, {6.5, 4.5}, {12.5, 4.5}, {12.5, 13.5}, {1.5, 13.5}},
                    ink::olive);
    // The front comes second and covers the lower part of the back. Both share the bottom edge
    // from 1.5 to 12.5, so the two must be moved together.
    outlinedPolygon(painter, {{1.5, 13.5}, {4.5, 7.5}, {15.5, 7.5}, {12.5, 13.5}}, ink::yellow);
}

void saveDisk(QPainter& painter)
{
    outlinedPolygon(painter, {{1.5, 1.5}, {13.5, 1.5}, {14.5, 2.5}, {14.5, 14.5}, {1.5, 14.5}},
                    ink::navy);
    painter.fillRect(QRectF(4, 2, 8, 6), ink::white);
    textLines(painter, 5, 3, {6, 6}, ink::silver);
    // The silver shutter has to come before the navy slot, which is cut out of it by painting the
    // body's colour over it.
    painter.fillRect(QRectF(4, 10, 8, 4), ink::silver);
    painter.fillRect(QRectF(9, 11, 2, 3), ink::navy);
}

void printer(QPainter& painter)
{
    outlinedRect(painter, QRectF(4.5, 1.5, 7, 6), ink::white);
    textLines(painter, 6, 3, {4, 4}, ink::grey);
    // The body is drawn over the foot of the upper sheet, which reaches down to 7.5, so the paper
    // seems to go in behind it. The lower sheet then starts on the body's bottom edge at 11.5.
    outlinedRect(painter, QRectF(1.5, 6.5, 13, 5), ink::silver);
    painter.fillRect(QRectF(12, 8, 1, 1), ink::lime);
    painter.fillRect(QRectF(3, 9, 7, 1), ink::grey);
    outlinedPolygon(painter, {{3.5, 11.5}, {12.5, 11.5}, {13.5, 14.5}, {2.5, 14.5}}, ink::white);
}

void printPreview(QPainter& painter)
{
    outlinedRect(painter, QRectF(1.5, 1.5, 9, 13), ink::white);
    textLines(painter, 3, 4, {6, 5, 6, 4, 6}, ink::grey);
    painter.setPen(QPen(ink::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 4 units from the lens centre, inside the ring's outer edge at 3.6 +
    // 0.75 = 4.35. The lens is drawn afterwards and hides the handle's rounded end.
    painter.drawLine(QPointF(12.6, 10.6), QPointF(14.8, 12.8));
    painter.setPen(QPen(ink::black, 1.5));
    painter.setBrush(ink::paleCyan);
    painter.drawEllipse(QPointF(10, 7.5), 3.6, 3.6);
}

void scissors(QPainter& painter)
{
    painter.setPen(QPen(ink::black, 1.5, Qt::SolidLine, Qt::RoundCap));
    // The blades mirror each other about x 8 and cross a little above y 6, where the white unit
    // drawn last makes the pivot.
    painter.drawLine(QPointF(5.5, 9.5), QPointF(11, 1.5));
    painter.drawLine(QPointF(10.5, 9.5), QPointF(5, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink::navy, 1.5));
    painter.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
    painter.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
    painter.fillRect(QRectF(7.5, 5, 1, 1), ink::white);
}

void copyPages(QPainter& painter)
{
    outlinedRect(painter, QRectF(1.5, 1.5, 8, 9), ink::white);
    textLines(painter, 3, 4, {4, 5, 3}, ink::navy);
    // The second sheet hides the part of the first that it overlaps, from (6.5, 5.5) to (9.5,
    // 10.5), including the end of that sheet's second text line.
    outlinedRect(painter, QRectF(6.5, 5.5, 8, 9), ink::white);
    textLines(painter, 8, 8, {5, 5, 4}, ink::navy);
}

void pasteBoard(QPainter& painter)
{
    outlinedRect(painter, QRectF(1.5, 2.5, 10, 12), ink::brown);
    outlinedRect(painter, QRectF(4.5, 1.5, 4, 2), ink::silver);
    outlinedRect(painter, QRectF(6.5, 6.5, 8, 8), ink::white);
    textLines(painter, 8, 9, {5, 5, 4}, ink::navy);
}

void undoArrow(QPainter& painter)
{
    QPainterPath bend;
    bend.moveTo(12.5, 13.5);
    // The curve ends at x 5.5, one unit inside the arrowhead, whose base stands at 6.5, so the
    // flat end of the stroke is hidden and no gap shows.
    bend.cubicTo(15.5, 9, 13, 4.5, 5.5, 5.5);
    painter.setPen(QPen(ink::navy, 2.2, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(bend);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::navy);
    painter.drawPolygon(QPolygonF({QPointF(0.8, 6), QPointF(6.5, 1), QPointF(6.5, 10.5)}));
}

void redoArrow(QPainter& painter)
{
    // Moving by the box width and then flipping turns x into 16 - x, so the tip at 0.8 lands on
    // 15.2. The flip stays on the painter when the method returns.
    painter.translate(glyphUnits, 0);
    painter.scale(-1, 1);
    undoArrow(painter);
}

void autoSum(QPainter& painter)
{
    // Square caps lengthen both open ends by one unit, half the pen's width, which gives the sign
    // its short serifs. Bevel joins cut off the spikes that the sharp corners would otherwise
    // grow.
    painter.setPen(QPen(ink::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(12, 5), QPointF(12, 3), QPointF(4, 3), QPointF(9, 8),
                                    QPointF(4, 13), QPointF(12, 13), QPointF(12, 11)}));
}

void sortAscending(QPainter& painter)
{
    sortButton(painter, QStringLiteral("А"), ink::blue, QStringLiteral("Я"), ink::red);
}

void sortDescending(QPainter& painter)
{
    // Each letter keeps its colour and only the places are swapped, so the two sort buttons differ
    // in nothing but the order of the letters.
    sortButton(painter, QStringLiteral("Я"), ink::red, QStringLiteral("А"), ink::blue);
}

void chart(QPainter& painter)
{
    outlinedRect(painter, QRectF(3.5, 8.5, 3, 6), ink::blue);
    outlinedRect(painter, QRectF(7.5, 3.5, 3, 11), ink::red);
    outlinedRect(painter, QRectF(11.5, 6.5, 3, 8), ink::yellow);
    // All three bars end at y 14.5, on the horizontal axis, so the axes are drawn last to lie over
    // their lower outlines.
    strokeLine(painter, {{1.5, 1.5}, {1.5, 14.5}, {15.5, 14.5}}, ink::black);
}

void percentStyle(QPainter& painter)
{
    centredText(painter, QRectF(0, 0, 16, 16), QStringLiteral("%"), uiFont(14, true), ink::black);
}

void currencyStyle(QPainter& painter)
{
    painter.setPen(QPen(ink::olive, 1));
    painter.setBrush(ink::yellow);
    // The coins go from the bottom up. Each is 3.6 high but only 2 above the one before, so it
    // covers the back of that coin and the pile reads as a stack.
    for (qreal y : {13.0, 11.0, 9.0})
        painter.drawEllipse(QPointF(4.5, y), 3.5, 1.8);
    centredText(painter, QRectF(8, 1, 8, 10), QStringLiteral("р."), uiFont(11, true), ink::green);
}

void thousandsStyle(QPainter& painter)
{
    // The text box runs from -2 to 18, wider than the glyph but still centred on 8, to give the
    // three digits more room.
    centredText(painter, QRectF(-2, 0, 20, 16), QStringLiteral("000"), uiFont(9, true), ink::black);
}

void formatPainter(QPainter& painter)
{
    // Handle, ferrule and bristles share the edges at y 8.5 and 6.5; changing the height of one
    // part means moving its neighbour.
    outlinedRect(painter, QRectF(6.5, 8.5, 3, 6), ink::brown);
    outlinedRect(painter, QRectF(3.5, 6.5, 9, 2), ink::silver);
    outlinedRect(painter, QRectF(3.5, 1.5, 9, 5), ink::yellow);
    painter.fillRect(QRectF(5, 2, 1, 4), ink::olive);
    painter.fillRect(QRectF(8, 2, 1, 4), ink::olive);
    painter.fillRect(QRectF(11, 2, 1, 4), ink::olive);
}

void alignLeft(QPainter& painter) { alignedLines(painter, Alignment::left); }

void alignCentre(QPainter& painter) { alignedLines(painter, Alignment::centre); }

void alignRight(QPainter& painter) { alignedLines(painter, Alignment::right); }

void justify(QPainter& painter) { alignedLines(painter, Alignment::both); }

void boldLetter(QPainter& painter)
{
    centredText(painter, QRectF(0, 0, 16, 16), QStringLiteral("Ж"), uiFont(13, true), ink::black);
}

void italicLetter(QPainter& painter)
{
    centredText(painter, QRectF(0, 0, 16, 16), QStringLiteral("К"), uiFont(13, false, true),
                ink::black);
}

void underlineLetter(QPainter& painter)
{
    // The box is raised by one unit to keep the letter away from the line at y 14.
    centredText(painter, QRectF(0, -1, 16, 16), QStringLiteral("Ч"), uiFont(12), ink::black);
    painter.fillRect(QRectF(3, 14, 10, 1), ink::black);
}

void numbering(QPainter& painter)
{
    digitRows(painter);
    listLines(painter);
}

void bullets(QPainter& painter)
{
    for (qreal y : {2.0, 7.0, 12.0})
        painter.fillRect(QRectF(2, y, 2, 2), ink::black);
    listLines(painter);
}

void fontColour(QPainter& painter)
{
    centredText(painter, QRectF(0, -1, 16, 14), QStringLiteral("А"), uiFont(13, true), ink::black);
    // The strip is painted after the letter, so it stays whole even where the letter reaches down
    // to y 12.
    painter.fillRect(QRectF(1, 12, 14, 3), ink::red);
}

void pilcrow(QPainter& painter)
{
    QPainterPath bowl;
    bowl.moveTo(8, 1);
    // The arc starts at the top of its box, (8, 1), where the path already is, and sweeps 180
    // degrees anticlockwise through the left side to (8, 9). Closing the path adds the straight
    // edge along x 8, where the first stem begins.
    bowl.arcTo(QRectF(4, 1, 8, 8), 90, 180);
    bowl.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink::black);
    painter.drawPath(bowl);
    painter.fillRect(QRectF(8, 1, 5, 1), ink::black);
    painter.fillRect(QRectF(8, 1, 2, 14), ink::black);
    painter.fillRect(QRectF(11, 1, 2, 14), ink::black);
}

void padlock(QPainter& painter)
{
    QPainterPath shackle;
    shackle.moveTo(5.5, 8);
    shackle.lineTo(5.5, 5);
    // Starting at the left point (5.5, 5), the negative sweep goes clockwise over the top to
    // (10.5, 5). Both legs end at y 8, below the top of the body at 7.5, so the body drawn next
    // covers their ends.
    shackle.arcTo(QRectF(5.5, 1.5, 5, 7), 180, -180);
    shackle.lineTo(10.5, 8);
    painter.setPen(QPen(ink::grey, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);
    outlinedRect(painter, QRectF(3.5, 7.5, 9, 7), ink::yellow);
    painter.fillRect(QRectF(7, 10, 2, 3), ink::black);
}

} // namespace glyph
