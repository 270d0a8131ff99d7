#pragma once
// Pictures made of several parts: toolbars, bars, menus, the paint
// program's boxes. Each fills the whole area it is given.
#include <QPainter>
#include <QRect>

namespace panel {
void spreadsheetToolbar(QPainter& painter, QRect area);
void formulaBar(QPainter& painter, QRect area);
void lockedToolbar(QPainter& painter, QRect area);
void addRemoveButtonsMenu(QPainter& painter, QRect area);
void singleButtonToolbar(QPainter& painter, QRect area);
void paintToolBox(QPainter& painter, QRect area);
void colourPalette(QPainter& painter, QRect area);
void lineWidthChooser(QPainter& painter, QRect area);
void formattingToolbar(QPainter& painter, QRect area);
void statusBar(QPainter& painter, QRect area);
void fontColourButton(QPainter& painter, QRect area);
} // namespace panel
