// Decoding at the size a picture is shown: the scale that still covers the
// box, and what libjpeg makes at it.
#include "jpegsamples.h"
#include "core/picture/bytesource.h"
#include "core/picture/jpegdecoder.h"
#include "core/picture/jpegpicture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

struct ScaleCase {
    int width, height, boxWidth, boxHeight;
    int scale;
};

// Eighths, rounded up: 4000 at 1/8 is 500, 3000 at 3/8 is 1125.
// clang-format off
const ScaleCase kScaleCases[] = {
    {4000, 3000, 500, 375, 1},   // exactly an eighth
    {4000, 3000, 501, 375, 2},   // one point more than an eighth takes two
    {4000, 3000, 400, 300, 1},   // well under an eighth
    {4000, 3000, 640, 480, 2},   // a window's width of a phone photo
    {4000, 3000, 1000, 1125, 3}, // the taller side decides
    {4000, 3000, 1280, 960, 3},  // hidpi: the layout's size times 2
    {4000, 3000, 3999, 10, 8},   // only the full size covers
    {4000, 3000, 8000, 6000, 8}, // a box larger than the picture: full size, never more
    {13, 7, 2, 1, 1},            // 13 at 1/8 rounds up to 2
    {13, 7, 3, 1, 2},
    {100, 100, 0, 0, 1},         // an empty box
    {1, 1, 1, 1, 1},
};
// clang-format on

TEST(JpegScale, SmallestScaleThatCoversTheBox)
{
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight));
        const int scale = JpegScaleToFill(c.width, c.height, c.boxWidth, c.boxHeight);
        EXPECT_EQ(scale, c.scale);
        const bool covers = ScaledJpegSide(c.width, scale) >= c.boxWidth &&
                            ScaledJpegSide(c.height, scale) >= c.boxHeight;
        EXPECT_TRUE(covers || scale == kJpegFullScale);
    }
}

// libjpeg's own rounding: each output size is what the decoder makes, for
// sides that do and do not divide by eight, baseline and progressive.
TEST(JpegScale, DecodeAtScaleGivesTheScaledSize)
{
    for (const Progression progression : {Progression::Baseline, Progression::Simple}) {
        JpegOptions options;
        options.width = 203;
        options.height = 61;
        options.progression = progression;
        const JpegPicture picture = JpegPicture::FromBytes("масштаб.jpg", EncodeJpeg(options));
        for (int scale = 1; scale <= kJpegFullScale; ++scale) {
            SCOPED_TRACE("scale " + std::to_string(scale) + "/8");
            const JpegPicture::Decoded decoded = picture.decode(nullptr, {scale});
            ASSERT_TRUE(decoded.error.empty()) << decoded.error;
            EXPECT_EQ(decoded.width, ScaledJpegSide(203, scale));
            EXPECT_EQ(decoded.height, ScaledJpegSide(61, scale));
            EXPECT_EQ(decoded.rowsDecoded, decoded.height);
            EXPECT_EQ(decoded.rgb.size(), std::size_t(decoded.width) * decoded.height * 3);
            // A solid picture stays its colour at every scale.
            for (std::size_t i = 0; i < decoded.rgb.size(); i += 3)
                ASSERT_NEAR(decoded.rgb[i], options.colour[0], 6) << "at byte " << i;
        }
    }
}

// Only the top-left part asked for is decoded, at the scale asked for; a
// part cut at no block boundary keeps its exact size and the pixels the
// whole picture has there, in one scan or several, in colour or gray.
TEST(JpegScale, OnlyThePartAskedForIsDecoded)
{
    for (const Progression progression : {Progression::Baseline, Progression::Simple}) {
        for (const int components : {3, 1}) {
            SCOPED_TRACE(std::to_string(components) + " components, progression " +
                         std::to_string(int(progression)));
            JpegOptions options;
            options.width = 203;
            options.height = 61;
            options.components = components;
            options.fill = Fill::Stripes;
            options.progression = progression;
            const JpegPicture picture = JpegPicture::FromBytes("часть.jpg", EncodeJpeg(options));
            for (const JpegPart asked : {JpegPart{kJpegFullScale, 37, 21}, JpegPart{3, 11, 9}}) {
                const JpegPicture::Decoded whole = picture.decode(nullptr, {asked.scale});
                const JpegPicture::Decoded part = picture.decode(nullptr, asked);
                ASSERT_TRUE(part.error.empty()) << part.error;
                ASSERT_EQ(part.width, asked.width);
                ASSERT_EQ(part.height, asked.height);
                ASSERT_EQ(part.rowsDecoded, asked.height);
                for (int y = 0; y < part.height; ++y)
                    for (int x = 0; x < part.width * 3; ++x)
                        ASSERT_EQ(part.rgb[std::size_t(y) * part.width * 3 + x],
                                  whole.rgb[std::size_t(y) * whole.width * 3 + x])
                            << "at " << x / 3 << "," << y;
            }
            const JpegPicture::Decoded wide = picture.decode(nullptr, {2, 1000, 5});
            EXPECT_EQ(wide.width, ScaledJpegSide(203, 2));
            EXPECT_EQ(wide.height, 5);
            const JpegPicture::Decoded nothing = picture.decode(nullptr, {kJpegFullScale, 0, 10});
            EXPECT_TRUE(nothing.error.empty());
            EXPECT_EQ(nothing.width * nothing.height, 0);
        }
    }
}

