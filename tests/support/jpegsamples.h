#pragma once
// Small JPEG files made by libjpeg's compressor for the tests, the benchmarks
// and the fuzzer's seeds, and helpers to cut or patch their bytes.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

enum class Fill {
    Solid, // options.colour everywhere
    PhotographLike, // 3 components: smooth gradients with fine grain
    Stripes, // diagonal ramps, each component shifted
};

enum class Progression {
    Baseline,
    Simple, // libjpeg's usual progressive script
    ScanPerCoefficient, // one scan for each AC coefficient of each component
};

struct JpegOptions {
    int width = 32;
    int height = 32;
    // 1 grayscale, 3 RGB, 4 CMYK; `colour` holds that many samples.
    int components = 3;
    std::array<unsigned char, 4> colour{200, 40, 90, 0};
    Progression progression = Progression::Baseline;
    int restartRows = 0; // restart marker every this many MCU rows
    bool ycck = false; // store 4 components as YCCK instead of CMYK
    bool adobeMarker = true; // for 4 components: write Adobe's APP14 marker
    Fill fill = Fill::Solid;
    bool arithmetic = false; // arithmetic coding instead of Huffman's
    int quality = 95;
};

// A picture filled as options.fill says.
std::vector<unsigned char> EncodeJpeg(const JpegOptions& options);

// A grayscale progressive JPEG of `scans` AC scans and no DC scan, written
// byte by byte: each scan codes all its blocks as end-of-band runs, so a few
// dozen bytes make the decoder walk every block of the picture. It decodes to
// plain middle gray.
std::vector<unsigned char> BlockWalkingJpeg(int width, int height, int scans);

// Offset of the first marker 0xFF `code` up to the first scan, or npos.
std::size_t FindMarker(const std::vector<unsigned char>& jpeg, unsigned char code);

// Offset of the first byte after the first scan's header.
std::size_t ScanDataStart(const std::vector<unsigned char>& jpeg);

// Writes the size in the frame header (baseline or progressive).
void PatchFrameSize(std::vector<unsigned char>& jpeg, int width, int height);

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
