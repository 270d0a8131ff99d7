#include "picture/jpegdecoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace {

constexpr std::size_t kMessageSize = 256;
static_assert(kMessageSize >= JMSG_LENGTH_MAX);

// libjpeg reports an error by calling error_exit, which must not return.
// Ours jumps back to the setjmp of the running Session operation, as
// libjpeg's own example does: a C++ exception must not unwind through
// libjpeg's C frames, and the process must not end.
struct ErrorManager {
    jpeg_error_mgr pub; // first, so libjpeg's pointer to it is a pointer to us
    std::jmp_buf jump;
    char message[kMessageSize];
};

ErrorManager& ErrorsOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    ErrorManager& errors = ErrorsOf(cinfo);
    errors.pub.format_message(cinfo, errors.message);
    std::longjmp(errors.jump, 1);
}

// Warnings about corrupt but decodable data are only counted by libjpeg;
// printing them to stderr would mean nothing to the user.
void IgnoreMessage(j_common_ptr) {}

void CheckScanCount(j_common_ptr cinfo)
{
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans)
        return;
    ErrorManager& errors = ErrorsOf(cinfo);
    std::snprintf(errors.message, kMessageSize, "слишком много проходов в прогрессивном JPEG (более %d)",
                  kMaxJpegScans);
    std::longjmp(errors.jump, 1);
}

// The source is the whole file in memory, so a request for more data means
// the data ended early. That is an error rather than a made-up end marker:
// rows after the break must not pass for picture.
void NoSourceAction(j_decompress_ptr) {}

boolean FailAtDataEnd(j_decompress_ptr cinfo)
{
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& source = *cinfo->src;
    if (static_cast<unsigned long>(count) > source.bytes_in_buffer)
        ERREXIT(cinfo, JERR_INPUT_EOF);
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Adobe's programs store CMYK inverted (0 means full ink) and mark the file
// with their APP14 marker; other writers store the ink amounts.
void CmykRowToRgb(const unsigned char* cmyk, unsigned char* rgb, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int paper = inverted ? cmyk[3] : 255 - cmyk[3];
        for (int i = 0; i < 3; ++i) {
            const int light = inverted ? cmyk[i] : 255 - cmyk[i];
            rgb[i] = static_cast<unsigned char>((light * paper + 127) / 255);
        }
    }
}

// One libjpeg decompressor over the bytes, for one operation. Each operation
// sets the jump target first; locals it changes afterwards are not read after
// a jump, only members and the caller's output.
class Session {
public:
    explicit Session(const std::vector<unsigned char>& bytes) : bytes_(bytes)
    {
        cinfo_.err = jpeg_std_error(&errors_.pub);
        errors_.pub.error_exit = OnError;
        errors_.pub.output_message = IgnoreMessage;
    }
    ~Session()
    {
        if (created_)
            jpeg_destroy_decompress(&cinfo_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool readHeader(JpegHeader& header)
    {
        if (setjmp(errors_.jump) != 0)
            return false;
        start();
        header.width = static_cast<int>(cinfo_.image_width);
        header.height = static_cast<int>(cinfo_.image_height);
        return true;
    }

    bool decode(JpegPicture::Decoded& out)
    {
        if (setjmp(errors_.jump) != 0)
            return false;
        start();
        const bool cmyk = IsCmyk(cinfo_.jpeg_color_space);
        const bool inverted = cinfo_.saw_Adobe_marker;
        cinfo_.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
        out.width = static_cast<int>(cinfo_.image_width);
        out.height = static_cast<int>(cinfo_.image_height);
        out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
        jpeg_start_decompress(&cinfo_);
        row_.resize(static_cast<std::size_t>(cinfo_.output_width) * cinfo_.output_components);
        while (cinfo_.output_scanline < cinfo_.output_height) {
            JSAMPROW row = row_.data();
            jpeg_read_scanlines(&cinfo_, &row, 1);
            unsigned char* target = out.rgb.data() + static_cast<std::size_t>(out.rowsDecoded) * out.width * 3;
            if (cmyk)
                CmykRowToRgb(row_.data(), target, out.width, inverted);
            else
                std::memcpy(target, row_.data(), static_cast<std::size_t>(out.width) * 3);
            ++out.rowsDecoded;
        }
        // No jpeg_finish_decompress: every row is out, and a file that only
        // lacks its end marker is a whole picture.
        return true;
    }

    std::string message() const { return errors_.message; }

private:
    void start()
    {
        jpeg_create_decompress(&cinfo_);
        created_ = true;
        cinfo_.mem->max_memory_to_use = kMaxJpegMemory;
        source_.next_input_byte = bytes_.data();
        source_.bytes_in_buffer = bytes_.size();
        source_.init_source = NoSourceAction;
        source_.fill_input_buffer = FailAtDataEnd;
        source_.skip_input_data = SkipInput;
        source_.resync_to_restart = jpeg_resync_to_restart;
        source_.term_source = NoSourceAction;
        cinfo_.src = &source_;
        progress_.progress_monitor = CheckScanCount;
        cinfo_.progress = &progress_;
        jpeg_read_header(&cinfo_, TRUE);
    }

    const std::vector<unsigned char>& bytes_;
    ErrorManager errors_{};
    jpeg_decompress_struct cinfo_{};
    jpeg_source_mgr source_{};
    jpeg_progress_mgr progress_{};
    std::vector<unsigned char> row_;
    bool created_ = false;
};

} // namespace

std::string ReadJpegHeader(const std::vector<unsigned char>& bytes, JpegHeader& header)
{
    Session session(bytes);
    return session.readHeader(header) ? std::string() : session.message();
}

std::string DecodeJpegToRgb(const std::vector<unsigned char>& bytes, JpegPicture::Decoded& out)
{
    Session session(bytes);
    return session.decode(out) ? std::string() : session.message();
}