// Counts the bytes the decoder reads.
class CountingBytes final : public ByteSource {
public:
    explicit CountingBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::optional<std::size_t> ReadAt(std::uint64_t offset, unsigned char* into,
                                      std::size_t count) const override
    {
        const std::optional<std::size_t> got = bytes_.ReadAt(offset, into, count);
        read += got.value_or(0);
        return got;
    }
    mutable std::atomic<std::uint64_t> read{0};

private:
    MemoryBytes bytes_;
};

// A progressive picture keeps every block's coefficients until its last
// scan: 2400 × 2000 in colour needs about 14 MiB of them, and at full size
// as much again for the rows, which is over the cap; at 1/8 it fits. The
// refusal comes from the header, before the first scan is read.
TEST(JpegScale, APartNeedingTooMuchMemoryIsRefusedFromTheHeader)
{
    JpegOptions options;
    options.width = 2400;
    options.height = 2000;
    options.fill = Fill::PhotographLike;
    options.quality = 75;
    options.progression = Progression::Simple;
    const std::vector<unsigned char> jpeg = EncodeJpeg(options);
    ASSERT_GT(jpeg.size(), 4 * kJpegReadChunk);
    ASSERT_LE(jpeg.size(), kMaxMultiScanJpegBytes);
    auto bytes = std::make_shared<CountingBytes>(jpeg);
    const JpegPicture picture = JpegPicture::FromSource("большой.jpg", bytes);

    bytes->read = 0;
    const JpegPicture::Decoded refused = picture.decode();
    EXPECT_NE(refused.error.find("слишком трудоёмок"), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find("памяти"), std::string::npos) << refused.error;
    EXPECT_EQ(refused.rowsDecoded, 0);
    EXPECT_LE(bytes->read.load(), kJpegReadChunk);

    const JpegPicture::Decoded small = picture.decode(nullptr, {1});
    EXPECT_TRUE(small.error.empty()) << small.error;
    EXPECT_EQ(small.width, 300);
    EXPECT_EQ(small.rowsDecoded, 250);
    EXPECT_EQ(bytes->read.load(), jpeg.size() + kJpegReadChunk);
}

// Coded data costs more a byte in several scans and with arithmetic coding;
// each coding has its own cap on the file's size. A file at its cap decodes,
// one byte more is refused from the header.
TEST(JpegScale, CostlierCodingsHaveLowerCapsOnTheFileSize)
{
    struct Coding {
        const char* label;
        Progression progression;
        bool arithmetic;
        unsigned long long cap;
    };
    const Coding codings[] = {
        {"progressive", Progression::Simple, false, kMaxMultiScanJpegBytes},
        {"arithmetic", Progression::Baseline, true, kMaxArithmeticJpegBytes},
        {"progressive arithmetic", Progression::Simple, true, kMaxArithmeticJpegBytes},
    };
    for (const Coding& coding : codings) {
        SCOPED_TRACE(coding.label);
        JpegOptions options;
        options.progression = coding.progression;
        options.arithmetic = coding.arithmetic;
        const std::vector<unsigned char> jpeg = EncodeJpeg(options);
        for (const unsigned long long size : {coding.cap, coding.cap + 1}) {
            std::vector<unsigned char> padded = jpeg;
            padded.resize(size); // after the end marker, never read
            auto bytes = std::make_shared<CountingBytes>(padded);
            const JpegPicture::Decoded decoded =
                JpegPicture::FromSource("данные.jpg", bytes).decode();
            if (size == coding.cap) {
                EXPECT_TRUE(decoded.error.empty()) << decoded.error;
                EXPECT_EQ(decoded.rowsDecoded, options.height);
            } else {
                EXPECT_NE(decoded.error.find("слишком много данных"), std::string::npos)
                    << decoded.error;
                EXPECT_EQ(decoded.rowsDecoded, 0);
                EXPECT_LE(bytes->read.load(), 2 * kJpegReadChunk);
            }
        }
    }
}

} // namespace
