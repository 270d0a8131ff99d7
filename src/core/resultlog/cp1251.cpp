#include "resultlog/cp1251.h"

#include <array>
#include <cstddef>
#include <optional>

namespace {

// Characters of bytes 0x80..0xBF; 0x98 has none. Bytes 0xC0..0xFF are the
// Russian alphabet А..я in order and are computed instead.
constexpr std::array<char32_t, 64> kUpperHalf = {
    U'Ђ', U'Ѓ', U'‚', U'ѓ', U'„', U'…', U'†', U'‡',
    U'€', U'‰', U'Љ', U'‹', U'Њ', U'Ќ', U'Ћ', U'Џ',
    U'ђ', U'‘', U'’', U'“', U'”', U'•', U'–', U'—',
    0,    U'™', U'љ', U'›', U'њ', U'ќ', U'ћ', U'џ',
    U'\u00A0', U'Ў', U'ў', U'Ј', U'¤', U'Ґ', U'¦', U'§',
    U'Ё', U'©', U'Є', U'«', U'¬', U'\u00AD', U'®', U'Ї',
    U'°', U'±', U'І', U'і', U'ґ', U'µ', U'¶', U'·',
    U'ё', U'№', U'є', U'»', U'ј', U'Ѕ', U'ѕ', U'ї',
};

constexpr char kUnmappable = '?';

std::optional<char> EncodeChar(char32_t c) {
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

struct Decoded {
    std::optional<char32_t> codePoint;  // empty for a broken sequence
    std::size_t length;                 // bytes consumed, at least 1
};

bool InRange(unsigned b, unsigned low, unsigned high) {
    return b >= low && b <= high;
}

// What a multi-byte lead announces: how many bytes follow, the value bits it
// carries, and the allowed range of the next byte. That range shuts out
// overlong forms, surrogates and values past U+10FFFF.
struct Lead {
    std::size_t following;
    char32_t bits;
    unsigned secondLow;
    unsigned secondHigh;
};

std::optional<Lead> ReadLead(unsigned char lead) {
    if (InRange(lead, 0xC2, 0xDF)) {
        return Lead{1, lead & 0x1Fu, 0x80u, 0xBFu};
    }
    if (InRange(lead, 0xE0, 0xEF)) {
        return Lead{2, lead & 0x0Fu, lead == 0xE0 ? 0xA0u : 0x80u,
                    lead == 0xED ? 0x9Fu : 0xBFu};
    }
    if (InRange(lead, 0xF0, 0xF4)) {
        return Lead{3, lead & 0x07u, lead == 0xF0 ? 0x90u : 0x80u,
                    lead == 0xF4 ? 0x8Fu : 0xBFu};
    }
    return std::nullopt;
}

// Decodes one character at the start of `text` (not empty). A broken
// sequence consumes its longest valid-looking prefix, so each broken piece
// gives one '?' and the next good character is kept.
Decoded DecodeOne(std::string_view text) {
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80) {
        return {first, 1};
    }
    const std::optional<Lead> lead = ReadLead(first);
    if (!lead) {
        return {std::nullopt, 1};
    }
    char32_t value = lead->bits;
    unsigned low = lead->secondLow;
    unsigned high = lead->secondHigh;
    for (std::size_t pos = 1; pos <= lead->following; ++pos) {
        if (pos >= text.size() ||
            !InRange(static_cast<unsigned char>(text[pos]), low, high)) {
            return {std::nullopt, pos};
        }
        value = (value << 6) | (static_cast<unsigned char>(text[pos]) & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {value, lead->following + 1};
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Decoded d = DecodeOne(utf8);
        const std::optional<char> byte =
            d.codePoint ? EncodeChar(*d.codePoint) : std::nullopt;
        out.push_back(byte.value_or(kUnmappable));
        utf8.remove_prefix(d.length);
    }
    return out;
}
