/*
 * Turns files, raw bytes and images in memory into checked IncomingPicture values, shrinks them
 * and describes their size. PictureFromFile, PictureFromImage and ScaledToScreen all end in
 * PictureFromBytes, so naming, checking and trial decoding happen in one place. A picture that
 * cannot be read or written is reported by throwing ETestFileError.
 */
#include "editor/pictureintake.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

#include "core/picture/jpegpicture.h"
#include "testfile/picturecheck.h"
#include "testfile/safehtml.h"
#include "testfile/testfileerror.h"
#include "testfile/testfiles.h"
#include "testrun/testpictures.h"

namespace {

// Goes by the leading bytes, not by the file's name. Whatever is neither JPEG nor GIF is called
// png, even if it is no picture at all; refusing it is left to the steps after this one in
// PictureFromBytes.
QString KindExtension(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("GIF8"))
        return QStringLiteral("gif");
    return QStringLiteral("png");
}

// The file's own name where it may be a picture's, with the extension of
// what the bytes are; "picture" otherwise.
QString NameFor(const QString& fileName, const QByteArray& bytes)
{
    // Drops the folders and the last extension only, so "map.v2.jpeg" gives "map.v2".
    QString stem = QFileInfo(fileName).completeBaseName();
    stem.replace(QRegularExpression(QStringLiteral("[/\\\\:\\x00-\\x1f]")), QStringLiteral("_"));
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    // Cut before the extension is added, so a long name cannot lose it. A file "..photo.png"
    // holding JPEG bytes ends up as "photo.jpg".
    stem = stem.left(80);
    const QString name = (stem.isEmpty() ? QStringLiteral("picture") : stem) + QLatin1Char('.') +
                         KindExtension(bytes);
    return IsValidPictureName(name) ? name : QStringLiteral("picture.") + KindExtension(bytes);
}

QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Quality is set for JPEG alone; PNG loses nothing, and for it the setting would concern
    // compression.
    if (qstrcmp(format, "jpg") == 0)
        writer.setQuality(90);
    if (!writer.write(image))
        throw ETestFileError(QStringLiteral("Рисунок не удалось записать: %1")
                                 .arg(writer.errorString())
                                 .toStdString());
    return bytes;
}

} // namespace

// The name is settled first because both the check and the decoder are given it. The decoded image
// serves only to prove the picture readable and to give its size: the bytes kept are the ones that
// came in.
IncomingPicture PictureFromBytes(const QString& fileName, const QByteArray& bytes)
{
    const QString name = NameFor(fileName, bytes);
    CheckPicture(name, bytes);
    const QImage image = DecodeTestPicture(name, bytes);
    if (image.isNull())
        throw ETestFileError(
            QStringLiteral("Рисунок «%1» не читается: файл повреждён").arg(name).toStdString());
    return {name, bytes, image.size()};
}

IncomingPicture PictureFromFile(const QString& path)
{
    return PictureFromBytes(path, ReadBoundedFile(path, qint64(kMaxPictureFileBytes)));
}

IncomingPicture PictureFromImage(const QImage& image, const QString& name)
{
    if (image.isNull())
        throw ETestFileError("В буфере обмена нет рисунка");
    // Refused before it is encoded: the caps hold for a pasted image too,
    // and encoding a giant one would take the window's time first.
    if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide ||
        qint64(image.width()) * image.height() > kMaxPicturePixels)
        throw ETestFileError(QStringLiteral("Рисунок %1 × %2 слишком велик: можно не больше %3 "
                                            "точек по стороне и %4 точек всего")
                                 .arg(image.width())
                                 .arg(image.height())
                                 .arg(kMaxPictureSide)
                                 .arg(kMaxPicturePixels)
                                 .toStdString());
    // Checked as any file would be: the caps hold for a pasted image too.
    return PictureFromBytes(name, Encode(image, "png"));
}

// A picture of exactly 1600 × 1200 is not larger; one of 1600 × 1201 is, as one side is enough.
bool LargerThanScreen(QSize size)
{
    return size.width() > kScreenWidth || size.height() > kScreenHeight;
}

// Fits the picture into the screen box, so 3200 × 1800 becomes 1600 × 900. The scaling would also
// enlarge a smaller picture, so ask LargerThanScreen first. The result is encoded anew and goes
// through the checks again.
IncomingPicture ScaledToScreen(const IncomingPicture& picture)
{
    const QImage image =
        DecodeTestPicture(picture.name, picture.bytes)
            .scaled(kScreenWidth, kScreenHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const bool jpeg = KindExtension(picture.bytes) == QLatin1String("jpg");
    const QString name = QFileInfo(picture.name).completeBaseName() +
                         (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    return PictureFromBytes(name, Encode(image, jpeg ? "jpg" : "png"));
}

QString PictureSizeText(const IncomingPicture& picture)
{
    // Below 1024 KiB the size is shown in whole KiB, never less than 1, so 300 bytes read "1 КиБ";
    // from there on in MiB with one decimal, so 1536 KiB read "1,5 МиБ".
    const double kib = double(picture.bytes.size()) / 1024;
    const QLocale russian(QLocale::Russian);
    const QString size = kib < 1024
                             ? QStringLiteral("%1 КиБ").arg(std::max(1, qRound(kib)))
                             : QStringLiteral("%1 МиБ").arg(russian.toString(kib / 1024, 'f', 1));
    return QStringLiteral("%1 × %2, %3")
        .arg(picture.size.width())
        .arg(picture.size.height())
        .arg(size);
}
