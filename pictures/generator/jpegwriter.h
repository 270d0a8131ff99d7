#pragma once
// Writes pictures as baseline JPEG files with libjpeg, colour kept at full
// resolution so that the thin coloured lines of the glyphs stay sharp.
#include <QImage>

#include <filesystem>
#include <vector>

// The image's JPEG bytes. Throws std::runtime_error if libjpeg fails.
std::vector<unsigned char> encodeJpeg(const QImage& image, int quality);

// Replaces the file with the bytes. Throws std::runtime_error naming the file.
void writeBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes);
