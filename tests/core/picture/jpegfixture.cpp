/*
 * Builds JPEG bytes for the tests with libjpeg and edits or locates parts of them. EncodeJpeg
 * fills a picture with one repeated row, with the colour model, restart markers and scan script
 * taken from the options. FindMarker walks the segments of such bytes, and both ScanDataStart and
 * PatchFrameSize rest on it. The latter changes the declared size alone, so the header may then
 * disagree with the scan data.
 */
#include "jpegfixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace {

// One scan carries the DC of all components, then each component gets a scan for each of its 63 AC
// coefficients: 1 + 63 = 64 scans for one component, 1 + 3 * 63 = 190 for three.
std::vector<jpeg_scan_info> ScanPerCoefficient(int components)
{
    std::vector<jpeg_scan_info> scans;
    // Zeroed fields mean Ss = Se = 0, the DC coefficient alone, at full precision. Progressive
    // JPEG lets components share a DC scan, but an AC scan must hold just one.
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

} // namespace

std::vector<unsigned char> EncodeJpeg(const JpegOptions& options)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The standard handler prints the message and exits the process on a fatal error, so no
    // failure returns to the code below.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    // Null and zero make jpeg_mem_dest allocate the buffer with malloc and grow it as needed. The
    // caller owns it, hence the free() at the end.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = static_cast<JDIMENSION>(options.width);
    cinfo.image_height = static_cast<JDIMENSION>(options.height);
    cinfo.input_components = options.components;
    cinfo.in_color_space = InputSpace(options.components);
    // Needs in_color_space to be set already, and resets the other parameters, so every adjustment
    // must follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (options.components == 4) {
        jpeg_set_colorspace(&cinfo, options.ycck ? JCS_YCCK : JCS_CMYK);
        // jpeg_set_colorspace turns this marker on for both four-component spaces, so the choice
        // has to be written after that call.
        cinfo.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    }
    cinfo.restart_in_rows = options.restartRows;
    // Declared out here because cinfo only points at the script, which must live until compression
    // finishes.
    std::vector<jpeg_scan_info> script;
    if (options.progression == Progression::Simple)
        jpeg_simple_progression(&cinfo);
    if (options.progression == Progression::ScanPerCoefficient) {
        script = ScanPerCoefficient(options.components);
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    }

    jpeg_start_compress(&cinfo, TRUE);
    // A single row is written for the whole height, its bytes cycling through the components: byte
    // 4 of an RGB row takes colour[1].
    std::vector<unsigned char> row(static_cast<std::size_t>(options.width) * options.components);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = options.colour[i % options.components];
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Flushes the output and sets the final buffer and size, so neither may be read earlier.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

// Returns the offset of the marker's 0xFF byte, or npos if the segments before the scan data don't
// hold it.
std::size_t FindMarker(const std::vector<unsigned char>& jpeg, unsigned char code)
{
    // Walks the marker segments after SOI; the scan data after SOS is not
    // segmented, so the walk ends there.
    std::size_t at = 2;
    while (at + 3 < jpeg.size() && jpeg[at] == 0xFF) {
        if (jpeg[at + 1] == code)
            return at;
        // Tested after the comparison, so the scan header itself can still be found.
        if (jpeg[at + 1] == 0xDA)
            break;
        // The big-endian length counts its own two bytes but not the marker: a length of 00 10
        // moves on by 2 + 16 = 18.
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

void PatchFrameSize(std::vector<unsigned char>& jpeg, int width, int height)
{
    // 0xC0 starts a baseline frame and 0xC2 a progressive one; other frame types are refused
    // below.
    std::size_t sof = FindMarker(jpeg, 0xC0);
    if (sof == std::string::npos)
        sof = FindMarker(jpeg, 0xC2);
    if (sof == std::string::npos)
        throw std::logic_error("no frame header in the fixture");
    // Marker, length, precision, then height and width, big-endian.
    jpeg[sof + 5] = static_cast<unsigned char>(height >> 8);
    // The cast keeps the low byte: height 2929 is 0x0B71, stored as 0x0B then 0x71. Two bytes hold
    // at most 65535.
    jpeg[sof + 6] = static_cast<unsigned char>(height);
    jpeg[sof + 7] = static_cast<unsigned char>(width >> 8);
    jpeg[sof + 8] = static_cast<unsigned char>(width);
}

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends up here, since writing to an unopened stream leaves it in a failed
    // state.
    if (!out)
        throw std::runtime_error("cannot write fixture " + path.string());
}
