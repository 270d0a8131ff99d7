#include "core/resultlog/logreader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

#include "core/resultlog/cp1251.h"

namespace {

const QString kNamePrefix = QStringLiteral("имя - ");
const QString kAgeMark = QStringLiteral(" возраст ");

// Longer numbers are not ones the quiz writes; they would also overflow.
constexpr qsizetype kMaxDigits = 12;
constexpr qsizetype kExcerptLength = 60;

enum class Kind { Blank, Name, Time, Score, Binary, Other };

// A line is told by its bytes alone and decoded only where its text is
// kept (a date, a name, an excerpt of damage): most lines are looked at and
// dropped, and a line holding no string is cheap to keep and to drop.
struct Line {
    std::string_view raw;
    bool ascii = true;
    Kind kind = Kind::Other;
    int number = 0;
    qint64 value = 0; // the number of a time or score line
};

// ---- Decoding one line ----

// One pass over a line's bytes: is it plain ASCII, does it hold control
// characters (a tab is text).
struct ByteKinds {
    bool ascii = true;
    bool control = false;
};

ByteKinds KindsOf(std::string_view raw)
{
    // One look-up and one OR a byte: what each byte is, gathered for the line.
    constexpr unsigned char kNonAscii = 1;
    constexpr unsigned char kControl = 2;
    static constexpr std::array<unsigned char, 256> kindOf = [] {
        std::array<unsigned char, 256> kinds{};
        for (int c = 0; c < 256; ++c) {
            kinds[std::size_t(c)] =
                (c >= 0x80 ? kNonAscii : 0) | ((c < 0x20 && c != '\t') || c == 0x7F ? kControl : 0);
        }
        return kinds;
    }();
    unsigned char seen = 0;
    for (unsigned char c : raw)
        seen |= kindOf[c];
    return {(seen & kNonAscii) == 0, (seen & kControl) != 0};
}

// Structure only; Qt's decoder deals with the finer points.
bool IsUtf8(std::string_view raw)
{
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto lead = static_cast<unsigned char>(raw[i]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || i + length > raw.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(raw[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

QString Decode(std::string_view raw, bool ascii)
{
    const auto size = qsizetype(raw.size());
    if (ascii)
        return QString::fromLatin1(raw.data(), size);
    if (IsUtf8(raw))
        return QString::fromUtf8(raw.data(), size);
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> characters{};
        for (int byte = 0; byte < 256; ++byte)
            characters[std::size_t(byte)] = Cp1251ToUnicode(static_cast<unsigned char>(byte));
        return characters;
    }();
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char byte : raw)
        *out++ = QChar(table[byte]);
    return text;
}

// The decimal number between `prefix` and `suffix` that make up all of `text`.
std::optional<qint64> NumberBetween(QStringView text, QStringView prefix, QStringView suffix)
{
    if (!text.startsWith(prefix) || !text.endsWith(suffix))
        return std::nullopt;
    const QStringView digits = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    if (digits.isEmpty() || digits.size() > kMaxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A marker as the quiz writes it (Windows-1251) and as an editor re-saves
// it (UTF-8).
struct Marker {
    std::string cp1251;
    std::string utf8;
};

Marker MarkerOf(const char* utf8) { return {Utf8ToCp1251(utf8), utf8}; }

// The decimal number between `prefix` and `suffix` that make up all of
// `raw`, in either encoding (a UTF-8 line only when it is UTF-8 throughout,
// as it is then decoded).
std::optional<qint64> RawNumberBetween(std::string_view raw, const Marker& prefix,
                                       std::string_view suffix)
{
    std::string_view rest;
    if (raw.starts_with(prefix.cp1251)) {
        rest = raw.substr(prefix.cp1251.size());
    } else if (raw.starts_with(prefix.utf8) && IsUtf8(raw)) {
        rest = raw.substr(prefix.utf8.size());
    } else {
        return std::nullopt;
    }
    if (!rest.ends_with(suffix))
        return std::nullopt;
    rest.remove_suffix(suffix.size());
    if (rest.empty() || qsizetype(rest.size()) > kMaxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (char c : rest) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Spaces and tabs only (and the no-break space, in either encoding).
bool IsBlank(std::string_view raw, bool ascii)
{
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c == ' ' || c == '\t' || (!ascii && c == 0xA0))
            continue;
        if (c == 0xC2 && i + 1 < raw.size() && static_cast<unsigned char>(raw[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

bool StartsWithMarker(std::string_view raw, const Marker& marker)
{
    return raw.starts_with(marker.cp1251) || (raw.starts_with(marker.utf8) && IsUtf8(raw));
}

// The kind of a line and, for a time or score line, its number.
std::pair<Kind, qint64> Classify(std::string_view raw, const ByteKinds& kinds)
{
    static const Marker name = MarkerOf("имя - ");
    static const Marker time = MarkerOf("время прохождения теста ");
    static const Marker score = MarkerOf("результат ");
    if (kinds.control)
        return {Kind::Binary, 0};
    if (IsBlank(raw, kinds.ascii))
        return {Kind::Blank, 0};
    if (kinds.ascii)
        return {Kind::Other, 0}; // every marker holds Cyrillic letters
    if (StartsWithMarker(raw, name))
        return {Kind::Name, 0};
    if (auto seconds = RawNumberBetween(raw, time, {}))
        return {Kind::Time, *seconds};
    if (auto percent = RawNumberBetween(raw, score, "%"))
        return {Kind::Score, *percent};
    return {Kind::Other, 0};
}

// ---- Lines, decoded as the reading reaches them ----

// Keeps only the few lines an entry can span, so a big file is never held
// decoded as a whole.
class LineCursor {
public:
    LineCursor(std::string_view bytes, int firstNumber) : rest_(bytes), nextNumber_(firstNumber) {}

    // Line `k` of the text (from 0), or none past its end; a copy, as
    // reading further moves the lines held.
    std::optional<Line> at(std::size_t k)
    {
        while (base_ + lines_.size() <= k) {
            if (rest_.empty())
                return std::nullopt;
            splitOne();
        }
        return lines_[k - base_];
    }

    void dropBefore(std::size_t k)
    {
        const std::size_t dropped = std::min(k - std::min(k, base_), lines_.size());
        // A vector holding an entry's few lines, reused: a deque's blocks
        // cost an allocation every few lines of a big log.
        lines_.erase(lines_.begin(), lines_.begin() + std::ptrdiff_t(dropped));
        base_ += dropped;
    }

private:
    void splitOne()
    {
        const std::size_t end = rest_.find('\n');
        std::string_view raw = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        const ByteKinds kinds = KindsOf(raw);
        Line line;
        line.raw = raw;
        line.ascii = kinds.ascii;
        std::tie(line.kind, line.value) = Classify(raw, kinds);
        line.number = nextNumber_++;
        lines_.push_back(std::move(line));
    }

    std::string_view rest_;
    std::vector<Line> lines_;
    std::size_t base_ = 0;
    int nextNumber_;
};

// ---- Entries ----

struct NameAndAge {
    QString name;
    int age = 0;
};

QString TextOf(const Line& line) { return Decode(line.raw, line.ascii); }

// "<name> возраст <age>"; the last mark counts, as a name may hold the word.
// The name is what is left of `text`, cut in place.
std::optional<NameAndAge> SplitAge(QString& text)
{
    const qsizetype mark = text.lastIndexOf(kAgeMark);
    if (mark < 0)
        return std::nullopt;
    const auto age = NumberBetween(QStringView(text).mid(mark), kAgeMark, {});
    if (!age || *age > std::numeric_limits<int>::max())
        return std::nullopt;
    text.truncate(mark);
    return NameAndAge{std::move(text), int(*age)};
}

std::optional<TDateTime> ReadDate(const QString& text, const DateReading& dates)
{
    // Anything longer is no date; the bound keeps a huge line cheap.
    constexpr qsizetype kLongestDate = 40;
    if (text.size() > kLongestDate)
        return std::nullopt;
    // On the stack: one date for each of hundreds of thousands of entries.
    std::array<char32_t, kLongestDate> characters{};
    std::size_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            characters[count++] = QChar::surrogateToUcs4(c, text[++i]);
        } else {
            characters[count++] = c.unicode();
        }
    }
    return TryStrToDate(std::u32string_view(characters.data(), count), dates.order, dates.separator,
                        dates.currentYear);
}

QString Capped(QString text)
{
    if (text.size() <= kMaxCellLength)
        return text;
    text.truncate(kMaxCellLength - 1);
    text.squeeze();
    return text + QChar(u'…');
}

struct Match {
    ResultEntry entry;
    std::size_t next = 0;
};

// The name line, or several when line breaks were put into the name.
// Returns the name, the age and the index of the line after them.
std::optional<std::pair<NameAndAge, std::size_t>> MatchName(LineCursor& lines, std::size_t i)
{
    const std::optional<Line> first = lines.at(i);
    if (!first || first->kind != Kind::Name)
        return std::nullopt;
    QString text = TextOf(*first).remove(0, kNamePrefix.size());
    if (auto split = SplitAge(text))
        return std::pair{std::move(*split), i + 1};
    for (std::size_t next = i + 1, count = 1;; ++next, ++count) {
        const std::optional<Line> more = lines.at(next);
        if (count == std::size_t(kMaxNameLines) || !more || more->kind != Kind::Other) {
            return std::nullopt;
        }
        text += QLatin1Char('\n') + TextOf(*more);
        if (auto split = SplitAge(text))
            return std::pair{std::move(*split), next + 1};
    }
}

std::optional<Match> MatchEntry(LineCursor& lines, std::size_t i, const DateReading& dates)
{
    const std::optional<Line> date = lines.at(i);
    if (!date || date->kind != Kind::Other)
        return std::nullopt;
    auto name = MatchName(lines, i + 1);
    if (!name)
        return std::nullopt;
    const std::size_t k = name->second;
    const std::optional<Line> time = lines.at(k);
    if (!time || time->kind != Kind::Time)
        return std::nullopt;
    const std::optional<Line> score = lines.at(k + 1);
    if (!score || score->kind != Kind::Score)
        return std::nullopt;

    Match match;
    ResultEntry& entry = match.entry;
    entry.line = date->number;
    QString dateText = TextOf(*date);
    entry.date = ReadDate(dateText, dates);
    entry.dateText = Capped(std::move(dateText));
    entry.name = Capped(std::move(name->first.name));
    entry.age = name->first.age;
    entry.seconds = time->value;
    entry.percent = int(std::min<qint64>(score->value, std::numeric_limits<int>::max()));
    match.next = k + 2;
    // The closing empty line; an entry that lacks it is still whole.
    const std::optional<Line> closing = lines.at(match.next);
    if (closing && closing->kind == Kind::Blank)
        ++match.next;
    return match;
}

// ---- Damaged blocks ----

QString Excerpt(const QString& text)
{
    QString out = text.left(kExcerptLength);
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar(u'·');
    }
    if (text.size() > kExcerptLength)
        out += QChar(u'…');
    return out;
}

// Gathers the lines between two entries that belong to neither.
class DamageCollector {
public:
    void add(const Line& line)
    {
        if (block_.firstLine == 0) {
            block_.firstLine = line.number;
            block_.excerpt = Excerpt(TextOf(line));
        }
        block_.lastLine = line.number;
        binary_ = binary_ || line.kind == Kind::Binary;
        entryLike_ = entryLike_ || line.kind == Kind::Name || line.kind == Kind::Time ||
                     line.kind == Kind::Score;
        hasScore_ = hasScore_ || line.kind == Kind::Score;
    }

    void close(std::vector<DamagedBlock>& out, bool atEndOfFile)
    {
        if (block_.firstLine == 0)
            return;
        block_.reason = binary_ ? QStringLiteral("не текст: двоичные данные")
                        : !entryLike_ ? QStringLiteral("посторонний текст, не запись результата")
                        : atEndOfFile && !hasScore_
                            ? QStringLiteral("запись оборвана в конце файла")
                            : QStringLiteral("неполная или испорченная запись");
        out.push_back(std::move(block_));
        *this = {};
    }

private:
    DamagedBlock block_;
    bool binary_ = false;
    bool entryLike_ = false;
    bool hasScore_ = false; // a torn entry stops before its score
};

} // namespace

void ReadLogEntries(std::string_view bytes, const DateReading& dates, int firstLine,
                    const std::atomic<bool>* stop, const std::function<void(ResultEntry&&)>& take,
                    std::vector<DamagedBlock>& damaged)
{
    LineCursor lines(bytes, firstLine);
    DamageCollector damage;
    std::size_t i = 0;
    while (const std::optional<Line> line = lines.at(i)) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            break;
        if (auto match = MatchEntry(lines, i, dates)) {
            damage.close(damaged, false);
            take(std::move(match->entry));
            i = match->next;
        } else {
            if (line->kind != Kind::Blank)
                damage.add(*line);
            ++i;
        }
        lines.dropBefore(i);
    }
    damage.close(damaged, true);
}

LogReading ReadLog(std::string_view bytes, const DateReading& dates, int firstLine,
                   const std::atomic<bool>* stop)
{
    LogReading reading;
    reading.entries.reserve(ExpectedEntries(bytes));
    ReadLogEntries(
        bytes, dates, firstLine, stop,
        [&reading](ResultEntry&& entry) { reading.entries.push_back(std::move(entry)); },
        reading.damaged);
    return reading;
}
