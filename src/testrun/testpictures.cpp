/*
 * Turns a picture's bytes into a QImage: CheckPicture sees the bytes first, then the name's ending
 * picks the decoder. Failure comes out as a null image, with no exception of the program's own
 * passed on, so one bad picture does not stop a batch. The batch form runs the same function on a
 * pool thread and keeps a null entry under the name of a picture that failed.
 */
#include "testrun/testpictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include "base/errors.h"
#include "core/picture/jpegpicture.h"
#include "testfile/picturecheck.h"

namespace {

QImage DecodeJpeg(const QString& name, const QByteArray& bytes)
{
    const JpegPicture picture = JpegPicture::FromBytes(
        name.toStdString(), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    JpegPicture::Decoded decoded = picture.decode();
    // A picture cut short counts as failed: 90 rows decoded of 100 give a null image, not a part.
    if (!decoded.error.empty() || decoded.rowsDecoded < decoded.height)
        return {};
    // The rows are packed, so their length is passed: at 5 points wide a row is 15 bytes, where
    // QImage by itself expects 16.
    QImage image(decoded.rgb.data(), decoded.width, decoded.height, decoded.width * 3,
                 QImage::Format_RGB888);
    // The image above borrows the bytes of `decoded`, which go at the return; the copy owns its
    // own.
    return image.copy();
}

QImage DecodeWithQt(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // In megabytes; the header check keeps the points far below it.
    reader.setAllocationLimit(128);
    return reader.read();
}

} // namespace

QImage DecodeTestPicture(const QString& name, const QByteArray& bytes)
{
    try {
        CheckPicture(name, bytes);
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
            name.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
            return DecodeJpeg(name, bytes);
        return DecodeWithQt(bytes);
    } catch (const Exception&) {
        return {};
    }
}

QFuture<std::map<QString, QImage>> DecodeTestPictures(std::map<QString, QByteArray> pictures)
{
    return QtConcurrent::run([pictures = std::move(pictures)] {
        std::map<QString, QImage> images;
        for (const auto& [name, bytes] : pictures)
            images[name] = DecodeTestPicture(name, bytes);
        return images;
    });
}
