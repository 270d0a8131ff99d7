/*
 * Turns typed text into integers, ages and dates, and converts between dates and day counts and
 * between UTF-8 and UTF-32. StrToAge goes through StrToInt, which picks ParseHex or ParseDecimal
 * by the prefix. StrToDate decodes the text and calls TryStrToDate, where a DateScanner reads
 * three numbers from left to right, FullYear completes the year and EncodeDate gives the day
 * count. The inner readers report failure as nullopt, and their throwing callers add the message
 * with the text as typed.
 */
#include "core/convert/conversions.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <optional>
#include <utility>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include "base/errors.h"

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::optional<int> HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

std::size_t SkipSpaces(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    return pos;
}

// Length of the hexadecimal prefix at pos ("$", "x", "X", "0x", "0X"), or 0.
std::size_t HexPrefixLength(const std::string& text, std::size_t pos)
{
    // Checks the bound itself, so it can be asked about pos + 1 when "0" is the last character.
    auto isX = [&](std::size_t i) { return i < text.size() && (text[i] == 'x' || text[i] == 'X'); };
    if (pos < text.size() && text[pos] == '$')
        return 1;
    if (isX(pos))
        return 1;
    if (pos < text.size() && text[pos] == '0' && isX(pos + 1))
        return 2;
    return 0;
}

