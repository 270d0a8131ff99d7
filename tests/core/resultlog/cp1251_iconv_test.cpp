// The system's own converter is an independent witness for the whole upper
// half of the code page.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "core/convert/conversions.h"
#include "core/resultlog/cp1251.h"

namespace {

// Decodes one Windows-1251 byte with iconv; empty when iconv knows no
// character for it.
std::string SystemDecode(iconv_t cd, unsigned char byte)
{
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    // iconv returns (size_t)-1 for a byte it cannot convert. The empty string then stands for no
    // character, since a converted one takes at least one byte.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        return {};
    }
    // iconv has moved outPtr past what it wrote, so the two pointers bound the result: 0xC6 gives
    // the two bytes of Ж.
    return std::string(out, outPtr);
}

TEST(Utf8ToCp1251, AgreesWithSystemConverterOnEveryUpperByte)
{
    const iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "the system has no CP1251 converter";
    }
    // Counts the bytes really compared, so that a converter which decodes nothing cannot let the
    // loop pass unnoticed.
    int checked = 0;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string utf8 = SystemDecode(cd, static_cast<unsigned char>(byte));
        if (utf8.empty()) {
            continue;
        }
        ++checked;
        const std::string back = Utf8ToCp1251(utf8);
        ASSERT_EQ(back.size(), 1u) << "byte 0x" << std::hex << byte;
        EXPECT_EQ(static_cast<unsigned char>(back[0]), byte) << "byte 0x" << std::hex << byte;
    }
    iconv_close(cd);
    EXPECT_EQ(checked, 127); // all but the unassigned 0x98
}

TEST(Cp1251ToUnicode, AgreesWithSystemConverterOnEveryByte)
{
    const iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "the system has no CP1251 converter";
    }
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
        const std::string expected = SystemDecode(cd, static_cast<unsigned char>(byte));
        const char16_t unit = Cp1251ToUnicode(static_cast<unsigned char>(byte));
        // One UTF-16 unit is enough, as Windows-1251 has no character above U+FFFF.
        const std::string decoded = Utf32ToUtf8(std::u32string(1, unit));
        // Where iconv knows no character, Cp1251ToUnicode has to answer U+FFFD, the replacement
        // character.
        EXPECT_EQ(decoded, expected.empty() ? "\uFFFD" : expected) << "byte 0x" << std::hex << byte;
    }
    iconv_close(cd);
}

} // namespace
