/*
 * Checks what loading a JPEG accepts or refuses from its header, before any decode() call. Faulty
 * bytes are made by generating noise, cutting a good file or rewriting its frame size. A refusal
 * must be an EInvalidGraphic whose message names the file, and an accepted header must give back
 * its exact width and height.
 */
#include "base/errors.h"
#include "jpegsamples.h"
#include "thrownmessage.h"
#include "core/picture/jpegpicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::vector<unsigned char> NoiseBytes(std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    std::uint32_t state = 12345;
    for (unsigned char& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, since the low bits of such a generator repeat after short cycles.
        // The 32-bit unsigned arithmetic wraps by definition.
        b = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

std::vector<unsigned char> Cut(std::vector<unsigned char> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Only the declared size changes, so huge pictures can be tested without encoding one. The scan
// data still belongs to the small default picture and would not fill the new size.
std::vector<unsigned char> WithFrameSize(int width, int height)
{
    std::vector<unsigned char> jpeg = EncodeJpeg({});
    PatchFrameSize(jpeg, width, height);
    return jpeg;
}

} // namespace

TEST(JpegHeader, InvalidHeaderRaisesInvalidGraphicNamingFile)
{
    const std::vector<unsigned char> valid = EncodeJpeg({});
    const struct {
        const char* label;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"noise", NoiseBytes(600)},
        {"png signature",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}},
        {"start marker only", {0xFF, 0xD8}},
        {"cut before the scan", Cut(valid, FindMarker(valid, 0xDA))},
        {"zero width", WithFrameSize(0, 32)},
    };
    for (const auto& c : cases) {
        const std::string message =
            ThrownMessage<EInvalidGraphic>([&] { JpegPicture::FromBytes("bad.jpg", c.bytes); });
        EXPECT_NE(message.find("«bad.jpg»"), std::string::npos) << c.label << ": " << message;
    }
}

TEST(JpegHeader, SizeLimitsAreCheckedWithoutDecoding)
{
    // Both the side and the area are limited. 8192x2929 is 23,994,368 pixels and passes, 4899x4899
    // is 24,000,201 and fails, though its sides are short. 8193x16 is only 131,088 pixels but
    // fails by its side, and swapped sizes show that width and height are treated alike.
    const struct {
        int width, height;
        bool accepted;
    } cases[] = {
        {8192, 2929, true},  {2929, 8192, true},    {4898, 4898, true},
        {8193, 16, false},   {16, 8193, false},     {4899, 4899, false},
        {6000, 6000, false}, {20000, 20000, false}, {65535, 65535, false},
    };
    for (const auto& c : cases) {
        const std::vector<unsigned char> jpeg = WithFrameSize(c.width, c.height);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        if (c.accepted) {
            const JpegPicture picture = JpegPicture::FromBytes("big.jpg", jpeg);
            EXPECT_EQ(picture.width(), c.width) << size;
            EXPECT_EQ(picture.height(), c.height) << size;
        } else {
            // The exception must come from FromBytes itself, as decode() is not called here.
            const std::string message =
                ThrownMessage<EInvalidGraphic>([&] { JpegPicture::FromBytes("big.jpg", jpeg); });
            EXPECT_NE(message.find("«big.jpg»"), std::string::npos) << size << ": " << message;
        }
    }
}
