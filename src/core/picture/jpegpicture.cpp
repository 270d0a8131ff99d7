/*
 * Recognises the kind of picture from a file name, and loads and decodes JPEG pictures. Loading
 * checks the byte count, then the header, then the dimensions, and throws EInvalidGraphic on the
 * first failure; the rows are not decoded yet. Decoding later reads the same source again and
 * reports trouble in its result instead of through that exception, so damage beyond the header
 * shows up only then.
 */
#include "core/picture/jpegpicture.h"

#include "base/errors.h"
#include "core/picture/bytesource.h"
#include "core/picture/jpegdecoder.h"
#include "core/picture/picturetext.h"

#include <utility>

namespace {

// The extension is looked for in the last path component only, so a dot in a
// folder name is not taken for one.
std::string_view ExtensionOf(std::string_view fileName)
{
    const std::size_t separator = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    // In "a.b/photo" the dot is at 1 and the separator at 3, so there is no extension.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return {};
    // For "photo." dot + 1 equals the length, which substr accepts, giving an empty view. The
    // result points into the caller's characters and must not outlive them.
    return fileName.substr(dot + 1);
}

// Only A to Z change, whatever the C locale; the bytes of UTF-8 letters pass through untouched.
std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool SizeAllowed(const JpegHeader& header)
{
    // The product is taken in 64 bits so that two large sides cannot overflow int. Both limits are
    // needed: one bounds a long thin picture, the other the total area.
    return header.width <= kMaxPictureSide && header.height <= kMaxPictureSide &&
           static_cast<long long>(header.width) * header.height <= kMaxPicturePixels;
}

} // namespace

PictureKind PictureKindFromFileName(std::string_view fileName)
{
    const std::string_view extension = ExtensionOf(fileName);
    const std::string lower = AsciiLower(extension);
    if (lower == "bmp")
        return PictureKind::Bitmap;
    if (lower == "ico")
        return PictureKind::Icon;
    if (lower == "emf" || lower == "wmf")
        return PictureKind::Metafile;
    if (lower == "jpg" || lower == "jpeg")
        return PictureKind::Jpeg;
    // Reached both without a dot and with a trailing one.
    if (extension.empty())
        throw EInvalidGraphic("У файла рисунка " + Quoted(fileName) +
                              " нет расширения, вид рисунка неизвестен");
    throw EInvalidGraphic("Неизвестное расширение рисунка " + Quoted(extension) + " у файла " +
                          Quoted(fileName));
}

JpegPicture::JpegPicture(std::string name, std::shared_ptr<const ByteSource> source, int width,
                         int height)
    : name_(std::move(name)), source_(std::move(source)), width_(width), height_(height)
{}

JpegPicture JpegPicture::FromBytes(std::string name, std::vector<unsigned char> bytes)
{
    return FromSource(std::move(name), std::make_shared<MemoryBytes>(std::move(bytes)));
}

JpegPicture JpegPicture::FromSource(std::string name, std::shared_ptr<const ByteSource> source)
{
    // A source of no bytes is a valid empty picture, not an error: it is kept as a null source of
    // size 0 × 0. This must precede the header read, which would fail on it.
    if (source->size() == 0)
        return JpegPicture(std::move(name), nullptr, 0, 0);
    if (source->size() > kMaxPictureFileBytes)
        throw EInvalidGraphic(
            "Файл рисунка " + Quoted(name) + " слишком велик: " + std::to_string(source->size()) +
            " байт (можно не более " + std::to_string(kMaxPictureFileBytes) + ")");
    JpegHeader header;
    const std::string problem = ReadJpegHeader(*source, header);
    if (!problem.empty())
        throw EInvalidGraphic("Неверный заголовок рисунка JPEG в файле " + Quoted(name) + ": " +
                              problem);
    if (!SizeAllowed(header))
        throw EInvalidGraphic("Рисунок " + Quoted(name) +
                              " слишком велик: " + std::to_string(header.width) + " × " +
                              std::to_string(header.height) + " точек (можно не более " +
                              std::to_string(kMaxPictureSide) + " по стороне и " +
                              std::to_string(kMaxPicturePixels / 1'000'000) + " млн точек)");
    // The name is moved only here, because the error messages above still need it.
    return JpegPicture(std::move(name), std::move(source), header.width, header.height);
}

JpegPicture::Decoded JpegPicture::decode(const std::atomic<bool>* cancel, JpegPart part) const
{
    Decoded decoded;
    if (empty())
        return decoded;
    // The size found at load goes in as the expected one, so a source whose header has changed
    // since ends as a Fault. Rows finished before a stop remain in `decoded` beside the error or
    // the cancelled flag.
    const DecodeOutcome outcome =
        DecodeJpegToRgb(*source_, {width_, height_}, part, decoded, cancel);
    switch (outcome.stop) {
    case DecodeStop::None: break;
    // A cancel sets only the flag and leaves the error text alone, so callers can tell it from a
    // failure.
    case DecodeStop::Cancelled: decoded.cancelled = true; break;
    case DecodeStop::TooCostly:
        decoded.error =
            "Рисунок " + Quoted(name_) + " слишком трудоёмок для показа: " + outcome.message;
        break;
    case DecodeStop::Fault:
        decoded.error = "Ошибка в данных рисунка " + Quoted(name_) + ": " + outcome.message;
        break;
    }
    return decoded;
}
