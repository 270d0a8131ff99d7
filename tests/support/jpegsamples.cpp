/*
 * Makes JPEG bytes in memory in two ways: through libjpeg's compressor, with the options mapped
 * onto its settings, or segment by segment by hand for a file that costs little to store and much
 * to decode. The remaining functions walk the marker segments of such bytes to find a place to cut
 * or patch, and write the result to disk. No state is kept between calls, so equal arguments give
 * equal bytes.
 */
#include "jpegsamples.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace {

// Gives one DC scan shared by all components, then 63 AC scans for each: 1 + 3 * 63 = 190 for
// three components. The DC scan comes first because a progressive file must send a component's DC
// before its AC, and an AC scan may hold only one component.
std::vector<jpeg_scan_info> ScanPerCoefficient(int components)
{
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info dc{};
    dc.comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        dc.component_index[c] = c;
    scans.push_back(dc);
    for (int c = 0; c < components; ++c)
        for (int k = 1; k < DCTSIZE2; ++k) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            ac.Ss = k;
            ac.Se = k;
            scans.push_back(ac);
        }
    return scans;
}

J_COLOR_SPACE InputSpace(int components)
{
    switch (components) {
    case 1: return JCS_GRAYSCALE;
    case 3: return JCS_RGB;
    case 4: return JCS_CMYK;
    }
    throw std::invalid_argument("components must be 1, 3 or 4");
}

// Entropy-coded bits, most significant first, with a zero byte stuffed after
// every 0xFF as the format requires.
class BitWriter {
public:
    // Keeps a reference and appends to it, so the vector must outlive the writer and already hold
    // the scan's header.
    explicit BitWriter(std::vector<unsigned char>& out) : out_(out) {}
    // Takes the lowest `bits` bits of value: put(5, 4) writes 0101, and a count of 0 writes
    // nothing.
    void put(unsigned value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            byte_ = static_cast<unsigned char>(byte_ << 1 | ((value >> i) & 1));
            if (++filled_ == 8)
                flush();
        }
    }
    // Pads the last byte with one bits.
    void finish()
    {
        // Each put moves filled_ on until flush sets it to 0; a stream that already ends on a
        // whole byte gets no padding.
        while (filled_ != 0)
            put(1, 1);
    }

private:
    void flush()
    {
        out_.push_back(byte_);
        if (byte_ == 0xFF)
            out_.push_back(0x00);
        byte_ = 0;
        filled_ = 0;
    }
    std::vector<unsigned char>& out_;
    unsigned char byte_ = 0;
    int filled_ = 0;
};

void PutSegment(std::vector<unsigned char>& out, unsigned char marker,
                const std::vector<unsigned char>& body)
{
    // The length counts its own two bytes but not the marker, so a body of 65 bytes is stored as
    // 67. It has 16 bits, which limits a body to 65533 bytes.
    const std::size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<unsigned char>(length >> 8),
                           static_cast<unsigned char>(length)});
    out.insert(out.end(), body.begin(), body.end());
}

// One AC scan of every block as end-of-band runs. Run symbols r << 4 (r from
// 0 to 14) have the 4-bit codes r, followed by r bits: a run of 2^r plus them.
void PutEndOfBandScan(std::vector<unsigned char>& out, long long blocks)
{
    PutSegment(out, 0xDA, {1, 1, 0x00, 1, 63, 0x00});
    BitWriter bits(out);
    while (blocks > 0) {
        // The longest run is r = 14 with all extra bits set: 16384 + 16383 = 32767. Larger
        // pictures need several runs.
        const long long run = std::min(blocks, 32767LL);
        int r = 0;
        // Finds the largest r with 2^r <= run. A run of 5 gives r = 2, written as 0010 and then 01
        // for the remaining 1.
        while ((2LL << r) <= run)
            ++r;
        bits.put(static_cast<unsigned>(r), 4);
        bits.put(static_cast<unsigned>(run - (1LL << r)), r);
        blocks -= run;
    }
    bits.finish();
}

// Writes three bytes per pixel whatever the component count, so row must hold at least width * 3.
// The noise is seeded from y alone, which makes a row the same each time it is painted.
void PaintPhotographRow(std::vector<unsigned char>& row, int width, int height, int y)
{
    unsigned noise = static_cast<unsigned>(y) * 2654435761u + 1;
    for (int x = 0; x < width; ++x) {
        noise = noise * 1103515245u + 12345u;
        const int grain = static_cast<int>((noise >> 16) % 24);
        row[x * 3] = static_cast<unsigned char>((x * 255 / width + grain) % 256);
        row[x * 3 + 1] = static_cast<unsigned char>((y * 255 / height + grain) % 256);
        row[x * 3 + 2] = static_cast<unsigned char>(((x + y) / 8 % 2) * 120 + grain);
    }
}

