#pragma once
// Picture files of questions and answers: the kind by file name, the JPEG
// header check at load time and the full decode on first paint.
#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ByteSource;

// Picture kinds chosen by the file name's extension (text after the last
// '.', any case): "bmp" bitmap, "ico" icon, "emf"/"wmf" metafile, "jpg"/"jpeg"
// JPEG. Anything else, or no extension, throws EInvalidGraphic naming the
// file and the extension.
enum class PictureKind { Bitmap, Icon, Metafile, Jpeg };
PictureKind PictureKindFromFileName(std::string_view fileName);

// Headers larger than these are refused at load, so a small hostile file
// cannot make the first paint allocate or decode gigabytes.
// The fuzzer's build, several times slower under its sanitizers, refuses
// from a twelfth of the points, so that any work the caps fail to bound
// still shows as a time-out of one second.
inline constexpr int kMaxPictureSide = 8192;
#ifdef ZACHET_FUZZ_CAPS
inline constexpr long long kMaxPicturePixels = 2'000'000;
#else
inline constexpr long long kMaxPicturePixels = 24'000'000;
#endif
// Larger files are refused unread: decoding is mostly reading the coded
// data, so the file's size bounds the work. A phone's 12-million-point
// photograph takes 3 to 8 MB. Files coded in several scans (progressive) or
// with arithmetic coding cost more a byte and have lower caps, checked when
// the header is read for the decode (see jpegdecoder.h).
inline constexpr unsigned long long kMaxPictureFileBytes = 8ULL * 1024 * 1024;

// What of a picture is decoded: the picture at scale/8 of its size (see
// JpegScaleToFill), and of that only the top-left width × height points,
// where the rest cannot show.
struct JpegPart {
    int scale = 8;
    int width = INT_MAX;
    int height = INT_MAX;
};

class JpegPicture {
public:
    // Checks the header of bytes already in memory (see LoadPictureFile in
    // reading/picturefile.h for a file); `name` is used in messages.
    static JpegPicture FromBytes(std::string name, std::vector<unsigned char> bytes);
    // The same checks on any source of bytes.
    static JpegPicture FromSource(std::string name, std::shared_ptr<const ByteSource> source);

    bool empty() const { return source_ == nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }

    struct Decoded {
        int width = 0, height = 0;
        std::vector<unsigned char> rgb; // width*rowsDecoded*3, row-major RGB888
        int rowsDecoded = 0; // rows [0, rowsDecoded) are picture; the caller fills the rest
        std::string error; // empty when the whole picture decoded or the decode was cancelled
        bool cancelled = false;
    };
    // Decodes `part` of the picture to RGB, reading the file again piece by
    // piece; the result's width and height are those of the part. Never
    // throws for faulty data: the first error is returned in `error`
    // (Russian, naming the file) and the rows decoded before it are kept. A
    // part needing more memory than kMaxJpegDecodeBytes is refused that way
    // before anything is decoded, one needing more work than
    // kMaxJpegBlockVisits as soon as the count goes over. Safe on any thread;
    // when `cancel` is given and becomes set, the decode stops soon with
    // `cancelled` set.
    Decoded decode(const std::atomic<bool>* cancel = nullptr, JpegPart part = {}) const;

private:
    JpegPicture(std::string name, std::shared_ptr<const ByteSource> source, int width, int height);

    std::string name_;
    std::shared_ptr<const ByteSource> source_; // null for an empty picture
    int width_ = 0;
    int height_ = 0;
};
