#pragma once
// Paper copies of a teacher's test, for a class without computers: each
// variant drawn and shuffled as a pupil's run would be (testfile/testrun.h)
// from a seed of its own and numbered, its options lettered А, Б, В…, and
// a key sheet per variant with the right answers in that variant's order;
// printed on a printer or into a PDF, fonts embedded.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

#include "testfile/test.h"
#include "testfile/testrun.h"

class QPagedPaintDevice;

struct PaperVariant {
    int number = 0; // from 1
    std::vector<AskedItem> items;
};

// `count` variants of `test`, the first drawn from `firstSeed`, each next
// from the seed after.
std::vector<PaperVariant> MakePaperVariants(const Test& test, int count, std::uint64_t firstSeed);

// The option's mark on paper: А, Б, В… (the letters a Russian test uses,
// without Ё, Й, Ъ, Ы, Ь), numbers past them.
QString OptionMark(std::size_t index);

struct KeyLine {
    int number = 0; // the question's number in its variant
    QString answer; // Russian, e.g. "Б", "1 — В, 2 — А", "0,25 ± 0,001"
};

// The right answers of each question `variant` asks, in its order;
// descriptions have neither a number nor a line. Empty for a pupils' copy.
std::vector<KeyLine> VariantKey(const Test& test, const PaperVariant& variant);

// The decoded pictures the texts name, by name.
using PaperPictures = std::map<QString, QImage>;

// The variants, each from a page of its own, then, `withKeys` and the test
// holding its key, their key sheets, on `device`; pictures scaled to fit
// the page.
void PrintPaper(const Test& test, const std::vector<PaperVariant>& variants, bool withKeys,
                const PaperPictures& pictures, QPagedPaintDevice& device);

// The same as a PDF document, A4.
QByteArray PaperPdf(const Test& test, const std::vector<PaperVariant>& variants, bool withKeys,
                    const PaperPictures& pictures);
