#include "picture/jpegpicture.h"

#include "errors.h"
#include "picture/jpegdecoder.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <utility>

namespace {

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

// The extension is looked for in the last path component only, so a dot in a
// folder name is not taken for one.
std::string_view ExtensionOf(std::string_view fileName)
{
    const std::size_t separator = fileName.find_last_of("/\\");
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return {};
    return fileName.substr(dot + 1);
}

std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

const char* KindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Bitmap: return "точечный рисунок (BMP)";
    case PictureKind::Icon: return "значок (ICO)";
    case PictureKind::Metafile: return "метафайл (EMF, WMF)";
    case PictureKind::Jpeg: return "JPEG";
    }
    return "?";
}

std::filesystem::path PathFromUtf8(const std::string& fileName)
{
    return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

[[noreturn]] void ThrowOpenError(const std::string& fileName, const char* reason)
{
    throw EFOpenError("Не удалось открыть файл рисунка " + Quoted(fileName) + ": " + reason);
}

const char* WhyNotReadable(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "файл не найден";
    if (error)
        return error == std::errc::permission_denied ? "нет доступа" : "файл недоступен";
    if (std::filesystem::is_directory(status))
        return "это папка, а не файл";
    // A pipe or a device could block or never end.
    if (!std::filesystem::is_regular_file(status))
        return "это не обычный файл";
    return nullptr;
}

std::vector<unsigned char> ReadWholeFile(const std::string& fileName)
{
    const std::filesystem::path path = PathFromUtf8(fileName);
    if (const char* reason = WhyNotReadable(path))
        ThrowOpenError(fileName, reason);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        ThrowOpenError(fileName, "нет доступа");
    if (size > kMaxPictureFileBytes)
        throw EInvalidGraphic("Файл рисунка " + Quoted(fileName) + " слишком велик: " + std::to_string(size)
                              + " байт (можно не более " + std::to_string(kMaxPictureFileBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ThrowOpenError(fileName, "нет доступа");
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        ThrowOpenError(fileName, "ошибка чтения");
    return bytes;
}

bool SizeAllowed(const JpegHeader& header)
{
    return header.width <= kMaxPictureSide && header.height <= kMaxPictureSide
        && static_cast<long long>(header.width) * header.height <= kMaxPicturePixels;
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
    if (extension.empty())
        throw EInvalidGraphic("У файла рисунка " + Quoted(fileName) + " нет расширения, вид рисунка неизвестен");
    throw EInvalidGraphic("Неизвестное расширение рисунка " + Quoted(extension) + " у файла "
                          + Quoted(fileName));
}

JpegPicture::JpegPicture(std::string name, std::vector<unsigned char> bytes, int width, int height)
    : name_(std::move(name)), bytes_(std::move(bytes)), width_(width), height_(height)
{
}

JpegPicture JpegPicture::LoadFromFile(const std::string& fileName)
{
    const PictureKind kind = PictureKindFromFileName(fileName);
    if (kind != PictureKind::Jpeg)
        throw EInvalidGraphic("Файл рисунка " + Quoted(fileName) + ": вид рисунка «" + KindName(kind)
                              + "» не поддерживается");
    return FromBytes(fileName, ReadWholeFile(fileName));
}

JpegPicture JpegPicture::FromBytes(std::string name, std::vector<unsigned char> bytes)
{
    if (bytes.empty())
        return JpegPicture(std::move(name), {}, 0, 0);
    JpegHeader header;
    const std::string problem = ReadJpegHeader(bytes, header);
    if (!problem.empty())
        throw EInvalidGraphic("Неверный заголовок рисунка JPEG в файле " + Quoted(name) + ": " + problem);
    if (!SizeAllowed(header))
        throw EInvalidGraphic("Рисунок " + Quoted(name) + " слишком велик: " + std::to_string(header.width)
                              + " × " + std::to_string(header.height) + " точек (можно не более "
                              + std::to_string(kMaxPictureSide) + " по стороне и "
                              + std::to_string(kMaxPicturePixels / 1'000'000) + " млн точек)");
    return JpegPicture(std::move(name), std::move(bytes), header.width, header.height);
}

JpegPicture::Decoded JpegPicture::decode() const
{
    Decoded decoded;
    if (empty())
        return decoded;
    const std::string problem = DecodeJpegToRgb(bytes_, decoded);
    if (!problem.empty())
        decoded.error = "Ошибка в данных рисунка " + Quoted(name_) + ": " + problem;
    return decoded;
}
