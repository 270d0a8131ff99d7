#include "core/resultlog/cp1251.h"

#include "core/convert/conversions.h"

#include <array>
#include <cstddef>
#include <optional>

namespace {

// Characters of bytes 0x80..0xBF; 0x98 has none. Bytes 0xC0..0xFF are the
// Russian alphabet А..я in order and are computed instead.
constexpr std::array<char32_t, 64> kUpperHalf = {
    U'Ђ', U'Ѓ', U'‚', U'ѓ', U'„', U'…', U'†',      U'‡', U'€', U'‰', U'Љ', U'‹', U'Њ',
    U'Ќ', U'Ћ', U'Џ', U'ђ', U'‘', U'’', U'“',      U'”', U'•', U'–', U'—', 0,    U'™',
    U'љ', U'›', U'њ', U'ќ', U'ћ', U'џ', U'\u00A0', U'Ў', U'ў', U'Ј', U'¤', U'Ґ', U'¦',
    U'§', U'Ё', U'©', U'Є', U'«', U'¬', U'\u00AD', U'®', U'Ї', U'°', U'±', U'І', U'і',
    U'ґ', U'µ', U'¶', U'·', U'ё', U'№', U'є',      U'»', U'ј', U'Ѕ', U'ѕ', U'ї',
};

constexpr char kUnmappable = '?';

std::optional<char> EncodeChar(char32_t c)
{
    if (c < 0x80) {
        return static_cast<char>(c);
    }
    if (c >= U'А' && c <= U'я') {
        return static_cast<char>(0xC0 + (c - U'А'));
    }
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == c) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

} // namespace

std::string Utf8ToCp1251(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    // Malformed UTF-8 arrives as U+FFFD, which Windows-1251 cannot hold.
    for (char32_t c : Utf8ToUtf32(utf8))
        out.push_back(EncodeChar(c).value_or(kUnmappable));
    return out;
}

char16_t Cp1251ToUnicode(unsigned char byte)
{
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return static_cast<char16_t>(u'А' + (byte - 0xC0));
    }
    // The unassigned byte 0x98 reads as U+FFFD, as other decoders do.
    const char32_t c = kUpperHalf[byte - 0x80];
    return c != 0 ? static_cast<char16_t>(c) : u'\uFFFD';
}
