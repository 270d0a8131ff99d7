#include "core/picture/jpegdecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "core/picture/jpegmessages.h"

namespace {

// libjpeg reports an error by calling error_exit, which must not return.
// Ours jumps back to the setjmp of the running Session operation, as
// libjpeg's own example does: a C++ exception must not unwind through
// libjpeg's C frames, and the process must not end. Our own stops (too much
// work, a cancel, a read error) take the same way out.
struct ErrorManager {
    jpeg_error_mgr pub; // first, so libjpeg's pointer to it is a pointer to us
    std::jmp_buf jump;
    DecodeStop stop = DecodeStop::None;
    std::string message;
};

ErrorManager& ErrorsOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void Stop(j_common_ptr cinfo, DecodeStop stop, const char* message)
{
    ErrorManager& errors = ErrorsOf(cinfo);
    errors.stop = stop;
    errors.message = message;
    std::longjmp(errors.jump, 1);
}

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    ErrorManager& errors = ErrorsOf(cinfo);
    JpegMessageParameters parameters{};
    std::memcpy(parameters.data(), errors.pub.msg_parm.i, sizeof parameters);
    errors.stop = DecodeStop::Fault;
    errors.message = JpegMessageText(errors.pub.msg_code, parameters);
    std::longjmp(errors.jump, 1);
}

// Warnings about corrupt but decodable data are only counted by libjpeg;
// printing them to stderr would mean nothing to the user.
void IgnoreMessage(j_common_ptr) {}

// Counts the work as libjpeg does it, and stops it when the work goes over
// the cap or the caller no longer wants the picture.
struct ProgressMonitor {
    jpeg_progress_mgr pub; // first, as with the error manager
    long long visits = 0;
    bool countingScans = false;
    const std::atomic<bool>* cancel = nullptr;
};

// libjpeg asks for the next row of MCUs of the current scan after each call:
// a scan of one component walks v_samp_factor rows of its blocks per row.
long long BlocksInScanRow(const jpeg_decompress_struct& cinfo)
{
    const long long blockRows =
        cinfo.comps_in_scan == 1 ? cinfo.cur_comp_info[0]->v_samp_factor : 1;
    return static_cast<long long>(cinfo.MCUs_per_row) * cinfo.blocks_in_MCU * blockRows;
}

long long AllBlocks(const jpeg_decompress_struct& cinfo)
{
    long long blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += static_cast<long long>(cinfo.comp_info[c].width_in_blocks) *
                  cinfo.comp_info[c].height_in_blocks;
    return blocks;
}

void OnProgress(j_common_ptr common)
{
    auto& monitor = *reinterpret_cast<ProgressMonitor*>(common->progress);
    const auto& cinfo = *reinterpret_cast<j_decompress_ptr>(common);
    if (monitor.cancel != nullptr && monitor.cancel->load(std::memory_order_relaxed))
        Stop(common, DecodeStop::Cancelled, "");
    if (cinfo.input_scan_number > kMaxJpegScans)
        Stop(common, DecodeStop::TooCostly, "в нём слишком много проходов");
    if (monitor.countingScans)
        monitor.visits += BlocksInScanRow(cinfo);
    if (monitor.visits > kMaxJpegBlockVisits)
        Stop(common, DecodeStop::TooCostly, "его расшифровка требует слишком много работы");
}

// Reads the source a chunk at a time. Running out of data is an error rather
// than a made-up end marker: rows after the break must not pass for picture.
struct SourceReader {
    jpeg_source_mgr pub; // first, as with the error manager
    const ByteSource* bytes = nullptr;
    std::uint64_t offset = 0;
    std::vector<unsigned char> buffer;
};

SourceReader& ReaderOf(j_decompress_ptr cinfo)
{
    return *reinterpret_cast<SourceReader*>(cinfo->src);
}

void NoSourceAction(j_decompress_ptr) {}

