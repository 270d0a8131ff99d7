#pragma once
// Reading the age and the date as the user typed them, and the calendar
// arithmetic behind TDateTime. Every failure is an EConvertError whose
// Russian message quotes the offending text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/records.h"

// Leading spaces are skipped; then either an optional '+' or '-' and decimal
// digits, or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X"
// (no sign; its value must fit in 32 bits and is taken as the bit pattern, so
// "$FFFFFFFF" is -1). Nothing may follow the digits.
std::int32_t StrToInt(const std::string& text);

// The age box: StrToInt, then 0 to 255 (the record holds one byte); any
// other number is an EConvertError ("$FF" -> 255, "$100" refused).
std::uint8_t StrToAge(const std::string& text);

enum class DateOrder { MDY, DMY, YMD };

// The first of the letters d, m, y (either case) decides; none means MDY.
DateOrder DateOrderFromFormat(std::string_view shortDateFormat);

// Number, separator, number, separator, number in the given order; spaces
// may stand before each number and each separator, and after the last number
// one more separator and spaces. A year of one or two digits lands in the
// hundred years that begin 50 years before currentYear; three or four digits
// are the year itself. The date must exist. Text is UTF-8, so the separator
// may be any Unicode character.
TDateTime StrToDate(const std::string& text, DateOrder order, char32_t separator, int currentYear);
// The same reading for text that may well not be a date: nullopt instead of
// an exception.
std::optional<TDateTime> TryStrToDate(std::u32string_view text, DateOrder order, char32_t separator,
                                      int currentYear);

// Days since 30 December 1899 for a Gregorian date of the years 1 to 9999;
// EConvertError for a date that does not exist.
TDateTime EncodeDate(int year, int month, int day);

// The calendar date of a TDateTime (its time of day is ignored); EConvertError
// outside the years 1 to 9999.
void DecodeDate(TDateTime date, int& year, int& month, int& day);

// UTF-8 <-> UTF-32. Bytes that do not form a valid UTF-8 sequence become
// U+FFFD each, so bad input reads as a character that matches nothing.
std::u32string Utf8ToUtf32(std::string_view text);
std::string Utf32ToUtf8(std::u32string_view text);