// Pixel x = 2, y = 1 gets 12 + 9 = 21 in the first component, 91 in the second and 161 in the
// third.
void PaintStripesRow(std::vector<unsigned char>& row, int width, int components, int y)
{
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < components; ++c)
            row[static_cast<std::size_t>(x) * components + c] =
                static_cast<unsigned char>((x * 6 + y * 9 + c * 70) % 256);
}

} // namespace

std::vector<unsigned char> BlockWalkingJpeg(int width, int height, int scans)
{
    std::vector<unsigned char> out{0xFF, 0xD8};
    std::vector<unsigned char> quant{0x00};
    quant.resize(1 + 64, 1);
    PutSegment(out, 0xDB, quant);
    // Height comes before width, each in 16 bits, so neither may exceed 65535.
    PutSegment(out, 0xC2,
               {8, static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height),
                static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width), 1, 1,
                0x11, 0});
    // After the table's class and number come the counts of codes by length: none of 1 to 3 bits,
    // then 15 of 4 bits. The symbols follow in code order, which is why PutEndOfBandScan can write
    // r itself as the code.
    std::vector<unsigned char> huffman{0x10, 0, 0, 0, 15};
    huffman.resize(1 + 16, 0);
    for (unsigned char r = 0; r < 15; ++r)
        huffman.push_back(static_cast<unsigned char>(r << 4));
    PutSegment(out, 0xC4, huffman);
    // Partly covered blocks count whole: 17 by 9 pixels make 3 * 2 = 6 blocks.
    const long long blocks = static_cast<long long>((width + 7) / 8) * ((height + 7) / 8);
    for (int scan = 0; scan < scans; ++scan)
        PutEndOfBandScan(out, blocks);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

std::vector<unsigned char> EncodeJpeg(const JpegOptions& options)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager must be set before the compressor is created. The standard one ends the
    // process on a fatal error, so unusable options do not come back as an exception.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = static_cast<JDIMENSION>(options.width);
    cinfo.image_height = static_cast<JDIMENSION>(options.height);
    cinfo.input_components = options.components;
    cinfo.in_color_space = InputSpace(options.components);
    // The defaults depend on the input colour space and overwrite other settings, so this comes
    // after the one and before the rest.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.components == 4) {
        jpeg_set_colorspace(&cinfo, options.ycck ? JCS_YCCK : JCS_CMYK);
        // Choosing the colour space sets this flag itself, so the option has to be applied
        // afterwards.
        cinfo.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    }
    cinfo.restart_in_rows = options.restartRows;
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    // libjpeg keeps only a pointer to the script, so the vector must live until compression has
    // finished.
    std::vector<jpeg_scan_info> script;
    if (options.progression == Progression::Simple)
        jpeg_simple_progression(&cinfo);
    if (options.progression == Progression::ScanPerCoefficient) {
        script = ScanPerCoefficient(options.components);
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    }

    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(options.width) * options.components);
    // The solid colour is laid down once and reused for every row; the other fills paint over it.
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = options.colour[i % options.components];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        if (options.fill == Fill::PhotographLike)
            PaintPhotographRow(row, options.width, options.height, y);
        if (options.fill == Fill::Stripes)
            PaintStripesRow(row, options.width, options.components, y);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress. The memory is libjpeg's malloc,
    // so it is copied and then freed here.
    std::vector<unsigned char> jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

std::size_t FindMarker(const std::vector<unsigned char>& jpeg, unsigned char code)
{
    // Walks the marker segments after SOI; the scan data after SOS is not
    // segmented, so the walk ends there.
    std::size_t at = 2;
    while (at + 3 < jpeg.size() && jpeg[at] == 0xFF) {
        if (jpeg[at + 1] == code)
            return at;
        if (jpeg[at + 1] == 0xDA)
            break;
        // The stored length leaves out the marker's two bytes: a segment at 2 with length 16 is
        // followed by one at 20.
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    }
    return std::string::npos;
}

std::size_t ScanDataStart(const std::vector<unsigned char>& jpeg)
{
    const std::size_t sos = FindMarker(jpeg, 0xDA);
    if (sos == std::string::npos)
        throw std::logic_error("no scan in the fixture");
    return sos + 2 + (jpeg[sos + 2] << 8 | jpeg[sos + 3]);
}

// Changes the header alone, so the coded data still describes the old size. A frame marker other
// than these two throws.
void PatchFrameSize(std::vector<unsigned char>& jpeg, int width, int height)
{
    std::size_t sof = FindMarker(jpeg, 0xC0);
    if (sof == std::string::npos)
        sof = FindMarker(jpeg, 0xC2);
    if (sof == std::string::npos)
        throw std::logic_error("no frame header in the fixture");
    // Marker, length, precision, then height and width, big-endian.
    jpeg[sof + 5] = static_cast<unsigned char>(height >> 8);
    jpeg[sof + 6] = static_cast<unsigned char>(height);
    jpeg[sof + 7] = static_cast<unsigned char>(width >> 8);
    jpeg[sof + 8] = static_cast<unsigned char>(width);
}

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write fixture " + path.string());
}
