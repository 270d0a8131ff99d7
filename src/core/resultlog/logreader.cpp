#include "resultlog/logreader.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "resultlog/cp1251.h"

namespace {

const QString kNamePrefix = QStringLiteral("имя - ");
const QString kAgeMark = QStringLiteral(" возраст ");
const QString kTimePrefix = QStringLiteral("время прохождения теста ");
const QString kScorePrefix = QStringLiteral("результат ");
const QString kScoreSuffix = QStringLiteral("%");

// Longer numbers are not ones the quiz writes; they would also overflow.
constexpr qsizetype kMaxDigits = 12;
constexpr qsizetype kExcerptLength = 60;

enum class Kind { Blank, Name, Time, Score, Binary, Other };

struct Line {
    QString text;
    Kind kind = Kind::Other;
    int number = 0;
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
    unsigned char any = 0;
    bool control = false;
    for (unsigned char c : raw) {
        any |= c;
        control = control || (c < 0x20 && c != '\t') || c == 0x7F;
    }
    return {any < 0x80, control};
}

// Structure only; Qt's decoder deals with the finer points.
bool IsUtf8(std::string_view raw)
{
    std::size_t i = 0;
    while (i < raw.size()) {
        const auto lead = static_cast<unsigned char>(raw[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                                 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > raw.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(raw[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

QString Decode(std::string_view raw, bool ascii)
{
    const auto size = qsizetype(raw.size());
    if (ascii) return QString::fromLatin1(raw.data(), size);
    if (IsUtf8(raw)) return QString::fromUtf8(raw.data(), size);
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char byte : raw) *out++ = QChar(Cp1251ToUnicode(byte));
    return text;
}

// The decimal number between `prefix` and `suffix` that make up all of `text`.
std::optional<qint64> NumberBetween(QStringView text, QStringView prefix, QStringView suffix)
{
    if (!text.startsWith(prefix) || !text.endsWith(suffix)) return std::nullopt;
    const QStringView digits = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    if (digits.isEmpty() || digits.size() > kMaxDigits) return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

Kind Classify(const QString& text, bool controlBytes)
{
    if (controlBytes) return Kind::Binary;
    if (text.trimmed().isEmpty()) return Kind::Blank;
    if (text.startsWith(kNamePrefix)) return Kind::Name;
    if (NumberBetween(text, kTimePrefix, {})) return Kind::Time;
    if (NumberBetween(text, kScorePrefix, kScoreSuffix)) return Kind::Score;
    return Kind::Other;
}

// ---- Lines, decoded as the reading reaches them ----

// Keeps only the few lines an entry can span, so a big file is never held
// decoded as a whole.
class LineCursor {
public:
    LineCursor(std::string_view bytes, int firstNumber) : rest_(bytes), nextNumber_(firstNumber) {}

    // Line `k` of the text (from 0), or nullptr past its end.
    const Line* at(std::size_t k) {
        while (base_ + lines_.size() <= k) {
            if (rest_.empty()) return nullptr;
            splitOne();
        }
        return &lines_[k - base_];
    }

    void dropBefore(std::size_t k) {
        while (base_ < k && !lines_.empty()) {
            lines_.pop_front();
            ++base_;
        }
    }

private:
    void splitOne() {
        const std::size_t end = rest_.find('\n');
        std::string_view raw = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const ByteKinds kinds = KindsOf(raw);
        Line line;
        line.text = Decode(raw, kinds.ascii);
        line.kind = Classify(line.text, kinds.control);
        line.number = nextNumber_++;
        lines_.push_back(std::move(line));
    }

    std::string_view rest_;
    std::deque<Line> lines_;
    std::size_t base_ = 0;
    int nextNumber_;
};

// ---- Entries ----

struct NameAndAge {
    QString name;
    int age = 0;
};

// "<name> возраст <age>"; the last mark counts, as a name may hold the word.
std::optional<NameAndAge> SplitAge(const QString& text)
{
    const qsizetype mark = text.lastIndexOf(kAgeMark);
    if (mark < 0) return std::nullopt;
    const auto age = NumberBetween(QStringView(text).mid(mark), kAgeMark, {});
    if (!age || *age > std::numeric_limits<int>::max()) return std::nullopt;
    return NameAndAge{text.left(mark), int(*age)};
}

std::optional<TDateTime> ReadDate(const QString& text, const DateReading& dates)
{
    // Anything longer is no date; the bound keeps a huge line cheap.
    constexpr qsizetype kLongestDate = 40;
    if (text.size() > kLongestDate) return std::nullopt;
    return TryStrToDate(text.toStdU32String(), dates.order, dates.separator, dates.currentYear);
}

QString Capped(QString text)
{
    if (text.size() <= kMaxCellLength) return text;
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
    const Line* first = lines.at(i);
    if (first == nullptr || first->kind != Kind::Name) return std::nullopt;
    QString text = first->text.mid(kNamePrefix.size());
    std::size_t next = i + 1;
    for (int count = 1;; ++count) {
        if (auto split = SplitAge(text)) return std::pair{std::move(*split), next};
        const Line* more = lines.at(next);
        if (count == kMaxNameLines || more == nullptr || more->kind != Kind::Other) {
            return std::nullopt;
        }
        text += QLatin1Char('\n') + more->text;
        ++next;
    }
}

std::optional<Match> MatchEntry(LineCursor& lines, std::size_t i, const DateReading& dates)
{
    const Line* date = lines.at(i);
    if (date == nullptr || date->kind != Kind::Other) return std::nullopt;
    auto name = MatchName(lines, i + 1);
    if (!name) return std::nullopt;
    const std::size_t k = name->second;
    const Line* time = lines.at(k);
    if (time == nullptr || time->kind != Kind::Time) return std::nullopt;
    const Line* score = lines.at(k + 1);
    if (score == nullptr || score->kind != Kind::Score) return std::nullopt;

    Match match;
    ResultEntry& entry = match.entry;
    entry.line = date->number;
    entry.dateText = Capped(date->text);
    entry.date = ReadDate(date->text, dates);
    entry.name = Capped(std::move(name->first.name));
    entry.age = name->first.age;
    entry.seconds = *NumberBetween(time->text, kTimePrefix, {});
    entry.percent = int(std::min<qint64>(*NumberBetween(score->text, kScorePrefix, kScoreSuffix),
                                         std::numeric_limits<int>::max()));
    match.next = k + 2;
    // The closing empty line; an entry that lacks it is still whole.
    const Line* closing = lines.at(match.next);
    if (closing != nullptr && closing->kind == Kind::Blank) ++match.next;
    return match;
}

// ---- Damaged blocks ----

QString Excerpt(const QString& text)
{
    QString out = text.left(kExcerptLength);
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QChar(u'·');
    }
    if (text.size() > kExcerptLength) out += QChar(u'…');
    return out;
}

// Gathers the lines between two entries that belong to neither.
class DamageCollector {
public:
    void add(const Line& line) {
        if (block_.firstLine == 0) {
            block_.firstLine = line.number;
            block_.excerpt = Excerpt(line.text);
        }
        block_.lastLine = line.number;
        binary_ = binary_ || line.kind == Kind::Binary;
        entryLike_ = entryLike_ || line.kind == Kind::Name || line.kind == Kind::Time ||
                     line.kind == Kind::Score;
        hasScore_ = hasScore_ || line.kind == Kind::Score;
    }

    void close(std::vector<DamagedBlock>& out, bool atEndOfFile) {
        if (block_.firstLine == 0) return;
        block_.reason = binary_ ? QStringLiteral("не текст: двоичные данные")
                      : !entryLike_ ? QStringLiteral("посторонний текст, не запись результата")
                      : atEndOfFile && !hasScore_ ? QStringLiteral("запись оборвана в конце файла")
                                    : QStringLiteral("неполная или испорченная запись");
        out.push_back(std::move(block_));
        *this = {};
    }

private:
    DamagedBlock block_;
    bool binary_ = false;
    bool entryLike_ = false;
    bool hasScore_ = false;  // a torn entry stops before its score
};

}  // namespace

LogReading ReadLog(std::string_view bytes, const DateReading& dates, int firstLine,
                   const std::atomic<bool>* stop)
{
    // The quiz's entries take some 90 bytes each.
    constexpr std::size_t kTypicalEntryBytes = 80;
    LogReading reading;
    reading.entries.reserve(bytes.size() / kTypicalEntryBytes + 1);
    LineCursor lines(bytes, firstLine);
    DamageCollector damage;
    std::size_t i = 0;
    while (const Line* line = lines.at(i)) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) break;
        if (auto match = MatchEntry(lines, i, dates)) {
            damage.close(reading.damaged, false);
            reading.entries.push_back(std::move(match->entry));
            i = match->next;
        } else {
            if (line->kind != Kind::Blank) damage.add(*line);
            ++i;
        }
        lines.dropBefore(i);
    }
    damage.close(reading.damaged, true);
    return reading;
}
