/*
 * Checks the conversions between typed text and numbers, ages, dates and Unicode characters,
 * mostly through tables of inputs with their expected results. Refused input must raise
 * EConvertError; ConvertErrorOf turns that into an optional message, which is compared with the
 * one Refusal builds, so both the refusal and its wording are tested. Dates are day counts held in
 * a double, and the date tests build on one another: EncodeDate is first pinned to known day
 * counts and then supplies the expected values for StrToDate.
 */
#include "core/convert/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "base/errors.h"

namespace {

// Runs f and returns the EConvertError message, or nullopt if nothing was thrown.
template <class F>
std::optional<std::string> ConvertErrorOf(F f)
{
    // Only EConvertError is caught. Another exception type leaves this function and fails the
    // test, so a wrong kind of error cannot pass for a refusal.
    try {
        // The result is discarded, so f may return a value or nothing; a caller that needs the
        // value stores it through a captured reference.
        f();
    } catch (const EConvertError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// The quotation marks must be the ones the error messages put round the bad text, since Refusal
// compares whole messages and the StrToAge test searches for the quoted text.
std::string Quoted(const std::string& text) { return "«" + text + "»"; }

// The message a conversion of `text` must throw.
std::optional<std::string> Refusal(const std::string& text, const std::string& reason)
{
    // Returned as an optional so that it compares directly with the result of ConvertErrorOf: if
    // nothing was thrown, nullopt differs from the message and the check fails without reading an
    // empty optional.
    return Quoted(text) + " " + reason;
}

// ---- StrToInt and StrToAge ----

struct IntCase {
    const char* text;
    std::optional<std::int32_t> value; // nullopt: not an integer
};

// Leading blanks are skipped, but a tab or a trailing blank is refused. Hexadecimal digits follow
// $, x or 0x in either case and take no sign. They fill 32 bits as a pattern, so $FFFFFFFF is -1
// and $80000000 is the lowest integer. Leading zeros do not count towards the size: $000000001 has
// nine digits and is 1, while $100000000 needs a 33rd bit and is refused. Decimal numbers must fit
// the signed range, so 2147483648 is refused although the same value with a minus is accepted.
const IntCase kIntCases[] = {
    {"22", 22},
    {" 22", 22},
    {"   -7", -7},
    {"22 ", std::nullopt},
    {"\t22", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"abc", std::nullopt},
    {"1 2", std::nullopt},
    {"12a", std::nullopt},
    {"+5", 5},
    {"-5", -5},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"+-5", std::nullopt},
    {"- 5", std::nullopt},
    {"007", 7},
    {"$FF", 255},
    {"$ff", 255},
    {"$100", 256},
    {"0x1F", 31},
    {"0X1f", 31},
    {"x1f", 31},
    {"X1f", 31},
    {" $10", 16},
    {"$FFFFFFFF", -1},
    {"$80000000", std::numeric_limits<std::int32_t>::min()},
    {"$000000001", 1},
    {"$100000000", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"$-1", std::nullopt},
    {"-$1", std::nullopt},
    {"$1G", std::nullopt},
    {"00x1", std::nullopt},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt},
    {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    {"-2147483649", std::nullopt},
    {"99999999999999999999999", std::nullopt},
};

// GoogleTest finds this overload through the namespace of IntCase and uses it to print a row;
// without it a failure would show the bytes of the struct.
void PrintTo(const IntCase& c, std::ostream* out) { *out << Quoted(c.text); }

// Adds nothing to the base class; it ties the TEST_P body below to the type of the rows.
class StrToIntTable : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTable, ReadsDecimalAndHexadecimalOrNamesTheBadText)
{
    const IntCase& c = GetParam();
    std::int32_t value = 0;
    // When the conversion throws, value keeps its 0, so it is looked at only for rows that expect
    // a number.
    const auto error = ConvertErrorOf([&] { value = StrToInt(c.text); });
    if (c.value) {
        // The message is streamed only when the check fails, which is just when error holds a
        // value, so the dereference is valid.
        EXPECT_FALSE(error) << *error;
        EXPECT_EQ(value, *c.value);
    } else {
        EXPECT_EQ(error, Refusal(c.text, "не является целым числом"));
    }
}

// Makes a separate test of each row, so one bad row does not hide the others. Without this line
// the TEST_P body would run for no row.
INSTANTIATE_TEST_SUITE_P(Rows, StrToIntTable, testing::ValuesIn(kIntCases));

TEST(StrToAge, TakesIntegersFrom0To255)
{
    // The spellings StrToInt takes work here too: leading blanks, a plus sign and hexadecimal. 0
    // and 255 are both still allowed.
    const struct {
        const char* text;
        int age;
    } cases[] = {
        {"22", 22}, {" 22", 22}, {"$FF", 255}, {"255", 255}, {"0", 0}, {"+7", 7}, {"x0A", 10},
    };
    for (const auto& c : cases) {
        // Adds the typed text to a failure, which would otherwise show only the two numbers.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToAge(c.text), c.age);
    }
}

TEST(StrToAge, RejectsWhatIsNotAnInteger)
{
    for (const char* text : {"22 ", "", "abc", "$-1", "2147483648"}) {
        const auto error = ConvertErrorOf([&] { return StrToAge(text); });
        // Looks only for the quoted text and leaves the reason's wording open. If nothing was
        // thrown, the empty string does not contain it and the check fails.
        EXPECT_NE(error.value_or("").find(Quoted(text)), std::string::npos)
            << text << ": " << error.value_or("nothing thrown");
    }
}

// An age the record cannot hold is refused, not wrapped (300 would become 44).
TEST(StrToAge, RejectsIntegersOutside0To255)
{
    // These texts are valid integers, so the refusal comes from the range and has its own message.
    // $FFFFFFFF belongs here because it reads as -1.
    for (const char* text : {"256", "300", "-1", "$100", "$FFFFFFFF", "-2147483648"}) {
        EXPECT_EQ(ConvertErrorOf([&] { return StrToAge(text); }),
                  Refusal(text, "не является допустимым возрастом (от 0 до 255)"));
    }
}

// ---- Date order ----

TEST(DateOrderFromFormat, FirstOfTheThreeLettersDecides)
{
    // Upper and lower case count alike, and other characters are skipped: in "gg yy/mm/dd" the g
    // is passed over and the y decides. A format with none of the three letters gives month, day,
    // year.
    const struct {
        const char* format;
        DateOrder order;
    } cases[] = {
        {"dd.MM.yyyy", DateOrder::DMY},  {"DD.MM.YY", DateOrder::DMY},
        {"M/d/yyyy", DateOrder::MDY},    {"MMMM d, yyyy", DateOrder::MDY},
        {"yyyy-MM-dd", DateOrder::YMD},  {"YY/MM/DD", DateOrder::YMD},
        {"gg yy/mm/dd", DateOrder::YMD}, {"", DateOrder::MDY},
        {"..//", DateOrder::MDY},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateOrderFromFormat(c.format), c.order) << c.format;
    }
}

