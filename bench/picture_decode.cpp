// Decoding pictures: the costliest pictures the caps allow, and our decode of
// a phone's photograph against libjpeg's own djpeg at the same scale.
//
//   picture_decode make DIR          writes the pictures below into DIR
//   picture_decode worst FILE PART [ROUNDS]  decode time (CPU: the median
//                                    and the longest of ROUNDS, 1 unless
//                                    given) and peak memory of FILE
//                                    decoded at SCALE/8 (PART is SCALE, or
//                                    SCALE:WIDTHxHEIGHT for only the top-left
//                                    part a window shows); the costliest
//                                    allowed pictures are largest_sequential,
//                                    largest_progressive (each also
//                                    arithmetic-coded) and most_walks
//   picture_decode three FILE        peak memory with three image controls on
//                                    one window (offscreen) showing FILE at
//                                    its own size, decoded one after another
//   picture_decode ratio FILE N SCALE  N interleaved pairs: our decode of FILE
//                                    (phone.jpg, 4000 × 3000) at SCALE/8,
//                                    then djpeg -scale SCALE/8; CPU time of
//                                    each, and their ratio
// Each measurement runs in a process of its own, so its peak is its own.
// Each line printed is "picture_decode key=value ...", for bench/run.sh.
#include <QApplication>
#include <QWidget>

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vcl/image.h"
#include "jpegsamples.h"
#include "stats.h"
#include "core/picture/jpegdecoder.h"
#include "core/picture/jpegpicture.h"
#include "reading/picturefile.h"
#include "procstatus.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Bytes of coefficients libjpeg keeps for a picture of several scans.
long long CoefficientBytes(int width, int height, int blocksPerMcu, int mcuSide)
{
    const long long mcus = ((width + mcuSide - 1) / mcuSide) *
                           static_cast<long long>((height + mcuSide - 1) / mcuSide);
    return mcus * blocksPerMcu * 64 * 2;
}

// The tallest picture `width` wide whose coefficients (and rows at 1/8)
// stay under the memory cap.
int TallestUnderMemoryCap(int width, int blocksPerMcu, int mcuSide)
{
    int height = mcuSide;
    while (CoefficientBytes(width, height + mcuSide, blocksPerMcu, mcuSide) +
               width * (height + mcuSide) * 3 / 64 + width * 4 <
           kMaxJpegDecodeBytes)
        height += mcuSide;
    return height;
}

// `options` made shorter until its file is within `cap` bytes: the most
// coded data the cap allows, photograph-like at the highest quality.
std::vector<unsigned char> LargestUnder(JpegOptions options, unsigned long long cap)
{
    options.fill = Fill::PhotographLike;
    options.quality = 100;
    std::vector<unsigned char> jpeg = EncodeJpeg(options);
    while (jpeg.size() > cap) {
        options.height =
            static_cast<int>(options.height * (static_cast<double>(cap) / jpeg.size()) * 0.99) /
            16 * 16;
        jpeg = EncodeJpeg(options);
    }
    return jpeg;
}

// The largest picture coded in one scan the caps allow; shown small, it is
// decoded at 1/8.
std::vector<unsigned char> LargestSequential(bool arithmetic)
{
    JpegOptions options;
    options.width = kMaxPictureSide;
    options.height = static_cast<int>(kMaxPicturePixels / kMaxPictureSide);
    options.arithmetic = arithmetic;
    return LargestUnder(options, arithmetic ? kMaxArithmeticJpegBytes : kMaxPictureFileBytes);
}

// The largest progressive photograph the memory and data caps let through
// (libjpeg's own progressive script, half-resolution colour: 6 blocks per
// 16 × 16).
std::vector<unsigned char> LargestProgressive(bool arithmetic)
{
    JpegOptions options;
    options.width = 4096;
    options.height = TallestUnderMemoryCap(options.width, 6, 16);
    options.progression = Progression::Simple;
    options.arithmetic = arithmetic;
    return LargestUnder(options, arithmetic ? kMaxArithmeticJpegBytes : kMaxMultiScanJpegBytes);
}

// As many walks over every block of the largest grayscale picture of
// several scans as the work cap lets through.
std::vector<unsigned char> MostWalks()
{
    const int width = 4096;
    const int height = TallestUnderMemoryCap(width, 1, 8);
    const long long blocks = (width / 8LL) * ((height + 7) / 8);
    return BlockWalkingJpeg(width, height, static_cast<int>(kMaxJpegBlockVisits / blocks) - 2);
}

// A 4000 × 3000 photograph, as a phone takes it.
std::vector<unsigned char> PhonePhoto()
{
    JpegOptions options;
    options.width = 4000;
    options.height = 3000;
    options.fill = Fill::PhotographLike;
    options.quality = 90;
    return EncodeJpeg(options);
}

