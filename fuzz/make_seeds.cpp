// Writes the fuzzer's seed pictures into the folder given as argument: small
// gradients of the kinds the loader must handle, made with libjpeg's
// compressor. Run through make_corpus.sh; not part of the build.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Seed {
    const char* name;
    int components;     // 1 gray, 3 RGB, 4 CMYK (with Adobe's marker)
    bool progressive;
    int restartRows;
    bool scanPerCoefficient;
    bool cutInScan;
};

constexpr int kWidth = 40;
constexpr int kHeight = 24;

unsigned char Sample(int x, int y, int channel) { return static_cast<unsigned char>((x * 6 + y * 9 + channel * 70) % 256); }

void UseScanPerCoefficient(jpeg_compress_struct& cinfo, std::vector<jpeg_scan_info>& scans)
{
    jpeg_scan_info dc{};
    dc.comps_in_scan = cinfo.num_components;
    for (int c = 0; c < cinfo.num_components; ++c)
        dc.component_index[c] = c;
    scans.push_back(dc);
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 1; k < DCTSIZE2; ++k) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            ac.Ss = ac.Se = k;
            scans.push_back(ac);
        }
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());
}

std::vector<unsigned char> Encode(const Seed& seed)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = seed.components;
    cinfo.in_color_space = seed.components == 1 ? JCS_GRAYSCALE : seed.components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    cinfo.restart_in_rows = seed.restartRows;
    std::vector<jpeg_scan_info> scans;
    if (seed.progressive)
        jpeg_simple_progression(&cinfo);
    if (seed.scanPerCoefficient)
        UseScanPerCoefficient(cinfo, scans);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(kWidth) * seed.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < seed.components; ++c)
                row[static_cast<std::size_t>(x) * seed.components + c] = Sample(x, y, c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

// Half of the data after the first scan header.
void CutInScan(std::vector<unsigned char>& jpeg)
{
    for (std::size_t i = 0; i + 3 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            const std::size_t data = i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
            jpeg.resize(data + (jpeg.size() - data) / 2);
            return;
        }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const Seed seeds[] = {
        {"baseline.jpg", 3, false, 0, false, false},
        {"progressive.jpg", 3, true, 0, false, false},
        {"gray.jpg", 1, false, 0, false, false},
        {"restart.jpg", 3, false, 1, false, false},
        {"cmyk.jpg", 4, false, 0, false, false},
        {"many_scans.jpg", 3, false, 0, true, false},
        {"truncated.jpg", 3, false, 0, false, true},
    };
    for (const Seed& seed : seeds) {
        std::vector<unsigned char> jpeg = Encode(seed);
        if (seed.cutInScan)
            CutInScan(jpeg);
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(jpeg.data(), 1, jpeg.size(), out) != jpeg.size() || std::fclose(out) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