boolean FillBuffer(j_decompress_ptr cinfo)
{
    SourceReader& reader = ReaderOf(cinfo);
    const std::optional<std::size_t> got =
        reader.bytes->ReadAt(reader.offset, reader.buffer.data(), reader.buffer.size());
    if (!got)
        Stop(reinterpret_cast<j_common_ptr>(cinfo), DecodeStop::Fault, "ошибка чтения файла");
    if (*got == 0)
        ERREXIT(cinfo, JERR_INPUT_EOF);
    reader.offset += *got;
    reader.pub.next_input_byte = reader.buffer.data();
    reader.pub.bytes_in_buffer = *got;
    return TRUE;
}

// What is skipped beyond the buffer is never read, so a file padded with
// large markers costs no memory.
void SkipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    SourceReader& reader = ReaderOf(cinfo);
    const auto wanted = static_cast<std::size_t>(count);
    if (wanted <= reader.pub.bytes_in_buffer) {
        reader.pub.next_input_byte += wanted;
        reader.pub.bytes_in_buffer -= wanted;
        return;
    }
    reader.offset += wanted - reader.pub.bytes_in_buffer;
    reader.pub.bytes_in_buffer = 0;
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

// One libjpeg decompressor over the source, for one operation. Each
// operation sets the jump target first; locals it changes afterwards are not
// read after a jump, only members and the caller's output.
class Session {
public:
    Session(const ByteSource& bytes, const std::atomic<bool>* cancel)
    {
        cinfo_.err = jpeg_std_error(&errors_.pub);
        errors_.pub.error_exit = OnError;
        errors_.pub.output_message = IgnoreMessage;
        progress_.pub.progress_monitor = OnProgress;
        progress_.cancel = cancel;
        reader_.bytes = &bytes;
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
        header = {static_cast<int>(cinfo_.image_width), static_cast<int>(cinfo_.image_height)};
        return true;
    }

    // `out` comes with the width and height of the part.
    bool decode(const JpegHeader& expected, int scale, JpegPicture::Decoded& out)
    {
        if (setjmp(errors_.jump) != 0)
            return false;
        start();
        if (static_cast<int>(cinfo_.image_width) != expected.width ||
            static_cast<int>(cinfo_.image_height) != expected.height)
            Stop(common(), DecodeStop::Fault, "файл изменился после загрузки");
        const bool cmyk = IsCmyk(cinfo_.jpeg_color_space);
        const bool inverted = cinfo_.saw_Adobe_marker;
        cinfo_.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
        cinfo_.do_block_smoothing = FALSE;
        cinfo_.scale_num = static_cast<unsigned>(scale);
        cinfo_.scale_denom = kJpegScaleDenominator;
        jpeg_calc_output_dimensions(&cinfo_);
        if (out.width > static_cast<int>(cinfo_.output_width) ||
            out.height > static_cast<int>(cinfo_.output_height))
            Stop(common(), DecodeStop::Fault, "неверный масштаб");
        if (out.width == 0 || out.height == 0)
            return true;
        if (MemoryNeeded(out) > kMaxJpegDecodeBytes)
            Stop(common(), DecodeStop::TooCostly, "нужно слишком много памяти");
        if (reader_.bytes->size() > MaxFileBytes())
            Stop(common(), DecodeStop::TooCostly, "слишком много данных для такого сжатия");
        // The last pass visits every block once; scans add their walks.
        progress_.visits = AllBlocks(cinfo_);
        progress_.countingScans = true;
        jpeg_start_decompress(&cinfo_);
        progress_.countingScans = false;
        CropColumns(out.width);
        // Reserved, not filled: pages of rows that never come are never touched.
        const std::size_t rowBytes = static_cast<std::size_t>(out.width) * 3;
        out.rgb.reserve(rowBytes * out.height);
        row_.resize(static_cast<std::size_t>(cinfo_.output_width) * cinfo_.output_components);
        while (out.rowsDecoded < out.height) {
            JSAMPROW row = row_.data();
            jpeg_read_scanlines(&cinfo_, &row, 1);
            out.rgb.resize(out.rgb.size() + rowBytes);
            unsigned char* target = out.rgb.data() + out.rgb.size() - rowBytes;
            if (cmyk)
                CmykRowToRgb(row_.data(), target, out.width, inverted);
            else
                std::memcpy(target, row_.data(), rowBytes);
            ++out.rowsDecoded;
        }
        // No jpeg_finish_decompress: every row wanted is out, and a file that
        // only lacks its end marker is a whole picture.
        return true;
    }

