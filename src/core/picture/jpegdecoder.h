#pragma once
// libjpeg decompression of bytes in memory, with every libjpeg error turned
// into a returned message: nothing here throws, prints or ends the process.
#include "picture/jpegpicture.h"

#include <string>
#include <vector>

// The cap on progressive scans, so a tiny file cannot make a decode run for
// minutes by repeating scans over a large picture.
inline constexpr int kMaxJpegScans = 100;
// The cap on libjpeg's own working memory.
inline constexpr long kMaxJpegMemory = 256L * 1024 * 1024;

struct JpegHeader {
    int width = 0;
    int height = 0;
};

// Reads the header of `bytes`. Returns an empty string on success, else
// libjpeg's message.
std::string ReadJpegHeader(const std::vector<unsigned char>& bytes, JpegHeader& header);

// Decodes `bytes` to RGB888 into `out` (width, height, rgb sized for the
// whole picture, rowsDecoded). `bytes` must have passed ReadJpegHeader and the
// size limits. Returns an empty string when every row decoded, else the
// message of the error that stopped it (libjpeg's or the scan cap's).
std::string DecodeJpegToRgb(const std::vector<unsigned char>& bytes, JpegPicture::Decoded& out);
