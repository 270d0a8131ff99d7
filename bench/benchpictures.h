#pragma once
// The pictures the test-file benchmarks put into their tests: each its own
// size, so no two are alike.
#include <QByteArray>
#include <QString>

struct BenchPicture {
    QString name;
    QByteArray bytes;
};

// Picture `i`: 160 × 120 to 316 × 216 points (40 widths × 25 heights);
// every fourth a PNG drawn here, the others JPEG photographs; a quarter of
// the names Cyrillic with a space.
BenchPicture MakeBenchPicture(int i);