    DecodeOutcome outcome() const { return {errors_.stop, errors_.message}; }

private:
    j_common_ptr common() { return reinterpret_cast<j_common_ptr>(&cinfo_); }

    // Known from the header: the rows handed out, libjpeg's row of samples,
    // and, for a file of several scans (progressive ones), the coefficients
    // of every block, which libjpeg keeps until the last scan is in.
    long long MemoryNeeded(const JpegPicture::Decoded& out) const
    {
        const long long rows = static_cast<long long>(out.width) * out.height * 3;
        const long long row = static_cast<long long>(cinfo_.output_width) * 4;
        const bool everyBlockKept = jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo_));
        const long long coefficients =
            everyBlockKept ? AllBlocks(cinfo_) * DCTSIZE2 * sizeof(JCOEF) : 0;
        return rows + row + coefficients;
    }

    // Decoding costs about the same for every byte of coded data, more for
    // some codings than for others.
    unsigned long long MaxFileBytes() const
    {
        if (cinfo_.arith_code)
            return kMaxArithmeticJpegBytes;
        if (jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo_)))
            return kMaxMultiScanJpegBytes;
        return kMaxPictureFileBytes;
    }

    // Only the columns up to `width` are turned into samples; libjpeg widens
    // the cut to whole blocks.
    void CropColumns(int width)
    {
        if (width >= static_cast<int>(cinfo_.output_width))
            return;
        JDIMENSION left = 0;
        auto kept = static_cast<JDIMENSION>(width);
        jpeg_crop_scanline(&cinfo_, &left, &kept);
    }

    void start()
    {
        jpeg_create_decompress(&cinfo_);
        created_ = true;
        cinfo_.mem->max_memory_to_use = kMaxJpegMemory;
        reader_.buffer.resize(kJpegReadChunk);
        reader_.pub.init_source = NoSourceAction;
        reader_.pub.fill_input_buffer = FillBuffer;
        reader_.pub.skip_input_data = SkipInput;
        reader_.pub.resync_to_restart = jpeg_resync_to_restart;
        reader_.pub.term_source = NoSourceAction;
        cinfo_.src = &reader_.pub;
        cinfo_.progress = &progress_.pub;
        jpeg_read_header(&cinfo_, TRUE);
    }

    ErrorManager errors_{};
    ProgressMonitor progress_{};
    SourceReader reader_{};
    jpeg_decompress_struct cinfo_{};
    std::vector<unsigned char> row_;
    bool created_ = false;
};

} // namespace

std::string ReadJpegHeader(const ByteSource& source, JpegHeader& header)
{
    Session session(source, nullptr);
    return session.readHeader(header) ? std::string() : session.outcome().message;
}

int ScaledJpegSide(int side, int scale)
{
    return static_cast<int>((static_cast<long long>(side) * scale + kJpegScaleDenominator - 1) /
                            kJpegScaleDenominator);
}

int JpegScaleToFill(int width, int height, int boxWidth, int boxHeight)
{
    int scale = 1;
    while (scale < kJpegFullScale &&
           (ScaledJpegSide(width, scale) < boxWidth || ScaledJpegSide(height, scale) < boxHeight))
        ++scale;
    return scale;
}

JpegHeader JpegPartSize(const JpegHeader& header, const JpegPart& part)
{
    const int scale = std::clamp(part.scale, 1, kJpegFullScale);
    return {std::clamp(part.width, 0, ScaledJpegSide(header.width, scale)),
            std::clamp(part.height, 0, ScaledJpegSide(header.height, scale))};
}

DecodeOutcome DecodeJpegToRgb(const ByteSource& source, const JpegHeader& expected,
                              const JpegPart& part, JpegPicture::Decoded& out,
                              const std::atomic<bool>* cancel)
{
    const JpegHeader size = JpegPartSize(expected, part);
    out.width = size.width;
    out.height = size.height;
    Session session(source, cancel);
    const bool whole = session.decode(expected, std::clamp(part.scale, 1, kJpegFullScale), out);
    return whole ? DecodeOutcome{} : session.outcome();
}
