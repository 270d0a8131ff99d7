// Decoding pictures: the costliest pictures the caps allow, and our decode of
// an ordinary photograph-like picture against libjpeg's own djpeg.
//
//   picture_decode make DIR      writes the pictures below into DIR
//   picture_decode worst FILE    decode time (CPU) and peak memory of one of
//                                the costliest allowed pictures:
//                                largest_progressive.jpg, most_walks.jpg
//   picture_decode three FILE    peak memory with three image controls on one
//                                window (offscreen) showing FILE, decoded one
//                                after another
//   picture_decode ratio FILE N  N interleaved pairs: our decode of FILE
//                                (ordinary.jpg, 2048 × 1536), then djpeg's;
//                                CPU time of each, and their ratio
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
#include <string>
#include <vector>

#include "image.h"
#include "jpegsamples.h"
#include "stats.h"
#include "picture/jpegdecoder.h"
#include "picture/jpegpicture.h"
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

// The largest allowed picture with libjpeg's own progressive script, as a
// camera or an editor would save it (half-resolution colour).
std::vector<unsigned char> LargestProgressive()
{
    JpegOptions options;
    options.width = kMaxPictureSide;
    options.height = static_cast<int>(kMaxPicturePixels / kMaxPictureSide);
    options.progression = Progression::Simple;
    return EncodeJpeg(options);
}

// As many walks over every block of the largest grayscale picture as the
// work cap lets through.
std::vector<unsigned char> MostWalks()
{
    const int height = static_cast<int>(kMaxPicturePixels / kMaxPictureSide);
    const long long blocks = (kMaxPictureSide / 8LL) * ((height + 7) / 8);
    return BlockWalkingJpeg(kMaxPictureSide, height, static_cast<int>(kMaxJpegBlockVisits / blocks) - 2);
}

std::vector<unsigned char> OrdinaryPicture(int width, int height)
{
    JpegOptions options;
    options.width = width;
    options.height = height;
    options.fill = Fill::PhotographLike;
    return EncodeJpeg(options);
}

int Make(const fs::path& dir)
{
    WriteFile(dir / "largest_progressive.jpg", LargestProgressive());
    WriteFile(dir / "most_walks.jpg", MostWalks());
    WriteFile(dir / "ordinary.jpg", OrdinaryPicture(2048, 1536));
    return 0;
}

int Worst(const std::string& file)
{
    const double start = CpuMs();
    const JpegPicture::Decoded decoded = JpegPicture::LoadFromFile(file).decode();
    const double cpu = CpuMs() - start;
    std::printf("picture_decode case=worst picture=%s file_bytes=%ju width=%d height=%d refused=%d cpu_ms=%.1f "
                "peak_rss_kib=%ld\n",
                fs::path(file).stem().c_str(), static_cast<std::uintmax_t>(fs::file_size(file)), decoded.width,
                decoded.height, decoded.error.empty() ? 0 : 1, cpu, OwnPeakRssKib());
    return decoded.error.empty() ? 0 : 1;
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
    std::printf("picture_decode case=three pictures=3 decoded=%d peak_rss_kib=%ld\n", whole ? 1 : 0, OwnPeakRssKib());
    return whole ? 0 : 1;
}

// CPU time of djpeg decoding `file` to nothing, as its own process.
double DjpegCpuMs(const fs::path& file)
{
    const std::string path = file.string();
    const char* arguments[] = {"djpeg", "-outfile", "/dev/null", path.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "djpeg", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0)
        return -1;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
         + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

int Ratio(const fs::path& file, int runs)
{
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < runs; ++i) {
        const double start = CpuMs();
        const JpegPicture::Decoded decoded = JpegPicture::LoadFromFile(file.string()).decode();
        const double own = CpuMs() - start;
        const double djpeg = DjpegCpuMs(file);
        if (!decoded.error.empty() || djpeg <= 0) {
            std::fprintf(stderr, "picture_decode: a decode failed (is djpeg installed?)\n");
            return 1;
        }
        ours.push_back(own);
        theirs.push_back(djpeg);
        ratios.push_back(own / djpeg);
    }
    std::printf("picture_decode case=ratio runs=%d ours_median_ms=%.2f djpeg_median_ms=%.2f ratio_median=%.2f "
                "ratio_min=%.2f ratio_max=%.2f\n",
                runs, Median(ours), Median(theirs), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "make")
        return Make(argv[2]);
    if (mode == "worst")
        return Worst(argv[2]);
    if (mode == "three")
        return Three(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "ratio" && argc > 3)
        return Ratio(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: %s make DIR | worst FILE | three FILE | ratio FILE RUNS\n", argv[0]);
    return 2;
}
