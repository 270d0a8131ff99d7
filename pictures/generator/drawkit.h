#pragma once
// Shared drawing vocabulary of the pictures: the sixteen classic colours,
// button bevels, fonts and glyphs. A glyph is drawn in a 16 x 16 unit box
// with its one-unit strokes centred on half units, so that it stays crisp
// both at its native size and doubled on the answer buttons.
#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QString>

#include <initializer_list>

namespace ink {
inline const QColor black{0, 0, 0};
inline const QColor grey{128, 128, 128};
inline const QColor silver{192, 192, 192};
inline const QColor white{255, 255, 255};
inline const QColor maroon{128, 0, 0};
inline const QColor red{255, 0, 0};
inline const QColor olive{128, 128, 0};
inline const QColor yellow{255, 255, 0};
inline const QColor green{0, 128, 0};
inline const QColor lime{0, 255, 0};
inline const QColor teal{0, 128, 128};
inline const QColor cyan{0, 255, 255};
inline const QColor navy{0, 0, 128};
inline const QColor blue{0, 0, 255};
inline const QColor purple{128, 0, 128};
inline const QColor magenta{255, 0, 255};
inline const QColor brown{128, 64, 0};
inline const QColor paleYellow{255, 255, 160};
inline const QColor paleCyan{200, 255, 255};
} // namespace ink

// Draws one glyph into the 16 x 16 unit box at the painter's origin.
using Glyph = void (*)(QPainter&);

constexpr int glyphUnits = 16;

// Draws the glyph with its box's top left corner at `origin`, `scale` pixels per unit.
void drawGlyph(QPainter& painter, Glyph glyph, QPointF origin, qreal scale);

// "Liberation Sans" at the given pixel size, antialiased.
QFont uiFont(qreal pixelSize, bool bold = false, bool italic = false);

void drawRaisedBevel(QPainter& painter, QRect area);
void drawPressedBevel(QPainter& painter, QRect area);
void drawSunkenBevel(QPainter& painter, QRect area);
void drawThinRaised(QPainter& painter, QRect area);
void drawThinSunken(QPainter& painter, QRect area);

// A push button of the whole area with the glyph centred on it.
void drawGlyphButton(QPainter& painter, QRect area, Glyph glyph, qreal scale);

// Strokes a one-unit line through the points.
void strokeLine(QPainter& painter, std::initializer_list<QPointF> points, const QColor& colour);

// Fills the polygon and outlines it with a one-unit black line.
void outlinedPolygon(QPainter& painter, std::initializer_list<QPointF> points, const QColor& fill);

void outlinedRect(QPainter& painter, QRectF box, const QColor& fill);

// Text centred in the box, in the given colour and font.
void centredText(QPainter& painter, QRectF box, const QString& text, const QFont& font,
                 const QColor& colour);

// A small pixel pattern: each row a string, '#' a filled unit.
void drawPattern(QPainter& painter, QPointF topLeft, std::initializer_list<const char*> rows,
                 const QColor& colour);

// A filled triangle pointing down, as on drop-down buttons.
void drawDownTriangle(QPainter& painter, QPointF topCentre, qreal halfWidth, const QColor& colour);
