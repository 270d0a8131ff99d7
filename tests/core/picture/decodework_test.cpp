// The work a picture may cost to decode is bounded, not only its scans.
#include "jpegsamples.h"
#include "core/picture/jpegdecoder.h"
#include "core/picture/jpegpicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace {

// Grayscale, so its coefficients fit the memory cap; decoded at 1/8.
constexpr int kWidth = 4096;
constexpr int kHeight = 2900;
constexpr JpegPart kEighth{1};
constexpr long long kBlocks = (kWidth / 8) * ((kHeight + 7) / 8);

bool Mentions(const std::string& message, const std::string& text)
{
    return message.find(text) != std::string::npos;
}

} // namespace

TEST(DecodeWork, PictureWalkingEveryBlockInEveryScanIsRefusedAsTooCostly)
{
    // A few kilobytes, within every load-time limit, asking for 100 walks
    // over 185,856 blocks.
    const std::vector<unsigned char> jpeg = BlockWalkingJpeg(kWidth, kHeight, 100);
    ASSERT_LT(jpeg.size(), 8000u);
    const JpegPicture picture = JpegPicture::FromBytes("дорогой.jpg", jpeg);
    ASSERT_EQ(picture.width(), kWidth);
    ASSERT_EQ(picture.height(), kHeight);

    const JpegPicture::Decoded decoded = picture.decode(nullptr, kEighth);
    EXPECT_TRUE(Mentions(decoded.error, "«дорогой.jpg»")) << decoded.error;
    EXPECT_TRUE(Mentions(decoded.error, "слишком трудоёмок")) << decoded.error;
    EXPECT_EQ(decoded.rowsDecoded, 0);
    EXPECT_FALSE(decoded.cancelled);
}

TEST(DecodeWork, TheSameWalksWithinTheBudgetDecodeWhole)
{
    // The last pass visits every block once more, and each scan's marker is
    // counted as one row of blocks: two walks of room.
    const int scans = static_cast<int>(kMaxJpegBlockVisits / kBlocks) - 2;
    ASSERT_GT(scans, 1);
    ASSERT_LE(scans, kMaxJpegScans);
    const JpegPicture::Decoded decoded =
        JpegPicture::FromBytes("walks.jpg", BlockWalkingJpeg(kWidth, kHeight, scans))
            .decode(nullptr, kEighth);
    EXPECT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.rowsDecoded, ScaledJpegSide(kHeight, 1));
    const auto [darkest, lightest] = std::minmax_element(decoded.rgb.begin(), decoded.rgb.end());
    EXPECT_GE(*darkest, 126);
    EXPECT_LE(*lightest, 130);
}

TEST(DecodeWork, OneWalkMoreThanTheBudgetIsRefused)
{
    const int scans = static_cast<int>(kMaxJpegBlockVisits / kBlocks);
    const JpegPicture::Decoded decoded =
        JpegPicture::FromBytes("walks.jpg", BlockWalkingJpeg(kWidth, kHeight, scans))
            .decode(nullptr, kEighth);
    EXPECT_TRUE(Mentions(decoded.error, "слишком трудоёмок")) << decoded.error;
    EXPECT_TRUE(Mentions(decoded.error, "работы")) << decoded.error;
}

TEST(DecodeWork, ACancelledDecodeStopsWithoutAReport)
{
    JpegOptions options;
    options.progression = Progression::Simple;
    const JpegPicture picture = JpegPicture::FromBytes("cancelled.jpg", EncodeJpeg(options));
    std::atomic<bool> cancel{true};
    const JpegPicture::Decoded decoded = picture.decode(&cancel);
    EXPECT_TRUE(decoded.cancelled);
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.rowsDecoded, 0);

    cancel = false;
    EXPECT_EQ(picture.decode(&cancel).rowsDecoded, options.height);
}