// ---- EncodeDate and DecodeDate ----

TEST(EncodeDate, CountsDaysFromTheLastDaysOf1899)
{
    // 30 December 1899 is day 0 and earlier dates are negative. 1 March 1900 is 61 because 1
    // January is 2 and 31 + 28 days follow: 1900 has no 29 February. The last two rows are the
    // ends of the supported range.
    const struct {
        int year, month, day;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},  {1900, 1, 1, 2},
        {1900, 3, 1, 61},     {1899, 12, 29, -1}, {2000, 1, 1, 36526},
        {2006, 1, 15, 38732}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        // Exact comparison is fine here, as a double holds whole numbers of this size without
        // rounding.
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial);
        int y = 0, m = 0, d = 0;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
    }
}

TEST(EncodeDate, RejectsDatesThatDoNotExist)
{
    // 1900 is divisible by 100 but not by 400, so it is no leap year. Years 0 and 10000 lie just
    // outside the range on either side.
    const int cases[][3] = {
        {2023, 2, 29}, {1900, 2, 29}, {2006, 2, 31}, {2006, 4, 31}, {2006, 13, 1},
        {2006, 0, 1},  {2006, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ConvertErrorOf([&] { return EncodeDate(c[0], c[1], c[2]); }))
            << c[0] << "-" << c[1] << "-" << c[2];
    }
}

// Walks every day of the years 1 to 9999: each decodes to the day after the
// previous one and encodes back to itself.
TEST(EncodeDate, EveryDayFollowsThePreviousAndRoundTrips)
{
    // Whole day counts between -693593 and 2958465 fit an int, so the loop can count in integers
    // and avoid a floating-point counter.
    const int first = static_cast<int>(EncodeDate(1, 1, 1));
    const int last = static_cast<int>(EncodeDate(9999, 12, 31));
    int y = 0, m = 0, d = 0;
    // Decodes the first day before the loop, so that the first pass already has a previous day to
    // compare with.
    DecodeDate(first, y, m, d);
    for (int serial = first + 1; serial <= last; ++serial) {
        const int prevY = y, prevM = m, prevD = d;
        DecodeDate(serial, y, m, d);
        const bool nextDay = y == prevY && m == prevM && d == prevD + 1;
        const bool nextMonth = y == prevY && m == prevM + 1 && d == 1;
        const bool nextYear = y == prevY + 1 && m == 1 && d == 1 && prevM == 12 && prevD == 31;
        // An ASSERT stops at the first bad day; with over three and a half million days, EXPECT
        // could flood the output.
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << "serial " << serial;
        ASSERT_EQ(EncodeDate(y, m, d), serial);
    }
}

