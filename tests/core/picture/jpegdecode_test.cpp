/*
 * Checks full decoding by encoding one flat colour in memory, decoding it and comparing the pixels
 * with the expected RGB. The same comparison serves whole pictures and the rows kept from damaged
 * ones. Other tests cut the scan data, ask for very many scans, or watch stderr while libjpeg
 * meets faulty input. Decode failures are read from the result's error text and row count, not
 * from exceptions.
 */
#include "jpegsamples.h"
#include "core/picture/jpegpicture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// Rows [0, rows) must all be `colour` within a JPEG's rounding.
::testing::AssertionResult RowsAreSolid(const JpegPicture::Decoded& decoded, int rows, Rgb colour)
{
    // JPEG is lossy, so an exact match can't be asked for: with 90 expected, 84 to 96 pass and 97
    // fails.
    constexpr int kTolerance = 6;
    // The buffer must hold exactly the decoded rows, three bytes a pixel. Checking this first
    // keeps the indexing below inside it, as long as the caller asks for no more than rowsDecoded
    // rows.
    if (decoded.rgb.size() != static_cast<std::size_t>(decoded.width) * decoded.rowsDecoded * 3)
        return ::testing::AssertionFailure() << "rgb holds " << decoded.rgb.size() << " bytes";
    // Zero rows pass without a look at any pixel, so callers that need rows must check rowsDecoded
    // themselves.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < decoded.width; ++x)
            for (int i = 0; i < 3; ++i) {
                // Rows are packed without padding: at width 13, pixel 2 of row 1 starts at (13 +
                // 2) * 3 = 45.
                const int value =
                    decoded.rgb[(static_cast<std::size_t>(y) * decoded.width + x) * 3 + i];
                if (std::abs(value - colour[i]) > kTolerance)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " channel " << i << " is " << value
                           << ", expected " << colour[i];
            }
    return ::testing::AssertionSuccess();
}

// Components beyond those listed in the colour are zero, and all other options keep their
// defaults.
JpegOptions Options(int components, std::array<unsigned char, 4> colour)
{
    JpegOptions options;
    options.components = components;
    options.colour = colour;
    return options;
}

// options.colour holds the samples handed to the encoder, while expected is the RGB after
// decoding. The two differ for grayscale and CMYK.
struct Case {
    const char* label;
    JpegOptions options;
    Rgb expected;
};

std::vector<Case> SolidCases()
{
    std::vector<Case> cases;
    cases.push_back({"baseline", Options(3, {200, 40, 90}), {200, 40, 90}});
    // Neither 13 nor 7 is a multiple of the 8-pixel block, so the blocks at the edges are only
    // partly picture and the padding must not show in the result.
    Case odd{"odd size", Options(3, {10, 220, 130}), {10, 220, 130}};
    odd.options.width = 13;
    odd.options.height = 7;
    cases.push_back(odd);
    Case progressive{"progressive", Options(3, {200, 40, 90}), {200, 40, 90}};
    progressive.options.progression = Progression::Simple;
    cases.push_back(progressive);
    Case restarts{"restart markers", Options(3, {30, 60, 250}), {30, 60, 250}};
    restarts.options.restartRows = 1;
    cases.push_back(restarts);
    cases.push_back({"grayscale", Options(1, {77}), {77, 77, 77}});
    Case grayProgressive{"grayscale progressive", Options(1, {180}), {180, 180, 180}};
    grayProgressive.options.progression = Progression::Simple;
    cases.push_back(grayProgressive);
    // Orange: no cyan, half magenta, full yellow, no black. With Adobe's
    // marker the samples are stored inverted.
    cases.push_back({"cmyk adobe", Options(4, {255, 127, 0, 255}), {255, 127, 0}});
    // The same orange without the marker, so samples are plain ink amounts: no cyan gives 255,
    // magenta 128 gives 255 - 128 = 127, and full yellow gives 0.
    Case plainCmyk{"cmyk plain", Options(4, {0, 128, 255, 0}), {255, 127, 0}};
    plainCmyk.options.adobeMarker = false;
    cases.push_back(plainCmyk);
    // The encoder is still fed CMYK and converts it to YCCK itself, so input and expected colour
    // equal those of the Adobe CMYK case.
    Case ycck{"ycck adobe", Options(4, {255, 127, 0, 255}), {255, 127, 0}};
    ycck.options.ycck = true;
    cases.push_back(ycck);
    // Inverted samples again: 255 is no ink, so only black darkens, and each channel becomes 255 *
    // 128 / 255 = 128.
    Case darkened{"cmyk adobe with black", Options(4, {255, 255, 255, 128}), {128, 128, 128}};
    cases.push_back(darkened);
    return cases;
}

// Cuts the first scan's data in half; the end marker goes with it.
std::vector<unsigned char> CutMidScan(std::vector<unsigned char> jpeg)
{
    // Headers stay whole and half of what follows the scan header is kept: if the data starts at
    // 600 of 1000 bytes, 800 remain.
    const std::size_t start = ScanDataStart(jpeg);
    jpeg.resize(start + (jpeg.size() - start) / 2);
    return jpeg;
}

} // namespace

