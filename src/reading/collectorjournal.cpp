/*
 * Folds newly appended journal lines into a lookup of accepted deliveries and a list of problems.
 * read() first decides whether what it holds still belongs to the file, then cuts the rest into
 * lines and hands each finished one to readLine(), which files it as taken, refused or damaged.
 * taken() and problems() just query what has built up over the calls so far. That state has no
 * lock here, so reading and querying must not overlap.
 */
#include "reading/collectorjournal.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

constexpr std::size_t kPiece = 1024 * 1024;
const QString kJournalName = QStringLiteral("cur/") + QLatin1String(kJournalFile);

bool IsSha256(const QString& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

DamagedBlock JournalProblem(const QString& reason, int line = 0)
{
    DamagedBlock block;
    block.file = kJournalName;
    block.firstLine = line;
    block.lastLine = line;
    block.reason = reason;
    return block;
}

} // namespace

// Assigning a fresh object also zeroes offset_ and lines_, so nothing from the old file mixes with
// the new one.
void CollectorJournal::reset(const FileStamp& stamp)
{
    *this = CollectorJournal();
    stamp_ = stamp;
}

void CollectorJournal::read(const std::string& path, const std::atomic<bool>* stop)
{
    const ReadOnlyFile file(path, Links::Refuse);
    if (file.failure() != OpenFailure::None) {
        // Entries read earlier are dropped too; the reason is set after reset(), which would clear
        // it.
        reset({});
        unreadable_ = file.failure() == OpenFailure::AccessDenied
                          ? QStringLiteral("нет прав на чтение журнала приёма")
                          : QStringLiteral("журнал приёма не обычный файл: не читается");
        return;
    }
    const FileStamp& stamp = file.stamp();
    // Appended to, it keeps its file; replaced or cut, it is read anew.
    if (stamp.device != stamp_.device || stamp.inode != stamp_.inode || stamp.size < offset_ ||
        !unreadable_.isEmpty()) {
        // With offset_ at 500, a file of 300 bytes starts again from 0, while one of 700 goes on
        // from 500. An earlier failure also lands here, which clears its message.
        reset(stamp);
    }
    stamp_ = stamp;
    tooBig_ = stamp.size > std::uint64_t(kMaxJournalBytes);
    const std::uint64_t end = std::min<std::uint64_t>(stamp.size, kMaxJournalBytes);
    QByteArray piece(qsizetype(kPiece), Qt::Uninitialized);
    QByteArray line; // the start of a line not yet ended
    bool skipping = false; // inside a line too long to be one
    for (std::uint64_t at = offset_; at < end;) {
        // Stopping between pieces loses nothing: offset_ stands after the last whole line.
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return;
        const auto got = file.ReadAt(at, reinterpret_cast<unsigned char*>(piece.data()),
                                     std::size_t(std::min<std::uint64_t>(end - at, kPiece)));
        if (!got || *got == 0)
            break;
        const qsizetype size = qsizetype(*got);
        for (qsizetype from = 0; from < size;) {
            const qsizetype newline = piece.indexOf('\n', from);
            // A short read leaves old bytes behind in the buffer, so a newline at or past size is
            // not part of this piece.
            const qsizetype upTo = newline < 0 || newline >= size ? size : newline;
            if (!skipping)
                line.append(piece.constData() + from, upTo - from);
            // Checked after the append, so the buffer holds at most the limit plus one piece; a
            // line of exactly 4096 bytes still passes.
            if (line.size() > kMaxJournalLine) {
                line.clear();
                skipping = true;
            }
            if (upTo == size)
                break; // continued in the next piece, or not ended yet
            // An overlong line goes in as empty bytes, which fail to parse, so it is counted as
            // damaged and later line numbers stay right.
            readLine(std::exchange(skipping, false) ? QByteArray() : line, ++lines_);
            line.clear();
            from = upTo + 1;
            // For a piece at 1048576 with a newline at index 99, this becomes 1048676.
            offset_ = at + std::uint64_t(from);
        }
        at += *got;
    }
}

void CollectorJournal::readLine(const QByteArray& line, int number)
{
    // Text that is not a JSON object gives an empty one, whose missing fields fail the check
    // below.
    const QJsonObject json = QJsonDocument::fromJson(line).object();
    const QString event = json.value(QLatin1String("event")).toString();
    const std::string name = json.value(QLatin1String("name")).toString().toStdString();
    TakenEntry entry;
    const QDateTime at =
        QDateTime::fromString(json.value(QLatin1String("at")).toString(), Qt::ISODateWithMs);
    entry.atMs = at.isValid() ? at.toMSecsSinceEpoch() : 0;
    entry.user = json.value(QLatin1String("user")).toString();
    // The default of -1 tells a missing size from a real 0.
    const double size = json.value(QLatin1String("size")).toDouble(-1);
    entry.size = size >= 0 ? quint64(size) : 0;
    const QString sha256 = json.value(QLatin1String("sha256")).toString();
    entry.sha256 = sha256.toLatin1();
    const QString reason = json.value(QLatin1String("reason")).toString();
    const bool sound = json.value(QLatin1String("v")).toInt() == 1 && !name.empty() &&
                       at.isValid() && !entry.user.isEmpty() && size >= 0 &&
                       json.value(QLatin1String("uid")).isDouble() && IsSha256(sha256) &&
                       (event == QLatin1String("taken") ||
                        (event == QLatin1String("refused") && !reason.isEmpty()));
    if (!sound) {
        if (damaged_++ == 0)
            firstDamaged_ = number;
        return;
    }
    if (event == QLatin1String("refused")) {
        DamagedBlock block;
        block.file = QStringLiteral("new/") + QString::fromStdString(name);
        block.reason = QStringLiteral("не принято сборщиком: %1 (сдано учётной записью %2)")
                           .arg(reason, entry.user);
        refused_.push_back(std::move(block));
        return;
    }
    // A name is taken at most once; the first line stands.
    taken_.emplace(name, std::move(entry));
}

// The pointer leads into taken_: later insertions leave it valid, a reset does not.
const TakenEntry* CollectorJournal::taken(const std::string& name) const
{
    const auto found = taken_.find(name);
    return found == taken_.end() ? nullptr : &found->second;
}

std::vector<DamagedBlock> CollectorJournal::problems() const
{
    std::vector<DamagedBlock> problems = refused_;
    if (damaged_ > 0) {
        problems.push_back(JournalProblem(
            QStringLiteral("повреждённых строк журнала приёма: %1, пропущены").arg(damaged_),
            firstDamaged_));
    }
    if (!unreadable_.isEmpty())
        problems.push_back(JournalProblem(unreadable_));
    if (tooBig_) {
        // The shift turns bytes into MiB: 67108864 becomes 64.
        problems.push_back(
            JournalProblem(QStringLiteral("журнал приёма больше %1 МиБ: прочитано только начало")
                               .arg(kMaxJournalBytes >> 20)));
    }
    return problems;
}
