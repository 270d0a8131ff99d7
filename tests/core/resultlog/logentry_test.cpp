/*
 * Checks the bytes of a composed log entry and the UTF-8 to Windows-1251 conversion on its own.
 * Expected bytes are written as hex text, turned into bytes by FromHex, and both sides are
 * compared again as hex through ToHex. Two tables drive the parameterised tests, one of whole
 * entries and one of single strings, including malformed UTF-8. A last test sends every Unicode
 * character through EncodeUtf8 and the converter to see that the mapping is one to one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/resultlog/cp1251.h"
#include "core/resultlog/logentry.h"

namespace {

// "31 35 2E" -> the three bytes; the fixtures below are written this way,
// worked out by hand from the Windows-1251 table.
std::string FromHex(const std::string& hex)
{
    // Blanks part the numbers, so a fixture line continued in a second literal starts it with a
    // blank: "20" " E2" is two bytes, while "20" "E2" would be read as the single number 20E2.
    std::istringstream in(hex);
    std::string out;
    // This has to be an integer: reading into a char would take one character of the text, not a
    // hex number.
    unsigned value = 0;
    // Stops at the end of the text, or at the first thing that is not a hex number. Empty text
    // gives an empty string.
    while (in >> std::hex >> value) {
        out.push_back(static_cast<char>(value));
    }
    return out;
}

std::string ToHex(const std::string& bytes)
{
    std::string out;
    // Room for two digits, a blank and the terminating zero.
    char buffer[4];
    // Taken as unsigned so that 0xE8 prints as E8. A negative char would widen to FFFFFFE8, which
    // the buffer cuts to FFF.
    for (unsigned char b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", b);
        out += buffer;
    }
    return out;
}

// Chooses one to four bytes by the size of the code point. Surrogates and values past 0x10FFFF are
// not turned away here; the loop that calls it keeps them out.
std::string EncodeUtf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // For ё, U+0451, the upper bits give 0xD1 and the lower six give 0x91.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For №, U+2116, the three bytes are 0xE2, 0x84 and 0x96.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

struct EntryCase {
    // Also becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits and underscores.
    const char* label;
    std::string date;
    std::string name;
    int age;
    int seconds;
    int percent;
    std::vector<std::string> hexLines; // each with its CR LF
};

// googletest finds this by the argument's type and prints the label for a failing case in place of
// the struct's raw contents.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }

class ComposeLogEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ComposeLogEntryTest, GivesTheFiveLinesInWindows1251)
{
    const EntryCase& c = GetParam();
    std::string expected;
    for (const std::string& line : c.hexLines) {
        expected += FromHex(line);
    }
    const std::string entry = ComposeLogEntry(c.date, c.name, c.age, c.seconds, c.percent);
    // Compared as hex, so that a failure shows the differing bytes and not unreadable Windows-1251
    // text.
    EXPECT_EQ(ToHex(entry), ToHex(expected));
}

// Each entry line as its bytes, under the text it spells.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Entries, ComposeLogEntryTest,
    ::testing::Values(
        EntryCase{"pupil_example", "15.01.2006", "ученик", 22, 95, 80,
                  {
                      // 15.01.2006
                      "31 35 2E 30 31 2E 32 30 30 36 0D 0A",
                      // имя - ученик возраст 22
                      "E8 EC FF 20 2D 20 F3 F7 E5 ED E8 EA 20"
                      " E2 EE E7 F0 E0 F1 F2 20 32 32 0D 0A",
                      // время прохождения теста 95
                      "E2 F0 E5 EC FF 20 EF F0 EE F5 EE E6 E4 E5 ED E8 FF 20"
                      " F2 E5 F1 F2 E0 20 39 35 0D 0A",
                      // результат 80%
                      "F0 E5 E7 F3 EB FC F2 E0 F2 20 38 30 25 0D 0A",
                      "0D 0A",
                  }},
        // ë and the two ideographs are outside the code page; the ellipsis,
        // Ё and № are inside it.
        EntryCase{"foreign_name", "01/02/2003", "Zoë 日本…Ё№", 0, 0, 100,
                  {
                      "30 31 2F 30 32 2F 32 30 30 33 0D 0A",
                      // имя - Zo? ??…Ё№ возраст 0
                      "E8 EC FF 20 2D 20 5A 6F 3F 20 3F 3F 85 A8 B9 20"
                      " E2 EE E7 F0 E0 F1 F2 20 30 0D 0A",
                      // время прохождения теста 0
                      "E2 F0 E5 EC FF 20 EF F0 EE F5 EE E6 E4 E5 ED E8 FF 20"
                      " F2 E5 F1 F2 E0 20 30 0D 0A",
                      // результат 100%
                      "F0 E5 E7 F3 EB FC F2 E0 F2 20 31 30 30 25 0D 0A",
                      "0D 0A",
                  }},
        // An empty name is still written, leaving two blanks side by side.
        EntryCase{"empty_name_big_numbers", "", "", 255, 3600, 7,
                  {
                      "0D 0A",
                      // имя -  возраст 255
                      "E8 EC FF 20 2D 20 20 E2 EE E7 F0 E0 F1 F2 20 32 35 35 0D 0A",
                      // время прохождения теста 3600
                      "E2 F0 E5 EC FF 20 EF F0 EE F5 EE E6 E4 E5 ED E8 FF 20"
                      " F2 E5 F1 F2 E0 20 33 36 30 30 0D 0A",
                      // результат 7%
                      "F0 E5 E7 F3 EB FC F2 E0 F2 20 37 25 0D 0A",
                      "0D 0A",
                  }}),
    [](const ::testing::TestParamInfo<EntryCase>& row) { return row.param.label; });
// clang-format on

struct ConversionCase {
    const char* label;
    std::string utf8;
    std::string hexExpected;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.label; }

class Utf8ToCp1251Test : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Utf8ToCp1251Test, ConvertsOrMarksWithQuestionMark)
{
    const ConversionCase& c = GetParam();
    // The expected text goes through FromHex and back so that both sides have the same spacing and
    // upper-case digits.
    EXPECT_EQ(ToHex(Utf8ToCp1251(c.utf8)), ToHex(FromHex(c.hexExpected)));
}

// A whole character outside the code page becomes one question mark, so the four bytes of 😀 give a
// single 3F. In malformed UTF-8 each bad byte gives its own, and reading goes on at the next byte:
// D0 before я gives 3F FF. The explicit length 9 keeps the NUL inside the string. Some literals
// are split because a hex escape takes in every hex digit after it, so "\x80a" would be one
// escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToCp1251Test,
    ::testing::Values(ConversionCase{"empty", "", ""},
                      ConversionCase{"ascii_and_controls", std::string("A z~\t\r\n\0!", 9),
                                     "41 20 7A 7E 09 0D 0A 00 21"},
                      ConversionCase{"yo_both_cases", "Ёё", "A8 B8"},
                      ConversionCase{"alphabet_ends", "АЯаяЖж", "C0 DF E0 FF C6 E6"},
                      ConversionCase{"upper_half_sample", "Ђ€™\u00A0Ґ№їЎ«»",
                                     "80 88 99 A0 A5 B9 BF A1 AB BB"},
                      ConversionCase{"outside_code_page", "ëÄ日😀", "3F 3F 3F 3F"},
                      ConversionCase{"lone_continuation",
                                     "\x80"
                                     "a\xBF",
                                     "3F 61 3F"},
                      ConversionCase{"lead_cut_by_end", "ж\xD0", "E6 3F"},
                      ConversionCase{"lead_followed_by_good_char",
                                     "\xD0"
                                     "я"
                                     "\xE2\x82"
                                     "x",
                                     "3F FF 3F 3F 78"},
                      ConversionCase{"four_byte_cut_short",
                                     "\xF0\x9F\x98"
                                     "A",
                                     "3F 3F 3F 41"},
                      ConversionCase{"overlong_two_byte", "\xC0\xAF\xC1\x81", "3F 3F 3F 3F"},
                      ConversionCase{"overlong_three_byte", "\xE0\x80\xAF", "3F 3F 3F"},
                      ConversionCase{"surrogate", "\xED\xA0\x80", "3F 3F 3F"},
                      ConversionCase{"past_unicode_end", "\xF4\x90\x80\x80\xF5", "3F 3F 3F 3F 3F"},
                      ConversionCase{"invalid_bytes", "\xFE\xFF", "3F 3F"}),
    [](const ::testing::TestParamInfo<ConversionCase>& row) { return row.param.label; });

// A wrong entry in the table would make two characters share a byte or leave
// a byte unused: every byte from 0x80 up except the unassigned 0x98 must come
// from exactly one character, and nothing else may become a high byte.
TEST(Utf8ToCp1251, EachHighByteComesFromExactlyOneCharacter)
{
    // Counts, for each byte value, the characters from 0x80 up that turned into it.
    std::vector<int> sources(256, 0);
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates have no valid UTF-8 form. Their three bytes would come back as three question
        // marks and fail the size check below.
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::string out = Utf8ToCp1251(EncodeUtf8(c));
        ASSERT_EQ(out.size(), 1u) << "U+" << std::hex << static_cast<unsigned>(c);
        const auto byte = static_cast<unsigned char>(out[0]);
        // ASCII must come back unchanged. The real question mark is dealt with here, so in the
        // next branch a '?' can only mean that the character has no byte.
        if (c < 0x80) {
            ASSERT_EQ(byte, c);
        } else if (byte != '?') {
            // A character beyond ASCII that was turned into some other ASCII character would be
            // caught here.
            ASSERT_GE(byte, 0x80) << "U+" << std::hex << static_cast<unsigned>(c);
            ++sources[byte];
        }
    }
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        EXPECT_EQ(sources[byte], byte == 0x98 ? 0 : 1) << "byte 0x" << std::hex << byte;
    }
}

} // namespace