TEST(DecodeDate, IgnoresTheTimeOfDay)
{
    // The whole part is the day and the fraction is dropped towards zero: -1.5 gives day -1, 29
    // December 1899. Rounding down would give -2 and the day before.
    const struct {
        double value;
        int year, month, day;
    } cases[] = {
        {38732.75, 2006, 1, 15},
        {0.5, 1899, 12, 30},
        {-1.5, 1899, 12, 29}, // before 1899 the fraction still runs forward from the day
    };
    for (const auto& c : cases) {
        int y = 0, m = 0, d = 0;
        DecodeDate(c.value, y, m, d);
        EXPECT_EQ(y, c.year) << c.value;
        EXPECT_EQ(m, c.month) << c.value;
        EXPECT_EQ(d, c.day) << c.value;
    }
}

TEST(DecodeDate, RejectsValuesOutsideTheYears1To9999)
{
    // The first two values are one day before 1 January of year 1 and one day after 31 December
    // 9999. The others do not fit an int, and converting them to one is undefined, so they have to
    // be refused before that.
    for (double value : {-693594.0, 2958466.0, 1e300, -1e300, std::nan(""),
                         std::numeric_limits<double>::infinity()}) {
        int y = 0, m = 0, d = 0;
        EXPECT_TRUE(ConvertErrorOf([&] { DecodeDate(value, y, m, d); })) << value;
    }
}

// ---- StrToDate ----

struct DateCase {
    const char* text;
    DateOrder order;
    // A full character rather than a byte, since a separator outside ASCII takes several bytes in
    // the UTF-8 text.
    char32_t separator;
    // Passed in rather than read from the clock, so the rows with two-digit years give the same
    // result in any year.
    int currentYear;
    int year, month, day; // year 0: not a valid date
};

// Year 0 can stand for a refusal because EncodeDate rejects it, so it never clashes with a date
// that a row could expect.
constexpr int kInvalid = 0;

