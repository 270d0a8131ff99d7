#pragma once
// What the paper tests share: a small test of every question type with
// plain texts (so each can be found again in a PDF's text) and a picture,
// and what poppler's tools read from a PDF.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "editor/papervariants.h"
#include "testfile/test.h"

// Shuffles questions and options; q-square and q-triangle are a group
// drawing one; q-single shows pie.png.
Test PaperTest();
PaperPictures PaperTestPictures();

// The text of a PDF as pdftotext gives it, simplified to single spaces.
QString PdfText(const QString& pdf);
// pdffonts' lines for each font: name, type, encoding, emb, sub, uni, object.
QStringList PdfFonts(const QString& pdf);
// The sides ("64x48") of each picture pdfimages finds drawn on the pages.
QStringList PdfPictureSizes(const QString& pdf);
