/*
 * Declares drawing functions that all take just the painter, so panels.cpp can pass them around as
 * Glyph values, to a toolbar strip or to drawGlyph. The caller chooses place and scale beforehand
 * through the painter's transform.
 */
#pragma once
// Toolbar glyphs of the spreadsheet and the word processor, each in the
// 16 x 16 unit box of drawkit.h.
#include <QPainter>

namespace glyph {
void newPage(QPainter& painter);
void openFolder(QPainter& painter);
void saveDisk(QPainter& painter);
void printer(QPainter& painter);
void printPreview(QPainter& painter);
void scissors(QPainter& painter);
void copyPages(QPainter& painter);
void pasteBoard(QPainter& painter);
void undoArrow(QPainter& painter);
// Mirrors undoArrow by flipping the painter's x axis, and leaves it flipped for whatever is drawn
// next.
void redoArrow(QPainter& painter);
void autoSum(QPainter& painter);
void sortAscending(QPainter& painter);
void sortDescending(QPainter& painter);
void chart(QPainter& painter);
void percentStyle(QPainter& painter);
void currencyStyle(QPainter& painter);
void thousandsStyle(QPainter& painter);
void formatPainter(QPainter& painter);
void alignLeft(QPainter& painter);
void alignCentre(QPainter& painter);
void alignRight(QPainter& painter);
void justify(QPainter& painter);
void boldLetter(QPainter& painter);
void italicLetter(QPainter& painter);
void underlineLetter(QPainter& painter);
void numbering(QPainter& painter);
void bullets(QPainter& painter);
void fontColour(QPainter& painter);
void pilcrow(QPainter& painter);
void padlock(QPainter& painter);
} // namespace glyph