// For a one- or two-digit year the window opens at currentYear - 50. With 2025 it runs from 1975
// to 2074, so 75 becomes 1975 and 74 becomes 2074; with 2060 it runs from 2010 to 2109. The number
// of digits typed decides, not the value: "6" is 2006 but "006" and "0006" are the year 6, and
// five digits are refused. Blanks may stand before a number or a separator, and one more separator
// may follow the year, but nothing after it except blanks.
const DateCase kDateCases[] = {
    // The window's default text and the three orders.
    {"15.01.06", DateOrder::DMY, U'.', 2025, 2006, 1, 15},
    {"15/01/06", DateOrder::MDY, U'/', 2025, kInvalid, 0, 0},
    {"01/15/06", DateOrder::MDY, U'/', 2025, 2006, 1, 15},
    {"06.01.15", DateOrder::YMD, U'.', 2025, 2006, 1, 15},
    {"2006-01-15", DateOrder::YMD, U'-', 2025, 2006, 1, 15},
    // Two-digit years fall into the hundred years starting 50 years back.
    {"1.1.74", DateOrder::DMY, U'.', 2025, 2074, 1, 1},
    {"1.1.75", DateOrder::DMY, U'.', 2025, 1975, 1, 1},
    {"1.1.80", DateOrder::DMY, U'.', 2025, 1980, 1, 1},
    {"1.1.00", DateOrder::DMY, U'.', 2025, 2000, 1, 1},
    {"1.1.6", DateOrder::DMY, U'.', 2025, 2006, 1, 1},
    {"1.1.09", DateOrder::DMY, U'.', 2060, 2109, 1, 1},
    {"1.1.10", DateOrder::DMY, U'.', 2060, 2010, 1, 1},
    {"1.1.99", DateOrder::DMY, U'.', 2049, 1999, 1, 1},
    {"1.1.98", DateOrder::DMY, U'.', 2049, 2098, 1, 1},
    // Three and four digits are the year itself.
    {"15.01.2006", DateOrder::DMY, U'.', 2025, 2006, 1, 15},
    {"15.01.0006", DateOrder::DMY, U'.', 2025, 6, 1, 15},
    {"15.01.006", DateOrder::DMY, U'.', 2025, 6, 1, 15},
    {"31.12.9999", DateOrder::DMY, U'.', 2025, 9999, 12, 31},
    {"15.01.0000", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01.12006", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01.00006", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    // The calendar.
    {"29.02.2000", DateOrder::DMY, U'.', 2025, 2000, 2, 29},
    {"29.02.1900", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"29.02.2024", DateOrder::DMY, U'.', 2025, 2024, 2, 29},
    {"29.02.2023", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"29.02.00", DateOrder::DMY, U'.', 2025, 2000, 2, 29},
    {"31.02.06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"31.04.06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"31.12.06", DateOrder::DMY, U'.', 2025, 2006, 12, 31},
    {"0.01.06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.00.06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.13.06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"99999999999999999999.01.06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    // Blanks, missing numbers and what may follow the year.
    {" 5. 3.24", DateOrder::DMY, U'.', 2025, 2024, 3, 5},
    {" 15 . 01 . 06", DateOrder::DMY, U'.', 2025, 2006, 1, 15},
    {"  .01.06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.  .06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01.  ", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01.06.", DateOrder::DMY, U'.', 2025, 2006, 1, 15},
    {"15.01.06.   ", DateOrder::DMY, U'.', 2025, 2006, 1, 15},
    {"15.01.06 . ", DateOrder::DMY, U'.', 2025, 2006, 1, 15},
    {"15.01.06  ", DateOrder::DMY, U'.', 2025, 2006, 1, 15},
    {"15.01.06..", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01.06x", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01.06. 7", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01.06/", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"\t15.01.06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"+15.01.06", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01.-6", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    {"15.01.0\xff", DateOrder::DMY, U'.', 2025, kInvalid, 0, 0},
    // Other separators, including ones outside ASCII.
    {"15-01-06", DateOrder::DMY, U'-', 2025, 2006, 1, 15},
    {"15.01.06", DateOrder::DMY, U'-', 2025, kInvalid, 0, 0},
    {"15-01.06", DateOrder::DMY, U'-', 2025, kInvalid, 0, 0},
    {"15\u00b701\u00b706", DateOrder::DMY, U'\u00b7', 2025, 2006, 1, 15},
    {"15\u00b701\u00b706\u00b7", DateOrder::DMY, U'\u00b7', 2025, 2006, 1, 15},
    {"15\u00b701.06", DateOrder::DMY, U'\u00b7', 2025, kInvalid, 0, 0},
    {"2006\u5e741\u5e7415", DateOrder::YMD, U'\u5e74', 2025, 2006, 1, 15},
};

// Shows the current year too, because without it the expected century of a two-digit year cannot
// be judged.
void PrintTo(const DateCase& c, std::ostream* out)
{
    *out << Quoted(c.text) << " current year " << c.currentYear;
}

class StrToDateTable : public testing::TestWithParam<DateCase> {};

TEST_P(StrToDateTable, ReadsTypedDatesOrNamesTheBadText)
{
    const DateCase& c = GetParam();
    TDateTime date = 0;
    const auto error =
        ConvertErrorOf([&] { date = StrToDate(c.text, c.order, c.separator, c.currentYear); });
    if (c.year == kInvalid) {
        // The message must quote the typed bytes unchanged, even the stray \xff in one row; text
        // converted to characters and back would hold a replacement character there and not match.
        EXPECT_EQ(error, Refusal(c.text, "не является правильной датой"));
    } else {
        EXPECT_FALSE(error) << *error;
        // Comparing day counts checks year, month and day at once, and also that no time of day is
        // left in the result.
        EXPECT_EQ(date, EncodeDate(c.year, c.month, c.day));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, StrToDateTable, testing::ValuesIn(kDateCases));

// ---- UTF-8 ----

TEST(Utf8, RoundTripsAndReplacesEachBadByte)
{
    for (const char* text : {"", "15.01.06", "ученик", "15\u00b701", "\u5e74", "\U0001F600"}) {
        // A round trip alone would also pass if both directions shared the same mistake, so a
        // fixed pair of texts is compared after the loop.
        EXPECT_EQ(Utf32ToUtf8(Utf8ToUtf32(text)), text);
    }
    EXPECT_EQ(Utf8ToUtf32("\u0432\u5e74\U0001F600"), U"\u0432\u5e74\U0001F600");

    // A bad sequence gives one U+FFFD per byte, not one for the whole, and reading resumes at the
    // very next byte: in the row cut short before a digit, the 1 survives. Some literals are split
    // in two because a hexadecimal escape takes all the hex digits that follow, so "\xffb" would
    // be a single escape.
    const struct {
        const char* bytes;
        std::u32string chars;
    } bad[] = {
        {"a\xff"
         "b",
         U"a\uFFFDb"},
        {"\xc0\xaf", U"\uFFFD\uFFFD"}, // overlong '/'
        {"\xe0\x80\xaf", U"\uFFFD\uFFFD\uFFFD"}, // overlong '/' in three bytes
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"}, // a surrogate
        {"\xd0", U"\uFFFD"}, // cut short
        {"\xe5\xb9"
         "1",
         U"\uFFFD\uFFFD"
         "1"}, // cut short before a digit
        {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
    };
    for (const auto& c : bad) {
        EXPECT_EQ(Utf8ToUtf32(c.bytes), c.chars) << Utf32ToUtf8(c.chars);
    }
}

} // namespace
