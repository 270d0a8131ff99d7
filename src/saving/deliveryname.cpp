/*
 * Builds and reads back the file names of delivered entries: five parts joined by dots, which are
 * the seconds, a unique part, the computer, the test and the user. Composing escapes the computer
 * and the user, so a dot inside them cannot add a part; parsing splits at the dots first and
 * decodes afterwards. The parser is strict and gives nullopt for a name with any malformed part,
 * so the two directions must be changed together.
 */
#include "saving/deliveryname.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

bool IsPlain(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Cuts on whole escapes only, so a cut name still decodes.
std::string EncodeField(std::string_view text)
{
    // The limit counts encoded characters: a dot becomes %2E and uses three of them. The loop
    // variable is unsigned so that a byte above 127 gives two hex digits, not a sign-extended
    // number.
    std::string out;
    for (unsigned char c : text) {
        char piece[4];
        if (IsPlain(c)) {
            piece[0] = static_cast<char>(c);
            piece[1] = '\0';
        } else {
            std::snprintf(piece, sizeof piece, "%%%02X", c);
        }
        if (out.size() + std::char_traits<char>::length(piece) > kMaxEncodedField)
            break;
        out += piece;
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> DecodeField(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '%') {
            if (!IsPlain(static_cast<unsigned char>(c)))
                return std::nullopt;
            out += c;
            continue;
        }
        // Both digits must be there: "%4" is refused, while "%41" passes with i = 0 and size 3.
        if (i + 2 >= field.size())
            return std::nullopt;
        const int high = HexValue(field[i + 1]);
        const int low = HexValue(field[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // At the last part end is npos, and substr cuts the oversized length to what is left.
        // Empty text gives one empty part.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

template <typename Number>
bool ReadDecimal(std::string_view digits, Number& value)
{
    if (digits.empty())
        return false;
    // from_chars would take a minus sign for a signed type, so digits are checked first; a number
    // too large for the type fails below.
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
}

// "M<microseconds>P<process>R<random>"
bool ReadUniquePart(std::string_view part, DeliveryName& name)
{
    const std::size_t p = part.find('P');
    const std::size_t r = part.find('R');
    if (part.size() < 2 || part[0] != 'M' || p == std::string_view::npos ||
        r == std::string_view::npos || r < p) {
        return false;
    }
    // In "M000042P77R..." p is 7 and r is 10, giving "000042" and "77". The check that r follows p
    // keeps the length r - p - 1 from wrapping.
    const std::string_view micro = part.substr(1, p - 1);
    const std::string_view random = part.substr(r + 1);
    if (micro.size() != 6 || !ReadDecimal(micro, name.microseconds))
        return false;
    if (!ReadDecimal(part.substr(p + 1, r - p - 1), name.process))
        return false;
    if (random.size() != 16)
        return false;
    for (char c : random) {
        // HexValue takes both cases for escapes, but here capitals are refused.
        if (HexValue(c) < 0 || (c >= 'A' && c <= 'F'))
            return false;
    }
    name.random = std::string(random);
    return true;
}

} // namespace

DeliveryTest DeliveryTest::Teacher(std::string id)
{
    DeliveryTest test(0);
    test.teacherTest = std::move(id);
    return test;
}

// The id goes into the name unescaped, so a dot must not pass: it would make a sixth part.
bool IsDeliverableTestId(std::string_view id)
{
    if (id.empty() || id.size() > kMaxTeacherTestId)
        return false;
    for (const char c : id) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

// Expects a test code of 0 to 99 and 16 lowercase hex digits in random, or ParseDeliveryName
// refuses the result. Code 7 is written "07".
std::string ComposeDeliveryName(const DeliveryName& name)
{
    char unique[64];
    std::snprintf(unique, sizeof unique, "M%06dP%lldR", name.microseconds,
                  static_cast<long long>(name.process));
    char code[8];
    std::snprintf(code, sizeof code, "%02d", name.testCode);
    const std::string test = name.teacherTest.empty() ? code : "t-" + name.teacherTest;
    return std::to_string(name.seconds) + "." + unique + name.random + "." +
           EncodeField(name.computer) + "." + test + "." + EncodeField(name.user);
}

std::optional<DeliveryName> ParseDeliveryName(std::string_view fileName)
{
    const std::vector<std::string_view> parts = Split(fileName, '.');
    // A run record's name, with ".run" added, has six parts and stops here.
    if (parts.size() != 5)
        return std::nullopt;
    DeliveryName name;
    if (!ReadDecimal(parts[0], name.seconds) || !ReadUniquePart(parts[1], name)) {
        return std::nullopt;
    }
    // The prefix tells a teacher's test from a numbered one, whose part is exactly two digits.
    if (parts[3].starts_with("t-")) {
        if (!IsDeliverableTestId(parts[3].substr(2)))
            return std::nullopt;
        name.teacherTest = std::string(parts[3].substr(2));
    } else if (parts[3].size() != 2 || !ReadDecimal(parts[3], name.testCode)) {
        return std::nullopt;
    }
    auto computer = DecodeField(parts[2]);
    auto user = DecodeField(parts[4]);
    if (!computer || !user)
        return std::nullopt;
    name.computer = std::move(*computer);
    name.user = std::move(*user);
    return name;
}