// All of text from pos must be hex digits, at least one, worth at most 32 bits.
std::optional<std::int32_t> ParseHex(const std::string& text, std::size_t pos)
{
    // A prefix with nothing after it, such as "$" or "0x", is not a number.
    if (pos == text.size())
        return std::nullopt;
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        auto digit = HexDigitValue(text[pos]);
        if (!digit)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(*digit);
        // Checked after every digit, so the 64-bit value cannot wrap however long the text is;
        // leading zeros cost nothing.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// An optional sign, then decimal digits to the end, within the signed 32-bit range.
std::optional<std::int32_t> ParseDecimal(const std::string& text, std::size_t pos)
{
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size())
        return std::nullopt;
    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is
    // refused. Testing against the limit inside the loop also keeps the 64-bit sum from
    // overflowing on long input.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        if (!IsDigit(static_cast<unsigned char>(text[pos])))
            return std::nullopt;
        value = value * 10 + (text[pos] - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

[[noreturn]] void ThrowNotADate(const std::string& text)
{
    throw EConvertError("«" + text + "» не является правильной датой");
}

// ---- Calendar ----

bool IsValidDate(int year, int month, int day)
{
    // QDate also accepts years outside 1 to 9999, so the range is tested separately.
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

// TDateTime 0 is 30 December 1899.
const qint64 kJulianDayOfZero = QDate(1899, 12, 30).toJulianDay();

// ---- Reading a date ----

struct ScannedNumber {
    int value = 0; // saturates well above any valid day, month or year
    int digits = 0;
};

// Walks the typed date from left to right.
class DateScanner {
public:
    // Keeps only a view: the text must stay alive as long as the scanner is used.
    explicit DateScanner(std::u32string_view text) : text_(text) {}

    // Reads the next run of digits after any spaces; nullopt when there is none. The digit count
    // is kept beside the value because FullYear treats "06" and "0006" differently.
    std::optional<ScannedNumber> number()
    {
        skipSpaces();
        ScannedNumber n;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            // Once the value reaches 100000 further digits are counted but not added, so it stays
            // at or below 999999 and the int cannot overflow. Such a value later fails the date
            // check.
            if (n.value < 100000)
                n.value = n.value * 10 + static_cast<int>(text_[pos_] - U'0');
            ++n.digits;
            ++pos_;
        }
        if (n.digits == 0)
            return std::nullopt;
        return n;
    }

    // Steps past the separator only when it is there; on false, just the spaces before it have
    // been consumed.
    bool separator(char32_t separator)
    {
        skipSpaces();
        if (pos_ < text_.size() && text_[pos_] == separator) {
            ++pos_;
            return true;
        }
        return false;
    }

    // After the last number: an optional separator, spaces, then nothing.
    bool tailIsEmpty(char32_t separator)
    {
        // The result is ignored because this last separator is optional: "15.01.06" and
        // "15.01.06." both pass.
        this->separator(separator);
        skipSpaces();
        return pos_ == text_.size();
    }

private:
    void skipSpaces()
    {
        while (pos_ < text_.size() && text_[pos_] == U' ')
            ++pos_;
    }

    std::u32string_view text_;
    std::size_t pos_ = 0;
};

// Judges by the digits typed, not by the value, so "0024" is the year 24 while "24" is placed in
// the hundred-year window.
std::optional<int> FullYear(ScannedNumber year, int currentYear)
{
    if (year.digits > 4)
        return std::nullopt;
    if (year.digits > 2)
        return year.value;
    // With currentYear 2024 the window starts at 1974 and its century is 1900: "74" gives 1974,
    // while "73" gives 1973, which lies before the window and becomes 2073.
    const int windowStart = currentYear - 50;
    int full = year.value + windowStart / 100 * 100;
    if (full < windowStart)
        full += 100;
    return full;
}

} // namespace

std::int32_t StrToInt(const std::string& text)
{
    const std::size_t start = SkipSpaces(text, 0);
    // The prefix is looked for before any sign, so "-$5" goes to ParseDecimal and fails at the
    // "$".
    const std::size_t prefix = HexPrefixLength(text, start);
    auto value = prefix > 0 ? ParseHex(text, start + prefix) : ParseDecimal(text, start);
    if (!value)
        throw EConvertError("«" + text + "» не является целым числом");
    return *value;
}

std::uint8_t StrToAge(const std::string& text)
{
    // The age record holds one byte. A number it cannot hold is refused
    // rather than cut to its low bits, which would log a wrong age.
    const std::int32_t age = StrToInt(text);
    if (age < 0 || age > 255)
        throw EConvertError("«" + text + "» не является допустимым возрастом (от 0 до 255)");
    return static_cast<std::uint8_t>(age);
}

DateOrder DateOrderFromFormat(std::string_view shortDateFormat)
{
    for (char c : shortDateFormat) {
        if (c == 'd' || c == 'D')
            return DateOrder::DMY;
        if (c == 'y' || c == 'Y')
            return DateOrder::YMD;
        if (c == 'm' || c == 'M')
            return DateOrder::MDY;
    }
    return DateOrder::MDY;
}

std::optional<TDateTime> TryStrToDate(std::u32string_view text, DateOrder order, char32_t separator,
                                      int currentYear)
{
    DateScanner scan(text);
    auto first = scan.number();
    if (!first || !scan.separator(separator))
        return std::nullopt;
    auto second = scan.number();
    if (!second || !scan.separator(separator))
        return std::nullopt;
    auto third = scan.number();
    if (!third || !scan.tailIsEmpty(separator))
        return std::nullopt;

    // The numbers were read in typed order; only here do they get their meaning, so one scan
    // serves all three orders.
    ScannedNumber day, month, year;
    switch (order) {
    case DateOrder::DMY:
        day = *first;
        month = *second;
        year = *third;
        break;
    case DateOrder::MDY:
        month = *first;
        day = *second;
        year = *third;
        break;
    case DateOrder::YMD:
        year = *first;
        month = *second;
        day = *third;
        break;
    }
    auto fullYear = FullYear(year, currentYear);
    // The only range check on the scanned numbers: it refuses 31 February, month 0 and the
    // saturated values. Passing it means EncodeDate below does not throw.
    if (!fullYear || !IsValidDate(*fullYear, month.value, day.value))
        return std::nullopt;
    return EncodeDate(*fullYear, month.value, day.value);
}

TDateTime StrToDate(const std::string& text, DateOrder order, char32_t separator, int currentYear)
{
    const auto date = TryStrToDate(Utf8ToUtf32(text), order, separator, currentYear);
    if (!date)
        ThrowNotADate(text);
    return *date;
}

TDateTime EncodeDate(int year, int month, int day)
{
    if (!IsValidDate(year, month, day)) {
        throw EConvertError("Нет такой даты: год " + std::to_string(year) + ", месяц " +
                            std::to_string(month) + ", день " + std::to_string(day));
    }
    // Both Julian day numbers are whole, so the result has no time of day: 31 December 1899 gives
    // 1, and earlier dates than day zero give negative values.
    return static_cast<TDateTime>(QDate(year, month, day).toJulianDay() - kJulianDayOfZero);
}

// The fraction is cut towards zero: both 1.75 and 1 give 31 December 1899, and both -1.25 and -1
// give 29 December 1899. On failure the three outputs are left unset.
void DecodeDate(TDateTime date, int& year, int& month, int& day)
{
    // Before 1899 the fraction still counts forward within the day, so the
    // day is the value with its fraction cut off, not rounded down.
    const double whole = std::trunc(date);
    const double first = QDate(1, 1, 1).toJulianDay() - kJulianDayOfZero;
    const double last = QDate(9999, 12, 31).toJulianDay() - kJulianDayOfZero;
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    // The check must precede the cast to qint64, which is undefined for values that do not fit.
    if (!(whole >= first && whole <= last)) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", date);
        throw EConvertError(std::string("Число ") + number + " не является датой годов 1–9999");
    }
    QDate::fromJulianDay(static_cast<qint64>(whole) + kJulianDayOfZero)
        .getDate(&year, &month, &day);
}

// Qt's codec replaces what is not UTF-8 (overlong forms, surrogates, cut
// sequences) with U+FFFD, one for each byte; a leading byte order mark is
// kept as a character like any other.
std::u32string Utf8ToUtf32(std::string_view text)
{
    // Stateless makes a sequence cut off at the end of the text an error at once, instead of being
    // held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder(QByteArrayView(text.data(), qsizetype(text.size())));
    // QString holds UTF-16; toUcs4 joins surrogate pairs, so each element is one whole character
    // and can be compared with a separator.
    const QList<uint> ucs4 = decoded.toUcs4();
    return {ucs4.begin(), ucs4.end()};
}

std::string Utf32ToUtf8(std::u32string_view text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}
