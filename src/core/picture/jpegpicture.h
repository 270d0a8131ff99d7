#pragma once
// Picture files of questions and answers: the kind by file name, the JPEG
// header check at load time and the full decode on first paint.
#include <string>
#include <string_view>
#include <vector>

// Picture kinds chosen by the file name's extension (text after the last
// '.', any case): "bmp" bitmap, "ico" icon, "emf"/"wmf" metafile, "jpg"/"jpeg"
// JPEG. Anything else, or no extension, throws EInvalidGraphic naming the
// file and the extension.
enum class PictureKind { Bitmap, Icon, Metafile, Jpeg };
PictureKind PictureKindFromFileName(std::string_view fileName);

// Headers larger than these are refused at load, so a small hostile file
// cannot make the first paint allocate or decode gigabytes.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr long long kMaxPicturePixels = 24'000'000;
// Larger files are refused before they are read into memory.
inline constexpr unsigned long long kMaxPictureFileBytes = 128ULL * 1024 * 1024;

class JpegPicture {
public:
    // Loads a picture file named relative to the working directory (UTF-8
    // name). Only the header is read; it gives the size. Throws
    // EInvalidGraphic for a kind other than JPEG (before the file is opened),
    // a file over kMaxPictureFileBytes, an invalid header or a header over the
    // size limits; EFOpenError for a missing or unreadable file (or one that
    // is not a regular file). A zero-length file is an empty picture.
    static JpegPicture LoadFromFile(const std::string& fileName);
    // The same checks on bytes already in memory; `name` is used in messages.
    static JpegPicture FromBytes(std::string name, std::vector<unsigned char> bytes);

    bool empty() const { return bytes_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }

    struct Decoded {
        int width = 0, height = 0;
        std::vector<unsigned char> rgb; // width*height*3, row-major RGB888
        int rowsDecoded = 0;            // rows [0, rowsDecoded) are picture; the caller fills the rest
        std::string error;              // empty when the whole picture decoded
    };
    // Decodes the whole picture to RGB. Never throws for faulty data: the
    // first error is returned in `error` (Russian, naming the file) and the
    // rows decoded before it are kept.
    Decoded decode() const;

private:
    JpegPicture(std::string name, std::vector<unsigned char> bytes, int width, int height);

    std::string name_;
    std::vector<unsigned char> bytes_;
    int width_ = 0;
    int height_ = 0;
};
