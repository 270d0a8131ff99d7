/*
 * Derives a test picture's name, size and format from its number alone and encodes it in memory,
 * as a PNG through Qt or as a JPEG through EncodeJpeg.
 */
#include "benchpictures.h"

#include <QBuffer>
#include <QImage>

#include <vector>

#include "jpegsamples.h"

BenchPicture MakeBenchPicture(int i)
{
    // The width runs through its 40 values before the height moves on, so sizes repeat after 1,000
    // pictures: i = 41 gives 164 × 124, and i = 1000 is 160 × 120 again.
    const int width = 160 + i % 40 * 4;
    const int height = 120 + i / 40 % 25 * 4;
    const QString stem = i % 4 == 1 ? QStringLiteral("рисунок %1").arg(i, 4, 10, QLatin1Char('0'))
                                    : QStringLiteral("ris-%1").arg(i, 4, 10, QLatin1Char('0'));
    if (i % 4 == 3) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb((x * 7 + i) % 256, (y * 5 + i / 3) % 256, (x ^ y) % 256));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return {stem + QStringLiteral(".png"), buffer.data()};
    }
    JpegOptions options;
    options.width = width;
    options.height = height;
    options.fill = Fill::PhotographLike;
    options.quality = 85;
    const std::vector<unsigned char> jpeg = EncodeJpeg(options);
    return {stem + QStringLiteral(".jpg"),
            QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size()))};
}
