// Loading a picture from a file: the kind by name, then one open that is
// kept for the decode.
#include "reading/picturefile.h"

#include "base/errors.h"
#include "core/picture/bytesource.h"
#include "core/picture/picturetext.h"
#include "platform/readonlyfile.h"

#include <algorithm>

namespace {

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

const char* Reason(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::NotFound: return "файл не найден";
    case OpenFailure::AccessDenied: return "нет доступа";
    case OpenFailure::Directory: return "это папка, а не файл";
    case OpenFailure::SymbolicLink: // only where links are refused, which pictures never ask for
    case OpenFailure::NotRegularFile: return "это не обычный файл";
    case OpenFailure::None:
    case OpenFailure::Other: break;
    }
    return "файл недоступен";
}

// The opened file as the decoder's source of bytes; it never reads past the
// size the file had when it was checked.
class FileBytes final : public ByteSource {
public:
    explicit FileBytes(const std::string& fileName) : file_(fileName) {}
    OpenFailure failure() const { return file_.failure(); }
    std::uint64_t size() const override { return file_.size(); }
    std::optional<std::size_t> ReadAt(std::uint64_t offset, unsigned char* into,
                                      std::size_t count) const override
    {
        if (offset >= file_.size())
            return 0;
        return file_.ReadAt(
            offset, into,
            static_cast<std::size_t>(std::min<std::uint64_t>(count, file_.size() - offset)));
    }

private:
    ReadOnlyFile file_;
};

} // namespace

JpegPicture LoadPictureFile(const std::string& fileName)
{
    const PictureKind kind = PictureKindFromFileName(fileName);
    if (kind != PictureKind::Jpeg)
        throw EInvalidGraphic("Файл рисунка " + Quoted(fileName) + ": вид рисунка «" +
                              KindName(kind) + "» не поддерживается");
    auto file = std::make_shared<FileBytes>(fileName);
    if (file->failure() != OpenFailure::None)
        throw EFOpenError("Не удалось открыть файл рисунка " + Quoted(fileName) + ": " +
                          Reason(file->failure()));
    return JpegPicture::FromSource(fileName, std::move(file));
}
