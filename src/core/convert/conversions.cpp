#include "convert/conversions.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <QStringDecoder>

#include "errors.h"

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::optional<int> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

std::size_t SkipSpaces(const std::string& text, std::size_t pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    return pos;
}

// Length of the hexadecimal prefix at pos ("$", "x", "X", "0x", "0X"), or 0.
std::size_t HexPrefixLength(const std::string& text, std::size_t pos) {
    auto isX = [&](std::size_t i) { return i < text.size() && (text[i] == 'x' || text[i] == 'X'); };
    if (pos < text.size() && text[pos] == '$') return 1;
    if (isX(pos)) return 1;
    if (pos < text.size() && text[pos] == '0' && isX(pos + 1)) return 2;
    return 0;
}

// All of text from pos must be hex digits, at least one, worth at most 32 bits.
std::optional<std::int32_t> ParseHex(const std::string& text, std::size_t pos) {
    if (pos == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        auto digit = HexDigitValue(text[pos]);
        if (!digit) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(*digit);
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// An optional sign, then decimal digits to the end, within the signed 32-bit range.
std::optional<std::int32_t> ParseDecimal(const std::string& text, std::size_t pos) {
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size()) return std::nullopt;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        if (!IsDigit(static_cast<unsigned char>(text[pos]))) return std::nullopt;
        value = value * 10 + (text[pos] - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

[[noreturn]] void ThrowNotADate(const std::string& text) {
    throw EConvertError("«" + text + "» не является правильной датой");
}

// ---- Calendar ----

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

int DaysBeforeYear(int year) {
    const int y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// 1 January of the year 1 is day 1.
int DayNumber(int year, int month, int day) {
    int days = DaysBeforeYear(year);
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days + day;
}

// Day numbers are counted from here so that TDateTime 0 is 30 December 1899.
const int kDayNumberOfZero = DayNumber(1899, 12, 30);

// ---- Reading a date ----

struct ScannedNumber {
    int value = 0;   // saturates well above any valid day, month or year
    int digits = 0;
};

// Walks the typed date from left to right.
class DateScanner {
public:
    explicit DateScanner(std::u32string text) : text_(std::move(text)) {}

    std::optional<ScannedNumber> number() {
        skipSpaces();
        ScannedNumber n;
        while (pos_ < text_.size() && IsDigit(text_[pos_])) {
            if (n.value < 100000) n.value = n.value * 10 + static_cast<int>(text_[pos_] - U'0');
            ++n.digits;
            ++pos_;
        }
        if (n.digits == 0) return std::nullopt;
        return n;
    }

    bool separator(char32_t separator) {
        skipSpaces();
        if (pos_ < text_.size() && text_[pos_] == separator) {
            ++pos_;
            return true;
        }
        return false;
    }

    // After the last number: an optional separator, spaces, then nothing.
    bool tailIsEmpty(char32_t separator) {
        this->separator(separator);
        skipSpaces();
        return pos_ == text_.size();
    }

private:
    void skipSpaces() {
        while (pos_ < text_.size() && text_[pos_] == U' ') ++pos_;
    }

    std::u32string text_;
    std::size_t pos_ = 0;
};

std::optional<int> FullYear(ScannedNumber year, int currentYear) {
    if (year.digits > 4) return std::nullopt;
    if (year.digits > 2) return year.value;
    const int windowStart = currentYear - 50;
    int full = year.value + windowStart / 100 * 100;
    if (full < windowStart) full += 100;
    return full;
}


}  // namespace

std::int32_t StrToInt(const std::string& text) {
    const std::size_t start = SkipSpaces(text, 0);
    const std::size_t prefix = HexPrefixLength(text, start);
    auto value = prefix > 0 ? ParseHex(text, start + prefix) : ParseDecimal(text, start);
    if (!value) throw EConvertError("«" + text + "» не является целым числом");
    return *value;
}

std::uint8_t StrToAge(const std::string& text) {
    // The age record holds one byte. A number it cannot hold is refused
    // rather than cut to its low bits, which would log a wrong age.
    const std::int32_t age = StrToInt(text);
    if (age < 0 || age > 255)
        throw EConvertError("«" + text + "» не является допустимым возрастом (от 0 до 255)");
    return static_cast<std::uint8_t>(age);
}

DateOrder DateOrderFromFormat(std::string_view shortDateFormat) {
    for (char c : shortDateFormat) {
        if (c == 'd' || c == 'D') return DateOrder::DMY;
        if (c == 'y' || c == 'Y') return DateOrder::YMD;
        if (c == 'm' || c == 'M') return DateOrder::MDY;
    }
    return DateOrder::MDY;
}

TDateTime StrToDate(const std::string& text, DateOrder order, char32_t separator,
                    int currentYear) {
    DateScanner scan(Utf8ToUtf32(text));
    auto first = scan.number();
    if (!first || !scan.separator(separator)) ThrowNotADate(text);
    auto second = scan.number();
    if (!second || !scan.separator(separator)) ThrowNotADate(text);
    auto third = scan.number();
    if (!third || !scan.tailIsEmpty(separator)) ThrowNotADate(text);

    ScannedNumber day, month, year;
    switch (order) {
        case DateOrder::DMY: day = *first; month = *second; year = *third; break;
        case DateOrder::MDY: month = *first; day = *second; year = *third; break;
        case DateOrder::YMD: year = *first; month = *second; day = *third; break;
    }
    auto fullYear = FullYear(year, currentYear);
    if (!fullYear || !IsValidDate(*fullYear, month.value, day.value)) ThrowNotADate(text);
    return EncodeDate(*fullYear, month.value, day.value);
}

TDateTime EncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day)) {
        throw EConvertError("Нет такой даты: год " + std::to_string(year) + ", месяц " +
                            std::to_string(month) + ", день " + std::to_string(day));
    }
    return DayNumber(year, month, day) - kDayNumberOfZero;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    // Before 1899 the fraction still counts forward within the day, so the
    // day is the value with its fraction cut off, not rounded down.
    const double whole = std::trunc(date);
    const double first = DayNumber(1, 1, 1) - kDayNumberOfZero;
    const double last = DayNumber(9999, 12, 31) - kDayNumberOfZero;
    if (!(whole >= first && whole <= last)) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", date);
        throw EConvertError(std::string("Число ") + number + " не является датой годов 1–9999");
    }
    const int number = static_cast<int>(whole) + kDayNumberOfZero;
    year = number / 366 + 1;  // never past the right year; step forward to it
    while (DaysBeforeYear(year + 1) < number) ++year;
    int rest = number - DaysBeforeYear(year);
    month = 1;
    while (rest > DaysInMonth(year, month)) rest -= DaysInMonth(year, month++);
    day = rest;
}

// Qt's codec replaces what is not UTF-8 (overlong forms, surrogates, cut
// sequences) with U+FFFD, one for each byte; a leading byte order mark is
// kept as a character like any other.
std::u32string Utf8ToUtf32(std::string_view text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = decoder(QByteArrayView(text.data(), qsizetype(text.size())));
    const QList<uint> ucs4 = decoded.toUcs4();
    return {ucs4.begin(), ucs4.end()};
}

std::string Utf32ToUtf8(std::u32string_view text) {
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}
