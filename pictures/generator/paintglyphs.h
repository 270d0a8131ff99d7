#pragma once
// Tool glyphs of the paint program's tool box, each in the 16 x 16 unit box
// of drawkit.h.
#include <QPainter>

namespace glyph {
void freeSelect(QPainter& painter);
void rectSelect(QPainter& painter);
void eraser(QPainter& painter);
void fillBucket(QPainter& painter);
void pickColour(QPainter& painter);
void magnifier(QPainter& painter);
void pencil(QPainter& painter);
void brush(QPainter& painter);
void airbrush(QPainter& painter);
void textTool(QPainter& painter);
void lineTool(QPainter& painter);
void curveTool(QPainter& painter);
void rectangleTool(QPainter& painter);
void polygonTool(QPainter& painter);
void ellipseTool(QPainter& painter);
void roundedRectTool(QPainter& painter);
} // namespace glyph
