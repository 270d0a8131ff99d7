/*
 * Vets one picture by its name and leading bytes. CheckPicture takes the kind from the extension,
 * bounds the byte count, makes sure the content is of the same kind and then runs the check for
 * that kind. PNG and GIF have their sides read from fixed header offsets and passed to CheckSides,
 * while JPEG is left to JpegPicture. Refuse never returns, so each check can assume that those
 * before it passed.
 */
#include "testfile/picturecheck.h"

#include <QtEndian>

#include "base/errors.h"
#include "core/picture/jpegpicture.h"
#include "testfile/testfileerror.h"

namespace {

enum class Kind { Jpeg, Png, Gif, Unknown };

Kind KindByName(const QString& name)
{
    // The last dot-separated part decides, in lower case: "map.old.PNG" gives "png".
    const QString extension = name.section(QLatin1Char('.'), -1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return Kind::Jpeg;
    if (extension == QLatin1String("png"))
        return Kind::Png;
    if (extension == QLatin1String("gif"))
        return Kind::Gif;
    return Kind::Unknown;
}

Kind KindByContent(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return Kind::Jpeg;
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return Kind::Png;
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return Kind::Gif;
    return Kind::Unknown;
}

[[noreturn]] void Refuse(const QString& name, const QString& why)
{
    throw ETestFileError(QStringLiteral("Рисунок «%1»: %2").arg(name, why).toStdString());
}

void CheckSides(const QString& name, long long width, long long height)
{
    if (width <= 0 || height <= 0)
        Refuse(name, QStringLiteral("неверный заголовок (размер %1 × %2)").arg(width).arg(height));
    // The sides are tested before the product, so the multiplication happens only for sides within
    // the cap. PNG sides can be as large as 32 bits allow.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
        Refuse(name, QStringLiteral("слишком велик: %1 × %2 точек (можно не более %3 по стороне "
                                    "и %4 точек)")
                         .arg(width)
                         .arg(height)
                         .arg(kMaxPictureSide)
                         .arg(kMaxPicturePixels));
}

// PNG: the signature, then the IHDR chunk with the sides, big-endian.
void CheckPng(const QString& name, const QByteArray& bytes)
{
    // 8 signature bytes, 4 of chunk length, 4 of chunk type and two 4-byte sides make 24, so the
    // reads at 16 and 20 stay inside the data.
    if (bytes.size() < 24 || bytes.mid(12, 4) != "IHDR")
        Refuse(name, QStringLiteral("неверный заголовок PNG"));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    CheckSides(name, qFromBigEndian<quint32>(data + 16), qFromBigEndian<quint32>(data + 20));
}

// GIF: the logical screen's sides, little-endian, after the signature.
void CheckGif(const QString& name, const QByteArray& bytes)
{
    // The 6-byte signature and two 2-byte sides make 10. Bytes 40 01 (hex) at offset 6 mean a
    // width of 0x0140, or 320.
    if (bytes.size() < 10)
        Refuse(name, QStringLiteral("неверный заголовок GIF"));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    CheckSides(name, qFromLittleEndian<quint16>(data + 6), qFromLittleEndian<quint16>(data + 8));
}

void CheckJpeg(const QString& name, const QByteArray& bytes)
{
    try {
        // The parsed picture is dropped; the call is made for the exception it throws on bad data,
        // which is turned into the error type the other kinds use.
        JpegPicture::FromBytes(name.toStdString(),
                               std::vector<unsigned char>(bytes.begin(), bytes.end()));
    } catch (const EInvalidGraphic& error) {
        throw ETestFileError(error.what());
    }
}

} // namespace

void CheckPicture(const QString& name, const QByteArray& bytes)
{
    const Kind kind = KindByName(name);
    if (kind == Kind::Unknown)
        Refuse(name, QStringLiteral("рисунки теста бывают только JPEG, PNG и GIF "
                                    "(.jpg, .jpeg, .png, .gif)"));
    if (bytes.isEmpty())
        Refuse(name, QStringLiteral("файл пуст"));
    if (static_cast<unsigned long long>(bytes.size()) > kMaxPictureFileBytes)
        Refuse(name, QStringLiteral("слишком велик: %1 байт (можно не более %2)")
                         .arg(bytes.size())
                         .arg(kMaxPictureFileBytes));
    // A PNG renamed to .jpg stops here. CheckPng and CheckGif rely on this test and don't look at
    // the signature again.
    if (KindByContent(bytes) != kind)
        Refuse(name, QStringLiteral("содержимое не того вида, что называет расширение имени"));
    switch (kind) {
    case Kind::Jpeg: CheckJpeg(name, bytes); break;
    case Kind::Png: CheckPng(name, bytes); break;
    case Kind::Gif: CheckGif(name, bytes); break;
    case Kind::Unknown: break;
    }
}
