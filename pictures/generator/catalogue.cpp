/*
 * Builds the table that ties each picture's file name to its pixel size and a function that draws
 * it. Three lists, for spreadsheet, paint and word processor questions, are joined into one vector
 * on the first call of pictureCatalogue and kept for the rest of the run. The helpers answer and
 * question wrap a bare glyph in a button, while composite takes a function that draws the whole
 * picture itself.
 */
#include "catalogue.h"

#include "drawkit.h"
#include "officeglyphs.h"
#include "paintglyphs.h"
#include "panels.h"

namespace {

// Answer pictures stand beside a radio button in rows 48 pixels apart;
// 40 pixels leave a gap to the next row and show the glyph doubled.
const QSize answerButton{40, 40};
// Question pictures end 24 pixels down, where the question text begins.
const QSize questionButton{24, 24};

// At scale 2 the 16-unit glyph is 32 pixels wide, which leaves a margin of 4 on each side of the
// 40-pixel button. The file name is kept as a bare pointer, so it must outlive the entry, as a
// string literal does.
PictureEntry answer(const char* fileName, Glyph glyph)
{
    return {fileName, answerButton,
            [glyph](QPainter& painter, QRect area) { drawGlyphButton(painter, area, glyph, 2.0); }};
}

// Drawn at native size: 16 pixels of glyph in 24 again leave 4 on each side.
PictureEntry question(const char* fileName, Glyph glyph)
{
    return {fileName, questionButton,
            [glyph](QPainter& painter, QRect area) { drawGlyphButton(painter, area, glyph, 1.0); }};
}

PictureEntry composite(const char* fileName, QSize size, void (*draw)(QPainter&, QRect))
{
    return {fileName, size, draw};
}

std::vector<PictureEntry> spreadsheetPictures()
{
    // As tall as an answer button, so these wide choices fit the same 48-pixel rows.
    const QSize choice{200, 40};
    return {
        answer("1121.jpg", glyph::sortAscending),
        answer("1122.jpg", glyph::sortDescending),
        answer("1123.jpg", glyph::autoSum),
        answer("1131.jpg", glyph::printer),
        answer("1132.jpg", glyph::saveDisk),
        answer("1133.jpg", glyph::printPreview),
        answer("1141.jpg", glyph::undoArrow),
        answer("1142.jpg", glyph::redoArrow),
        answer("1143.jpg", glyph::scissors),
        composite("1151.jpg", {424, 26}, panel::spreadsheetToolbar),
        composite("1152.jpg", {330, 26}, panel::formulaBar),
        composite("1161.jpg", choice, panel::lockedToolbar),
        composite("1162.jpg", choice, panel::addRemoveButtonsMenu),
        composite("1163.jpg", choice, panel::singleButtonToolbar),
        answer("1171.jpg", glyph::percentStyle),
        answer("1172.jpg", glyph::currencyStyle),
        answer("1173.jpg", glyph::thousandsStyle),
    };
}

std::vector<PictureEntry> paintPictures()
{
    return {
        composite("2141.jpg", {164, 44}, panel::paintToolBox),
        composite("2142.jpg", {264, 38}, panel::colourPalette),
        composite("2143.jpg", {40, 44}, panel::lineWidthChooser),
        question("2220.jpg", glyph::airbrush),
    };
}

std::vector<PictureEntry> wordPictures()
{
    // Some glyphs serve two files, such as the printer in 3111.jpg and 1131.jpg, so changing one
    // alters both pictures. File names must stay distinct over all three lists, since nothing here
    // checks for duplicates.
    return {
        answer("3111.jpg", glyph::printer),
        answer("1112.jpg", glyph::openFolder),
        answer("1113.jpg", glyph::printPreview),
        answer("3121.jpg", glyph::undoArrow),
        answer("3122.jpg", glyph::redoArrow),
        answer("3123.jpg", glyph::formatPainter),
        answer("3131.jpg", glyph::alignLeft),
        answer("3132.jpg", glyph::alignRight),
        answer("3133.jpg", glyph::alignCentre),
        composite("3151.jpg", {484, 26}, panel::formattingToolbar),
        composite("3152.jpg", {400, 22}, panel::statusBar),
        composite("3230.jpg", {34, 24}, panel::fontColourButton),
        question("3310.jpg", glyph::pilcrow),
    };
}

std::vector<PictureEntry> allPictures()
{
    std::vector<PictureEntry> pictures = spreadsheetPictures();
    for (auto part : {paintPictures(), wordPictures()})
        pictures.insert(pictures.end(), part.begin(), part.end());
    return pictures;
}

} // namespace

const std::vector<PictureEntry>& pictureCatalogue()
{
    // Built once, so the returned reference and the entries behind it stay valid between calls.
    static const std::vector<PictureEntry> pictures = allPictures();
    return pictures;
}
