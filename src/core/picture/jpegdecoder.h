#pragma once
// libjpeg decompression of a picture read piece by piece from its source,
// with every libjpeg error turned into a returned Russian message: nothing
// here throws, prints or ends the process.
#include "picture/bytesource.h"
#include "picture/jpegpicture.h"

#include <atomic>
#include <cstddef>
#include <string>

// The cap on progressive scans, so the scan bookkeeping stays small.
inline constexpr int kMaxJpegScans = 100;
// The cap on libjpeg's own working memory.
inline constexpr long kMaxJpegMemory = 256L * 1024 * 1024;
// The cap on decoding work, in 8 × 8 blocks visited: every scan's walk over
// the blocks it covers, plus the final pass over all blocks. A few bytes of a
// progressive scan can make libjpeg walk every block of the picture, so the
// scan cap alone does not bound the work. libjpeg's own progressive script
// over the largest allowed picture with the usual half-resolution colour
// needs about 3.6 million (in full-resolution colour, a picture of up to
// about 14 million points fits). The fuzzer's build, several times slower
// under its sanitizers, counts down from a quarter of it (and allows fewer
// points), so its one-second time-out still catches any work the count
// misses.
#ifdef QUIZ_FUZZ_CAPS
inline constexpr long long kMaxJpegBlockVisits = 1'000'000;
#else
inline constexpr long long kMaxJpegBlockVisits = 4'000'000;
#endif
// Bytes read from the source at a time: all of the file that is held.
inline constexpr std::size_t kJpegReadChunk = 64 * 1024;

// libjpeg scales a picture by n/8 (n = 1 to 8) as it decodes it, skipping
// most of the work a full decode would do.
inline constexpr int kJpegScaleDenominator = 8;
inline constexpr int kJpegFullScale = kJpegScaleDenominator;

// A side of `side` points decoded at scale/8, rounded up as libjpeg does.
int ScaledJpegSide(int side, int scale);

// The smallest scale (of 8) at which a width × height picture still covers a
// box of boxWidth × boxHeight device pixels on both sides, so that it is
// only ever scaled down to be shown; full scale where no smaller one covers.
int JpegScaleToFill(int width, int height, int boxWidth, int boxHeight);

struct JpegHeader {
    int width = 0;
    int height = 0;
};

// Why a decode stopped before its last row.
enum class DecodeStop { None, Fault, TooCostly, Cancelled };

struct DecodeOutcome {
    DecodeStop stop = DecodeStop::None;
    std::string message; // Russian, without the file's name; empty for None and Cancelled
};

// Reads the header from the start of `source`. Returns an empty string on
// success, else the reason.
std::string ReadJpegHeader(const ByteSource& source, JpegHeader& header);

// Decodes `source` at scale/8 (see JpegScaleToFill) to RGB888 into `out`
// (width and height as scaled, rgb holding the decoded rows, rowsDecoded).
// The header must still be `expected`, the one that passed the size limits
// at load. `cancel`, when given and set, stops the decode at the next row of
// blocks.
DecodeOutcome DecodeJpegToRgb(const ByteSource& source, const JpegHeader& expected, int scale,
                              JpegPicture::Decoded& out, const std::atomic<bool>* cancel);
