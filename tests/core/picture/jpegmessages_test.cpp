// Every picture report is Russian: libjpeg's message codes map to our texts.
#include "base/errors.h"
#include "jpegsamples.h"
#include "thrownmessage.h"
#include "core/picture/jpegmessages.h"
#include "core/picture/jpegpicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// Looks for a part of the message, so the wording around it may change without breaking a test.
bool Mentions(const std::string& message, const std::string& text)
{
    return message.find(text) != std::string::npos;
}

// Cyrillic letters take two bytes starting 0xD0 or 0xD1 in UTF-8.
bool HasCyrillic(const std::string& text)
{
    return text.find('\xD0') != std::string::npos || text.find('\xD1') != std::string::npos;
}

} // namespace

// Parameters are given in libjpeg's order for each code, and the expected parts show how they are
// printed: byte and marker values in hexadecimal, counts and bit depths in decimal.
TEST(JpegMessages, CommonCodesHaveTheirOwnTextsWithTheirParameters)
{
    const struct {
        int code;
        JpegMessageParameters parameters;
        const char* mentions;
    } cases[] = {
        {JERR_NO_SOI, {0x47, 0x49}, "не файл JPEG: он начинается с байтов 0x47 0x49"},
        {JERR_INPUT_EOF, {}, "кончается раньше"},
        {JWRN_JPEG_EOF, {}, "кончается раньше"},
        {JERR_BAD_PRECISION, {12}, "точность 12 бит"},
        {JERR_BAD_J_COLORSPACE, {}, "цветовое пространство"},
        {JERR_CONVERSION_NOTIMPL, {}, "цветовое пространство"},
        {JWRN_HIT_MARKER, {}, "испорченные данные"},
        {JWRN_HUFF_BAD_CODE, {}, "испорченные данные"},
        {JERR_BAD_HUFF_TABLE, {}, "Хаффмана"},
        {JERR_HUFF_MISSING_CODE, {}, "Хаффмана"},
        {JERR_NO_HUFF_TABLE, {0x11}, "0x11"},
        {JWRN_EXTRANEOUS_DATA, {3, 0xd9}, "3 лишних байтов перед маркером 0xd9"},
        {JWRN_MUST_RESYNC, {0xd4, 2}, "маркер 0xd4 вместо метки перезапуска 2"},
        {JERR_BAD_PROGRESSION, {1, 70, 0, 0}, "Ss=1 Se=70 Ah=0 Al=0"},
    };
    for (const auto& c : cases) {
        const std::string text = JpegMessageText(c.code, c.parameters);
        EXPECT_TRUE(Mentions(text, c.mentions)) << c.code << ": " << text;
        // The general text is Russian too, so its telltale phrase is ruled out to prove that the
        // code has a text of its own.
        EXPECT_FALSE(Mentions(text, "код сообщения библиотеки")) << c.code << ": " << text;
    }
}

TEST(JpegMessages, EveryCodeOfTheLibraryGivesARussianText)
{
    // The library numbers its messages from 0, and JMSG_LASTMSGCODE is the end mark, not a
    // message. All eight parameters are filled, so a text may use any of them.
    for (int code = 0; code < JMSG_LASTMSGCODE; ++code) {
        const std::string text = JpegMessageText(code, {1, 2, 3, 4, 5, 6, 7, 8});
        EXPECT_TRUE(HasCyrillic(text)) << code << ": " << text;
    }
}

TEST(JpegMessages, AnUnknownCodeGetsTheGeneralTextNamingIt)
{
    // The values lie below the range, at its end and far past it, plus one real code that has no
    // text of its own. The int{} conversions give the list a single type, without which the loop
    // would not compile.
    for (const int code :
         {-1, int{JMSG_LASTMSGCODE}, JMSG_LASTMSGCODE + 1000, int{JERR_BAD_STATE}}) {
        const std::string text = JpegMessageText(code, {});
        EXPECT_TRUE(HasCyrillic(text)) << text;
        EXPECT_TRUE(Mentions(text, "код сообщения библиотеки " + std::to_string(code))) << text;
    }
}

TEST(JpegMessages, ReportsOfFaultyFilesAreRussianAndNameTheFile)
{
    std::vector<unsigned char> twelveBits = EncodeJpeg({});
    // The precision byte follows the two-byte marker and the two-byte length, hence offset 4. Only
    // the declared depth changes, which is enough for loading to refuse the file.
    twelveBits[FindMarker(twelveBits, 0xC0) + 4] = 12;
    std::vector<unsigned char> cut = EncodeJpeg({});
    // Keeps all headers and ten bytes of scan data, so loading succeeds and the early end is met
    // only while decoding.
    cut.resize(ScanDataStart(cut) + 10);

    // The first two bytes are not the FF D8 that starts a JPEG, and the report must quote them.
    const std::string notJpeg = ThrownMessage<EInvalidGraphic>([] {
        JpegPicture::FromBytes("1171.jpg", {0x05, 0x08, 0x00, 0x01});
    });
    EXPECT_TRUE(Mentions(notJpeg, "«1171.jpg»")) << notJpeg;
    EXPECT_TRUE(Mentions(notJpeg, "это не файл JPEG: он начинается с байтов 0x05 0x08")) << notJpeg;

    const std::string precision =
        ThrownMessage<EInvalidGraphic>([&] { JpegPicture::FromBytes("12.jpg", twelveBits); });
    EXPECT_TRUE(Mentions(precision, "«12.jpg»")) << precision;
    EXPECT_TRUE(Mentions(precision, "точность 12 бит")) << precision;

    // Unlike the two reports above, this one is returned in the result's error field and not
    // thrown.
    const std::string early = JpegPicture::FromBytes("обрыв.jpg", cut).decode().error;
    EXPECT_TRUE(Mentions(early, "«обрыв.jpg»")) << early;
    EXPECT_TRUE(Mentions(early, "кончается раньше")) << early;
}
