#pragma once
// The pictures of the quiz: file name, pixel size and how to draw it.
#include <QPainter>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

struct PictureEntry {
    const char* fileName;
    QSize size;
    std::function<void(QPainter&, QRect)> draw;
};

const std::vector<PictureEntry>& pictureCatalogue();
