#pragma once
// libjpeg decompression of a picture read piece by piece from its source,
// with every libjpeg error turned into a returned Russian message: nothing
// here throws, prints or ends the process.
#include "core/picture/bytesource.h"
#include "core/picture/jpegpicture.h"

#include <atomic>
#include <cstddef>
#include <string>

// The cap on progressive scans, so the scan bookkeeping stays small.
inline constexpr int kMaxJpegScans = 100;
// The cap on the memory a decode needs: the rows it hands out, and, for a
// file of several scans (progressive ones), the coefficients libjpeg keeps
// for every block until the last scan is in. Checked from the header, so a
// picture over it is refused before any of it is decoded.
inline constexpr long kMaxJpegDecodeBytes = 24L * 1024 * 1024;
// libjpeg's own working memory: the coefficients within the cap above and
// its buffers beside them. A backstop only; the check above comes first.
inline constexpr long kMaxJpegMemory = kMaxJpegDecodeBytes + 8L * 1024 * 1024;
// The cap on decoding work, in 8 × 8 blocks visited: every scan's walk over
// the blocks it covers, plus the final pass over all blocks. A few bytes of a
// progressive scan can make libjpeg walk every block of the picture, so the
// scan cap alone does not bound the work. libjpeg's own progressive script
// walks about ten times over the blocks, so the largest progressive picture
// the memory cap lets through (about 190,000 blocks) stays under it. The
// fuzzer's build, several times slower under its sanitizers, counts down
// from half of it, so its one-second time-out still catches any work the
// count misses.
#ifdef ZACHET_FUZZ_CAPS
inline constexpr long long kMaxJpegBlockVisits = 1'000'000;
#else
inline constexpr long long kMaxJpegBlockVisits = 2'000'000;
#endif
// The caps on the file's size for the codings that cost more a byte than
// Huffman coding in one scan (kMaxPictureFileBytes): Huffman coding in
// several scans (progressive) about four times as much, arithmetic coding
// about twenty times. Each keeps the decode of the largest allowed file to
// well under a tenth of a second of one core.
inline constexpr unsigned long long kMaxMultiScanJpegBytes = 2ULL * 1024 * 1024;
inline constexpr unsigned long long kMaxArithmeticJpegBytes = 384ULL * 1024;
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

// The size of `part` of a picture of `header`'s size: scaled, then cut.
JpegHeader JpegPartSize(const JpegHeader& header, const JpegPart& part);

// Decodes `part` of `source` to RGB888 into `out` (width and height of the
// part, rgb holding the decoded rows, rowsDecoded). The header must still be
// `expected`, the one that passed the size limits at load. `cancel`, when
// given and set, stops the decode at the next row of blocks.
DecodeOutcome DecodeJpegToRgb(const ByteSource& source, const JpegHeader& expected,
                              const JpegPart& part, JpegPicture::Decoded& out,
                              const std::atomic<bool>* cancel);