int Make(const fs::path& dir)
{
    WriteFile(dir / "largest_sequential.jpg", LargestSequential(false));
    WriteFile(dir / "largest_sequential_arithmetic.jpg", LargestSequential(true));
    WriteFile(dir / "largest_progressive.jpg", LargestProgressive(false));
    WriteFile(dir / "largest_progressive_arithmetic.jpg", LargestProgressive(true));
    WriteFile(dir / "most_walks.jpg", MostWalks());
    WriteFile(dir / "phone.jpg", PhonePhoto());
    return 0;
}

// Loads and decodes `part` `rounds` times and prints the CPU time of one
// round (the median and the longest), the peak memory, and the memory
// before the first decode (the program itself).
int Worst(const std::string& file, const JpegPart& part, int rounds)
{
    const long before = OwnPeakRssKib();
    std::vector<double> cpu;
    std::optional<JpegPicture> picture;
    JpegPicture::Decoded decoded;
    for (int round = 0; round < rounds; ++round) {
        const double start = CpuMs();
        picture.emplace(LoadPictureFile(file));
        decoded = picture->decode(nullptr, part);
        cpu.push_back(CpuMs() - start);
    }
    std::printf("picture_decode case=worst picture=%s scale=%d/8 file_bytes=%ju picture_width=%d "
                "picture_height=%d width=%d height=%d refused=%d rounds=%d cpu_ms=%.1f "
                "cpu_max_ms=%.1f peak_rss_kib=%ld rss_before_kib=%ld\n",
                fs::path(file).stem().c_str(), part.scale,
                static_cast<std::uintmax_t>(fs::file_size(file)), picture->width(),
                picture->height(), decoded.width, decoded.height, decoded.error.empty() ? 0 : 1,
                rounds, Median(cpu), *std::max_element(cpu.begin(), cpu.end()), OwnPeakRssKib(),
                before);
    return 0;
}

// "SCALE" or "SCALE:WIDTHxHEIGHT", the part a control showing it asks for.
JpegPart PartFromArgument(const std::string& text)
{
    JpegPart part{std::atoi(text.c_str())};
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        part.width = std::atoi(text.c_str() + colon + 1);
        part.height = std::atoi(text.c_str() + text.find('x', colon) + 1);
    }
    return part;
}

int Three(int argc, char* argv[], const QString& file)
{
    QApplication app(argc, argv);
    QWidget window;
    std::vector<TImage*> images;
    for (int i = 0; i < 3; ++i) {
        images.push_back(new TImage(&window));
        images.back()->LoadFromFile(file);
    }
    bool whole = true;
    for (TImage* image : images)
        whole = whole && !image->Bitmap().isNull();
    std::printf("picture_decode case=three pictures=3 decoded=%d peak_rss_kib=%ld\n", whole ? 1 : 0,
                OwnPeakRssKib());
    return whole ? 0 : 1;
}

// CPU time of djpeg decoding `file` to nothing, as its own process.
double DjpegCpuMs(const fs::path& file, int scale)
{
    const std::string path = file.string();
    const std::string scaleArgument = std::to_string(scale) + "/8";
    const char* arguments[] = {
        "djpeg", "-scale", scaleArgument.c_str(), "-outfile", "/dev/null", path.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "djpeg", nullptr, nullptr, const_cast<char**>(arguments), environ) !=
        0)
        return -1;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

int Ratio(const fs::path& file, int runs, int scale)
{
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuMs();
        const JpegPicture::Decoded decoded =
            LoadPictureFile(file.string()).decode(nullptr, {scale});
        const double own = CpuMs() - start;
        const double djpeg = DjpegCpuMs(file, scale);
        if (!decoded.error.empty() || djpeg <= 0) {
            std::fprintf(stderr, "picture_decode: a decode failed (is djpeg installed?)\n");
            return 1;
        }
        ours.push_back(own);
        theirs.push_back(djpeg);
        ratios.push_back(own / djpeg);
    }
    std::printf("picture_decode case=ratio picture=%s scale=%d/8 runs=%d ours_median_ms=%.2f "
                "djpeg_median_ms=%.2f ratio_median=%.2f "
                "ratio_min=%.2f ratio_max=%.2f\n",
                file.stem().c_str(), scale, runs, Median(ours), Median(theirs), Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "make")
        return Make(argv[2]);
    if (mode == "worst" && argc > 3)
        return Worst(argv[2], PartFromArgument(argv[3]),
                     argc > 4 ? std::max(1, std::atoi(argv[4])) : 1);
    if (mode == "three")
        return Three(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "ratio" && argc > 4)
        return Ratio(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(
        stderr,
        "usage: %s make DIR | worst FILE SCALE [ROUNDS] | three FILE | ratio FILE RUNS SCALE\n",
        argv[0]);
    return 2;
}
