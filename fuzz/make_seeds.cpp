// Writes the fuzzer's seed pictures into the folder given as argument: small
// striped pictures of the kinds the loader must handle, made with libjpeg's
// compressor. The build runs it (target fuzz-seeds); a test holds its output
// to the seeds in fuzz/corpus/.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "jpegsamples.h"

namespace {

struct Seed {
    const char* name;
    int components; // 1 gray, 3 RGB, 4 CMYK (with Adobe's marker)
    Progression progression;
    int restartRows;
    bool cutInScan;
};

constexpr Seed kSeeds[] = {
    {"baseline.jpg", 3, Progression::Baseline, 0, false},
    {"progressive.jpg", 3, Progression::Simple, 0, false},
    {"gray.jpg", 1, Progression::Baseline, 0, false},
    {"restart.jpg", 3, Progression::Baseline, 1, false},
    {"cmyk.jpg", 4, Progression::Baseline, 0, false},
    {"many_scans.jpg", 3, Progression::ScanPerCoefficient, 0, false},
    {"truncated.jpg", 3, Progression::Baseline, 0, true},
};

std::vector<unsigned char> Make(const Seed& seed)
{
    JpegOptions options;
    options.width = 40;
    options.height = 24;
    options.components = seed.components;
    options.fill = Fill::Stripes;
    options.quality = 75;
    options.progression = seed.progression;
    options.restartRows = seed.restartRows;
    std::vector<unsigned char> jpeg = EncodeJpeg(options);
    if (seed.cutInScan) {
        // Half of the data after the first scan header.
        const std::size_t data = ScanDataStart(jpeg);
        jpeg.resize(data + (jpeg.size() - data) / 2);
    }
    return jpeg;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        for (const Seed& seed : kSeeds)
            WriteFile(std::filesystem::path(argv[1]) / seed.name, Make(seed));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
