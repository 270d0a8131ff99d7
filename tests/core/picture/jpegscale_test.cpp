// Decoding at the size a picture is shown: the scale that still covers the
// box, and what libjpeg makes at it.
#include "jpegsamples.h"
#include "picture/jpegdecoder.h"
#include "picture/jpegpicture.h"

#include <gtest/gtest.h>

namespace {

struct ScaleCase {
    int width, height, boxWidth, boxHeight;
    int scale;
};

// Eighths, rounded up: 4000 at 1/8 is 500, 3000 at 3/8 is 1125.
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

TEST(JpegScale, SmallestScaleThatCoversTheBox)
{
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.boxWidth)
                     + "x" + std::to_string(c.boxHeight));
        const int scale = JpegScaleToFill(c.width, c.height, c.boxWidth, c.boxHeight);
        EXPECT_EQ(scale, c.scale);
        const bool covers = ScaledJpegSide(c.width, scale) >= c.boxWidth && ScaledJpegSide(c.height, scale) >= c.boxHeight;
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
            const JpegPicture::Decoded decoded = picture.decode(nullptr, scale);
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

} // namespace