TEST(JpegDecode, SolidPicturesDecodeToRgb)
{
    for (const Case& c : SolidCases()) {
        const JpegPicture picture = JpegPicture::FromBytes("solid.jpg", EncodeJpeg(c.options));
        const JpegPicture::Decoded decoded = picture.decode();
        EXPECT_EQ(decoded.error, "") << c.label;
        EXPECT_EQ(decoded.width, c.options.width) << c.label;
        EXPECT_EQ(decoded.height, c.options.height) << c.label;
        EXPECT_EQ(decoded.rowsDecoded, c.options.height) << c.label;
        EXPECT_TRUE(RowsAreSolid(decoded, decoded.rowsDecoded, c.expected)) << c.label;
    }
}

TEST(JpegDecode, DataEndingEarlyIsAnErrorAndKeepsRowsBeforeIt)
{
    // Tall enough for 32 rows of 8-pixel blocks, so a cut halfway leaves complete rows ahead of
    // it.
    JpegOptions baseline;
    baseline.width = 64;
    baseline.height = 256;
    JpegOptions restarts = baseline;
    restarts.restartRows = 1;
    JpegOptions progressive = baseline;
    progressive.progression = Progression::Simple;
    const struct {
        const char* label;
        JpegOptions options;
        bool rowsBeforeBreak; // sequential data gives rows before the break
    } cases[] = {
        {"baseline", baseline, true},
        {"restart markers", restarts, true},
        {"progressive", progressive, false},
    };
    for (const auto& c : cases) {
        const JpegPicture picture =
            JpegPicture::FromBytes("обрыв.jpg", CutMidScan(EncodeJpeg(c.options)));
        // The cut lies after the headers, so loading succeeds and the size is known. The damage
        // shows only in decode().
        ASSERT_EQ(picture.height(), 256) << c.label;
        const JpegPicture::Decoded decoded = picture.decode();
        EXPECT_NE(decoded.error.find("«обрыв.jpg»"), std::string::npos)
            << c.label << ": " << decoded.error;
        EXPECT_LT(decoded.rowsDecoded, 256) << c.label;
        if (c.rowsBeforeBreak) {
            EXPECT_GT(decoded.rowsDecoded, 0) << c.label;
        }
        // Rows reported as decoded must hold the real colour, not filler for the lost data. The
        // options leave the colour alone, so this is the default of JpegOptions.
        EXPECT_TRUE(RowsAreSolid(decoded, decoded.rowsDecoded, {200, 40, 90})) << c.label;
    }
}

TEST(JpegDecode, ProgressiveScansAreCapped)
{
    JpegOptions gray = Options(1, {90});
    gray.progression = Progression::ScanPerCoefficient; // 64 scans
    JpegOptions colour = Options(3, {90, 90, 90});
    colour.progression = Progression::ScanPerCoefficient; // 190 scans

    const JpegPicture::Decoded within = JpegPicture::FromBytes("64.jpg", EncodeJpeg(gray)).decode();
    EXPECT_EQ(within.error, "");
    EXPECT_TRUE(RowsAreSolid(within, within.rowsDecoded, {90, 90, 90}));

    // Refusal is judged by the error naming the file and by an incomplete picture; the row where
    // decoding stops is left open.
    const JpegPicture::Decoded over =
        JpegPicture::FromBytes("190.jpg", EncodeJpeg(colour)).decode();
    EXPECT_NE(over.error.find("«190.jpg»"), std::string::npos) << over.error;
    EXPECT_LT(over.rowsDecoded, over.height);
}

TEST(JpegDecode, LibraryMessagesNeverReachStderr)
{
    // Stray bytes before the scan header are a libjpeg warning, the cut scan
    // an error; the default libjpeg handlers would print both.
    std::vector<unsigned char> stray = EncodeJpeg({});
    // This is the first scan header, so the stray bytes land between two marker segments, where
    // libjpeg skips ahead to the next marker and warns.
    const std::size_t sos = FindMarker(stray, 0xDA);
    stray.insert(stray.begin() + static_cast<std::ptrdiff_t>(sos), {0x12, 0x34, 0x56});
    const std::vector<unsigned char> cut = CutMidScan(EncodeJpeg({}));

    ::testing::internal::CaptureStderr();
    const JpegPicture::Decoded warned = JpegPicture::FromBytes("stray.jpg", stray).decode();
    const JpegPicture::Decoded failed = JpegPicture::FromBytes("cut.jpg", cut).decode();
    // Ends the capture before the checks, so that their own failure reports aren't swallowed.
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed, "");
    // A warning alone must not become an error: the picture still comes out whole, whereas the cut
    // one below must report.
    EXPECT_EQ(warned.error, "");
    EXPECT_EQ(warned.rowsDecoded, warned.height);
    EXPECT_FALSE(failed.error.empty());
}
