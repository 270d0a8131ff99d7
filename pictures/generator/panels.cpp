/*
 * Paints pieces of program windows into a given rectangle, in whole pixels measured from its top
 * left corner, so a panel can stand anywhere in a picture. Rows of buttons go through a
 * ToolbarStrip, which keeps the running position, while grids, fields and menus work out their own
 * rectangles. Sizes are mostly fixed rather than scaled, so the rectangle has to be large enough
 * for the contents. Backgrounds are filled before bevels, and bevels come before text and glyphs.
 * Fonts, pens and text smoothing set here stay on the painter, and statusField depends on the font
 * its caller has set.
 */
#include "panels.h"

#include "drawkit.h"
#include "officeglyphs.h"
#include "paintglyphs.h"
#include "toolbar.h"

#include <QFontMetrics>
#include <QStringList>

#include <array>

namespace {

constexpr int captionPixels = 12;

// The width is given apart from the area because some panels show a bar shorter than their caption
// or menu.
QRect toolbarRow(QRect area, int width)
{
    return QRect(area.left(), area.top(), width, ToolbarStrip::barHeight);
}

// A line of text under a toolbar row.
void captionBelowBar(QPainter& painter, QRect area, const QString& text)
{
    // The line takes all the height left under the bar and centres the text in it, so the area
    // must be taller than the bar by at least the height of a text line.
    const QRect line(area.left() + 2, area.top() + ToolbarStrip::barHeight, area.width() - 2,
                     area.height() - ToolbarStrip::barHeight);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(uiFont(captionPixels));
    painter.setPen(ink::black);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void drawRightTriangle(QPainter& painter, QPointF leftCentre, qreal halfHeight,
                       const QColor& colour)
{
    // Saving the state keeps the smoothing that the slanted edges need from reaching the straight
    // edges drawn afterwards. A half height of 3.5 gives a triangle 7 high and 3.5 wide.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(
        QPolygonF({leftCentre + QPointF(0, -halfHeight), leftCentre + QPointF(0, halfHeight),
                   leftCentre + QPointF(halfHeight, 0)}));
    painter.restore();
}

// The current colours: the background square behind the foreground one.
void currentColours(QPainter& painter, QRect box)
{
    painter.fillRect(box, ink::silver);
    drawSunkenBevel(painter, box);
    // Both squares are 14 wide and start 6 pixels apart, so the front one, drawn second, hides an
    // 8 by 8 corner of this one.
    const QRect back(box.left() + 12, box.top() + 12, 14, 14);
    painter.fillRect(back, ink::white);
    drawThinRaised(painter, back);
    const QRect front(box.left() + 6, box.top() + 6, 14, 14);
    painter.fillRect(front, ink::black);
    drawThinRaised(painter, front);
}

void colourSwatch(QPainter& painter, QRect cell, const QColor& colour)
{
    painter.fillRect(cell, colour);
    // The bevel follows the fill, which would otherwise paint over the cell's edges.
    drawSunkenBevel(painter, cell);
}

// A status bar field: sunken, with the text inside.
int statusField(QPainter& painter, int left, QRect bar, const QString& text, const QColor& colour)
{
    // The text is measured with the painter's current font, so the caller must set the font before
    // the first field.
    const QFontMetrics metrics(painter.font());
    // Of the 12 extra pixels, 5 go before the text, where the drawing below starts, and 7 stay
    // after it.
    const int width = metrics.horizontalAdvance(text) + 12;
    const QRect field(left, bar.top() + 2, width, bar.height() - 4);
    drawThinSunken(painter, field);
    painter.setPen(colour);
    painter.drawText(field.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    // The result is the left edge for the next field. QRect::right() is the last pixel inside the
    // field, so adding 3 leaves two free: a field from 2 to 51 puts the next one at 54.
    return field.right() + 3;
}

} // namespace

namespace panel {

void spreadsheetToolbar(QPainter& painter, QRect area)
{
    // None of the calls below passes a position, so their order is the order on screen; separators
    // and buttons can be moved just by moving lines.
    ToolbarStrip bar(painter, toolbarRow(area, area.width()));
    for (Glyph glyph : {glyph::newPage, glyph::openFolder, glyph::saveDisk})
        bar.addButton(glyph);
    bar.addSeparator();
    bar.addButton(glyph::printer);
    bar.addButton(glyph::printPreview);
    bar.addSeparator();
    for (Glyph glyph : {glyph::scissors, glyph::copyPages, glyph::pasteBoard})
        bar.addButton(glyph);
    bar.addSeparator();
    bar.addButton(glyph::undoArrow);
    bar.addButton(glyph::redoArrow);
    bar.addSeparator();
    for (Glyph glyph : {glyph::autoSum, glyph::sortAscending, glyph::sortDescending, glyph::chart})
        bar.addButton(glyph);
    bar.addSeparator();
    bar.addComboBox(QStringLiteral("100%"), 56);
}

void formulaBar(QPainter& painter, QRect area)
{
    painter.fillRect(area, ink::silver);
    drawThinRaised(painter, area);
    // Three pixels are left free above the fields, and taking 6 off the height leaves three below
    // as well.
    const int fieldTop = area.top() + 3;
    const int fieldHeight = area.height() - 6;
    drawComboBox(painter, QRect(area.left() + 4, fieldTop, 72, fieldHeight), QStringLiteral("B6"));
    const QRect functionMark(area.left() + 80, fieldTop, 26, fieldHeight);
    centredText(painter, functionMark, QStringLiteral("fx"), uiFont(14, false, true), ink::black);
    // The width is reckoned back from the right edge. In an area from 0 to 299 the mark ends at
    // 105, so the field starts at 109, is 299 - 105 - 7 = 187 wide and ends at 295. That leaves
    // four free pixels, as on the left; an area narrower than 114 leaves nothing for the field.
    const QRect formula(functionMark.right() + 4, fieldTop, area.right() - functionMark.right() - 7,
                        fieldHeight);
    painter.fillRect(formula, ink::white);
    drawSunkenBevel(painter, formula);
    painter.setFont(uiFont(captionPixels));
    painter.setPen(ink::black);
    painter.drawText(formula.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("=СУММ(B2:B5)"));
}

void lockedToolbar(QPainter& painter, QRect area)
{
    // The whole area is filled first because the bar covers only 140 pixels of the width and the
    // caption needs the same ground below it.
    painter.fillRect(area, ink::silver);
    ToolbarStrip bar(painter, toolbarRow(area, 140));
    for (Glyph glyph : {glyph::newPage, glyph::openFolder, glyph::saveDisk, glyph::printer})
        bar.addButton(glyph);
    bar.addSeparator();
    // The strip gives up a slot without drawing a button in it, so the padlock appears as a mark
    // and not as something to press. A 16 pixel glyph in 22 pixels leaves 3 on either side, which
    // is the offset used next.
    const QRect lockSlot = bar.skip(22);
    drawGlyph(painter, glyph::padlock, QPointF(lockSlot.left() + 3, lockSlot.top() + 3), 1.0);
    captionBelowBar(painter, area, QStringLiteral("кнопки закреплены навсегда"));
}

void addRemoveButtonsMenu(QPainter& painter, QRect area)
{
    painter.fillRect(area, ink::silver);
    ToolbarStrip bar(painter, toolbarRow(area, 120));
    for (Glyph glyph : {glyph::newPage, glyph::openFolder, glyph::saveDisk, glyph::printer})
        bar.addButton(glyph);
    bar.addBarMenuButton();

    // The menu starts one pixel above the bar's lower edge, so it overlaps the bar and seems to
    // hang from it. The extra pixel of height keeps its bottom on the bottom of the area.
    const QRect menu(area.left() + 4, area.top() + ToolbarStrip::barHeight - 1, area.width() - 4,
                     area.height() - ToolbarStrip::barHeight + 1);
    drawRaisedBevel(painter, menu);
    // The inset of two pixels keeps the navy highlight off the menu's bevel.
    const QRect item = menu.adjusted(2, 2, -2, -2);
    painter.fillRect(item, ink::navy);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(uiFont(captionPixels));
    painter.setPen(ink::white);
    painter.drawText(item.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Добавить или удалить кнопки"));
    // The triangle is 3.5 wide, so starting 7 pixels before the right edge leaves as much space
    // after it. QRect::center() gives a whole pixel, and the half moves the point to the middle of
    // that pixel row.
    drawRightTriangle(painter, QPointF(item.right() - 7, item.center().y() + 0.5), 3.5, ink::white);
}

void singleButtonToolbar(QPainter& painter, QRect area)
{
    painter.fillRect(area, ink::silver);
    ToolbarStrip bar(painter, toolbarRow(area, 34));
    bar.addButton(glyph::saveDisk);
    captionBelowBar(painter, area, QStringLiteral("только одна кнопка"));
}

void paintToolBox(QPainter& painter, QRect area)
{
    painter.fillRect(area, ink::silver);
    drawThinRaised(painter, area);
    // The order here is the order on screen, row by row. A new tool needs a new array size, and
    // one placed before the pencil shifts the chosen index.
    constexpr std::array<Glyph, 16> tools = {
        glyph::freeSelect,    glyph::rectSelect,  glyph::eraser,      glyph::fillBucket,
        glyph::pickColour,    glyph::magnifier,   glyph::pencil,      glyph::brush,
        glyph::airbrush,      glyph::textTool,    glyph::lineTool,    glyph::curveTool,
        glyph::rectangleTool, glyph::polygonTool, glyph::ellipseTool, glyph::roundedRectTool};
    // Two rows of eight cells with a border of 2 need 2 + 8 * 20 + 2 = 164 pixels across and 44
    // down.
    constexpr int side = 20;
    constexpr int columns = 8;
    // An index into the array above; 6 is the pencil.
    constexpr std::size_t chosen = 6;
    for (std::size_t index = 0; index < tools.size(); ++index) {
        // Index 9, the text tool, gives column 1 and row 1, so its cell starts 2 + 20 = 22 pixels
        // from the left and from the top.
        const int column = static_cast<int>(index) % columns;
        const int row = static_cast<int>(index) / columns;
        const QRect cell(area.left() + 2 + column * side, area.top() + 2 + row * side, side, side);
        if (index == chosen) {
            drawPressedBevel(painter, cell);
            drawSunkenBevel(painter, cell);
        } else {
            drawRaisedBevel(painter, cell);
        }
        // The chosen glyph moves one pixel right and down along with its pressed cell. The other
        // offset of 2 centres 16 pixels in a cell of 20.
        const int shift = index == chosen ? 1 : 0;
        drawGlyph(painter, tools[index], QPointF(cell.left() + 2 + shift, cell.top() + 2 + shift),
                  1.0);
    }
}

void colourPalette(QPainter& painter, QRect area)
{
    // The list is read in rows of 14, so an entry sits above the one 14 places later: black over
    // white, grey over silver. Being static, it is built on the first call and then reused.
    static const std::array<QColor, 28> colours = {ink::black,
                                                   ink::grey,
                                                   ink::maroon,
                                                   ink::olive,
                                                   ink::green,
                                                   ink::teal,
                                                   ink::navy,
                                                   ink::purple,
                                                   QColor(128, 128, 64),
                                                   QColor(0, 64, 64),
                                                   QColor(0, 128, 255),
                                                   QColor(0, 64, 128),
                                                   QColor(64, 0, 255),
                                                   ink::brown,
                                                   ink::white,
                                                   ink::silver,
                                                   ink::red,
                                                   ink::yellow,
                                                   ink::lime,
                                                   ink::cyan,
                                                   ink::blue,
                                                   ink::magenta,
                                                   QColor(255, 255, 128),
                                                   QColor(0, 255, 128),
                                                   QColor(128, 255, 255),
                                                   QColor(128, 128, 255),
                                                   QColor(255, 0, 128),
                                                   QColor(255, 128, 64)};
    painter.fillRect(area, ink::silver);
    drawThinRaised(painter, area);
    currentColours(painter, QRect(area.left() + 3, area.top() + 3, 32, 32));
    constexpr int side = 16;
    constexpr int columns = 14;
    for (std::size_t index = 0; index < colours.size(); ++index) {
        const int column = static_cast<int>(index) % columns;
        const int row = static_cast<int>(index) / columns;
        // The cells start at 38, which is the 3 pixel margin, the 32 pixel colour box and a gap of
        // 3. Two rows of 16 equal that box in height, so both line up, and the last column ends at
        // 38 + 14 * 16 = 262.
        const QRect cell(area.left() + 38 + column * side, area.top() + 3 + row * side, side, side);
        colourSwatch(painter, cell, colours[index]);
    }
}

void lineWidthChooser(QPainter& painter, QRect area)
{
    painter.fillRect(area, ink::silver);
    drawSunkenBevel(painter, area);
    // Counted from zero, so the line three pixels thick is the highlighted one.
    constexpr int chosen = 2;
    const int left = area.left() + 4;
    const int width = area.width() - 8;
    int top = area.top() + 4;
    for (int thickness = 1; thickness <= 5; ++thickness) {
        const QRect row(left, top, width, 7);
        const bool isChosen = thickness - 1 == chosen;
        if (isChosen)
            painter.fillRect(row, ink::navy);
        const QRect line(left + 3, row.top() + (7 - thickness) / 2, width - 6, thickness);
        painter.fillRect(line, isChosen ? ink::white : ink::black);
        // The step must equal the row height of 7. Five rows and two margins of 4 need an area 43
        // high.
        top += 7;
    }
}

void formattingToolbar(QPainter& painter, QRect area)
{
    ToolbarStrip bar(painter, toolbarRow(area, area.width()));
    // The three boxes alone take 76 + 128 + 38 = 242 pixels, so the area has to be much wider than
    // that to hold the buttons after them.
    bar.addComboBox(QStringLiteral("Обычный"), 76);
    bar.addComboBox(QStringLiteral("Times New Roman"), 128);
    bar.addComboBox(QStringLiteral("12"), 38);
    bar.addSeparator();
    for (Glyph glyph : {glyph::boldLetter, glyph::italicLetter, glyph::underlineLetter})
        bar.addButton(glyph);
    bar.addSeparator();
    bar.addButton(glyph::alignLeft);
    bar.addButton(glyph::alignCentre);
    bar.addButton(glyph::alignRight);
    bar.addButton(glyph::justify);
    bar.addSeparator();
    bar.addButton(glyph::numbering);
    bar.addButton(glyph::bullets);
}

void statusBar(QPainter& painter, QRect area)
{
    painter.fillRect(area, ink::silver);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // This has to come before the first statusField call, which measures its text with this font.
    painter.setFont(uiFont(captionPixels));
    // Both loops pass this position on from field to field, so the grey fields follow straight
    // after the black ones. The widths come from the texts and not from the area, which must have
    // room for all nine.
    int left = area.left() + 2;
    const QStringList current = {QStringLiteral("Стр. 1"), QStringLiteral("Разд 1"),
                                 QStringLiteral("1/1"),    QStringLiteral("На 2см"),
                                 QStringLiteral("Ст 1"),   QStringLiteral("Кол 1")};
    for (const QString& text : current)
        left = statusField(painter, left, area, text, ink::black);
    // Grey text shows these modes as switched off; their fields are sunken like the others.
    for (const QString& text :
         {QStringLiteral("ЗАП"), QStringLiteral("ИСПР"), QStringLiteral("ЗАМ")})
        left = statusField(painter, left, area, text, ink::grey);
}

void fontColourButton(QPainter& painter, QRect area)
{
    const QRect face(area.left(), area.top(), area.width() - 11, area.height());
    // The arrow part starts one pixel past the face's last, so the halves meet without overlap and
    // fill the area: with a width of 34 the face covers 0 to 22 and the arrow 23 to 33.
    const QRect arrow(face.right() + 1, area.top(), 11, area.height());
    drawGlyphButton(painter, face, glyph::fontColour, 1.0);
    drawRaisedBevel(painter, arrow);
    // Smoothing is switched on for the triangle alone and undone afterwards, so it does not reach
    // later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawDownTriangle(painter, QPointF(arrow.center().x() + 0.5, arrow.center().y() - 1), 3,
                     ink::black);
    painter.restore();
}

} // namespace panel
