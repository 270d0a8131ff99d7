#include "reading/runmatch.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <deque>
#include <optional>
#include <unordered_map>

#include "platform/readonlyfile.h"
#include "core/resultlog/logentry.h"
#include "core/bank/questionbank.h"
#include "core/runrecord/recordcheck.h"
#include "reading/classfolderreader.h"
#include "reading/wholefile.h"

namespace {

struct FileRead {
    std::optional<QByteArray> bytes; // nullopt when absent or refused
    QString problem; // why it was refused; empty when absent
    std::optional<std::uint32_t> owner; // the file's owning account, where known
};

QString OpenProblem(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::None:
    case OpenFailure::NotFound: return {};
    case OpenFailure::AccessDenied: return QStringLiteral("нет прав на чтение файла");
    case OpenFailure::Directory: return QStringLiteral("папка, а не файл: пропущена");
    case OpenFailure::SymbolicLink: return QStringLiteral("символическая ссылка: не открывается");
    case OpenFailure::NotRegularFile:
        return QStringLiteral("не обычный файл (канал или устройство): не открывается");
    case OpenFailure::Other: break;
    }
    return QStringLiteral("файл не читается");
}

// The file at `path` when it is a regular file of at most `limit` bytes. A
// link or a FIFO planted there is refused before any read waits.
FileRead ReadSmallFile(const QString& path, qint64 limit)
{
    const ReadOnlyFile file(path.toStdString(), Links::Refuse);
    if (file.failure() != OpenFailure::None)
        return {std::nullopt, OpenProblem(file.failure()), std::nullopt};
    if (file.size() > quint64(limit)) {
        return {std::nullopt,
                QStringLiteral("файл слишком велик (%1 байт): не читается").arg(file.size()),
                std::nullopt};
    }
    std::optional<QByteArray> contents = ReadOpenedFile(file);
    if (!contents)
        return {std::nullopt, OpenProblem(OpenFailure::Other), std::nullopt};
    return {std::move(*contents), {}, file.stamp().owner};
}

// The lines of the last `limit` bytes of `file` in turn, read a piece at a
// time so that only one piece and one line are ever held: a line cut by
// where the reading starts is no record and is passed over, and so is one
// longer than kMaxRunRecordFile, unread. Returns how many lines were
// passed over for their length.
template <class OnLine>
int ForEachLineOfTail(const ReadOnlyFile& file, std::uint64_t limit, OnLine&& line)
{
    constexpr std::size_t kPiece = 1 << 20;
    std::uint64_t at = file.size() > limit ? file.size() - limit : 0;
    bool skipping = at > 0; // until the next line break
    int tooLong = 0;
    QByteArray piece(qsizetype(kPiece), Qt::Uninitialized);
    QByteArray pending; // the start of a line whose end is still to come
    while (at < file.size()) {
        const auto got = file.ReadAt(at, reinterpret_cast<unsigned char*>(piece.data()), kPiece);
        if (!got || *got == 0)
            break;
        at += *got;
        QByteArrayView rest(piece.constData(), qsizetype(*got));
        if (skipping) {
            const qsizetype end = rest.indexOf('\n');
            if (end < 0)
                continue;
            rest = rest.sliced(end + 1);
            skipping = false;
        }
        if (!pending.isEmpty()) {
            const qsizetype end = rest.indexOf('\n');
            const QByteArrayView head = end < 0 ? rest : rest.first(end);
            if (pending.size() + head.size() > kMaxRunRecordFile) {
                pending.clear();
                ++tooLong;
                skipping = end < 0;
                rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
            } else if (end < 0) {
                pending += head;
                continue;
            } else {
                pending += head;
                if (!pending.trimmed().isEmpty())
                    line(QByteArrayView(pending).trimmed());
                pending.clear();
                rest = rest.sliced(end + 1);
            }
        }
        const QByteArrayView tail = ForEachLine(rest, line);
        if (tail.size() > kMaxRunRecordFile) {
            ++tooLong;
            skipping = true;
        } else {
            pending = tail.toByteArray();
        }
    }
    if (!pending.trimmed().isEmpty())
        line(QByteArrayView(pending).trimmed());
    return tooLong;
}

DamagedBlock RecordProblem(const QString& file, const QString& reason)
{
    DamagedBlock block;
    block.file = file;
    block.reason = QStringLiteral("запись хода: ") + reason;
    return block;
}

QString OwnerName(std::uint32_t owner)
{
    const std::string name = AccountName(owner);
    return name.empty() ? QString::number(owner) : QString::fromStdString(name);
}

// An entry's attempt, checked against the entry's score.
RecordedAttempt Attempt(QString pupil, qint64 order, QByteArray bytes, const RunRecord& record,
                        const ResultRow& entry)
{
    RecordedAttempt attempt{std::move(pupil), order, std::move(bytes), record};
    attempt.agreesWithScore = RecordAgreesWithScore(record, entry.percent);
    return attempt;
}

// Where an entry's file is now: its subfolder and its stamp.
struct EntryPlace {
    QString dir;
    FileStamp stamp;
};

std::optional<EntryPlace> FindEntry(const QString& folder, const QString& file)
{
    for (const QString& sub : DeliveredSubfolders()) {
        const QString dir = QDir(folder).filePath(sub);
        if (const auto stamp = StampOf(QDir(dir).filePath(file).toStdString()))
            return EntryPlace{dir, *stamp};
    }
    return std::nullopt;
}

// The record of `entry` in `dir`, or why it has none.
ClassFolderRuns::Found ReadRun(const QString& dir, const ResultRow& entry)
{
    const QString runFile = entry.file + QLatin1String(kRunRecordSuffix);
    const FileRead run = ReadSmallFile(QDir(dir).filePath(runFile), kMaxRunRecordFile);
    if (!run.bytes) {
        if (run.problem.isEmpty())
            return {};
        return {std::nullopt, RecordProblem(runFile, run.problem)};
    }
    const RunRecordsReading reading = ReadRunRecords(*run.bytes);
    if (reading.records.size() != 1 || reading.damagedLines > 0) {
        return {std::nullopt, RecordProblem(runFile, QStringLiteral("не запись хода формата %1")
                                                         .arg(QLatin1String(kRunRecordFormat)))};
    }
    const FileRead entryBytes = ReadSmallFile(QDir(dir).filePath(entry.file), kMaxEntryFile);
    if (!entryBytes.bytes)
        return {}; // the entry itself is listed by the reader
    const RunRecord& record = reading.records.front();
    const std::string_view bytes(entryBytes.bytes->constData(),
                                 std::size_t(entryBytes.bytes->size()));
    if (record.deliveryName != entry.file || !BelongsTo(record, bytes)) {
        return {std::nullopt,
                RecordProblem(runFile,
                              QStringLiteral("относится к другой записи результата: не учтена"))};
    }
    // Only the pupil who handed the entry in hands in its record: one put
    // there by another account (for a classmate's entry) is theirs, not the
    // run's.
    if (run.owner && entryBytes.owner && *run.owner != *entryBytes.owner) {
        return {std::nullopt, RecordProblem(runFile, QStringLiteral("сдана другим пользователем "
                                                                    "(%1), не владельцем записи "
                                                                    "результата: не учтена")
                                                         .arg(OwnerName(*run.owner)))};
    }
    return {Attempt(PupilOf(entry), entry.deliveredAt, *entryBytes.bytes, record, entry),
            std::nullopt};
}

} // namespace

QString PupilOf(const ResultRow& entry) { return entry.owner.isEmpty() ? entry.user : entry.owner; }

MatchedRuns ClassFolderRuns::match(const QString& folder, std::span<const ResultRow* const> entries,
                                   const std::atomic<bool>* stop)
{
    MatchedRuns matched;
    recordsRead_ = 0;
    std::unordered_map<std::string, Known> present;
    for (const ResultRow* entry : entries) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            break;
        // A teacher's test (no code of the bank) has a record of its own
        // format beside it, not one of these.
        if (entry->file.isEmpty() || !IsTestCode(entry->testCode))
            continue;
        const auto place = FindEntry(folder, entry->file);
        if (!place)
            continue;
        const QString runPath =
            QDir(place->dir).filePath(entry->file + QLatin1String(kRunRecordSuffix));
        const auto runStamp = StampOf(runPath.toStdString());
        if (!runStamp)
            continue; // an entry without a record
        const std::string key = runPath.toStdString();
        const auto known = known_.find(key);
        Known now{place->stamp, *runStamp, {}};
        if (known != known_.end() && known->second.entry == now.entry &&
            known->second.run == now.run) {
            now.found = std::move(known->second.found);
        } else {
            ++recordsRead_;
            now.found = ReadRun(place->dir, *entry);
        }
        if (now.found.attempt) {
            matched.attempts.push_back(*now.found.attempt);
            matched.keys.push_back(RunKey(*entry));
        }
        if (now.found.damaged)
            matched.damaged.push_back(*now.found.damaged);
        present.emplace(key, std::move(now));
    }
    known_ = std::move(present);
    return matched;
}

MatchedRuns MatchRunRecords(const QString& folder, std::span<const ResultRow* const> entries,
                            const std::atomic<bool>* stop)
{
    return ClassFolderRuns().match(folder, entries, stop);
}

MatchedRuns MatchLogRunRecords(const QString& logPath, std::span<const ResultRow* const> entries)
{
    MatchedRuns matched;
    const QString fileName = QLatin1String(kRunRecordFile);
    const ReadOnlyFile file(QFileInfo(logPath).dir().filePath(fileName).toStdString(),
                            Links::Refuse);
    if (file.failure() != OpenFailure::None) {
        if (const QString problem = OpenProblem(file.failure()); !problem.isEmpty())
            matched.damaged.push_back(RecordProblem(fileName, problem));
        return matched;
    }
    // The entries' bytes as the quiz writes them, and how many records of
    // each hash they can take: only those are kept of the file, however
    // much else it holds.
    std::vector<std::string> bytesOf;
    QHash<QString, int> wanted;
    for (const ResultRow* entry : entries) {
        bytesOf.push_back(ComposeLogEntry(entry->dateText.toStdString(), entry->name.toStdString(),
                                          entry->age, int(entry->seconds), entry->percent));
        ++wanted[EntryHash(bytesOf.back())];
    }
    QHash<QString, std::deque<RunRecord>> byHash;
    int damagedLines = 0;
    damagedLines += ForEachLineOfTail(file, kMaxRunRecordLog, [&](QByteArrayView line) {
        auto record = ParseRunRecord(line);
        if (!record) {
            ++damagedLines;
            return;
        }
        const auto want = wanted.find(record->entrySha256);
        if (want == wanted.end() || *want == 0)
            return;
        --*want;
        byHash[record->entrySha256].push_back(std::move(*record));
    });
    if (damagedLines > 0) {
        matched.damaged.push_back(
            RecordProblem(fileName, QStringLiteral("строк не формата %1 (пропущены): %2")
                                        .arg(QLatin1String(kRunRecordFormat))
                                        .arg(damagedLines)));
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const ResultRow& entry = *entries[k];
        const auto found = byHash.find(EntryHash(bytesOf[k]));
        if (found == byHash.end() || found->empty())
            continue;
        matched.attempts.push_back(Attempt(entry.name.simplified(), entry.line,
                                           QByteArray::fromStdString(bytesOf[k]), found->front(),
                                           entry));
        found->pop_front();
        matched.keys.push_back(RunKey(entry));
    }
    return matched;
}

QString RunKey(const ResultRow& entry)
{
    return entry.file.isEmpty() ? QString::number(entry.line) : entry.file;
}

void MarkRuns(std::vector<ResultRow>& entries, const MatchedRuns& runs)
{
    if (runs.attempts.empty())
        return; // a log without run records: no key to make for each entry
    QHash<QString, const RecordedAttempt*> byKey;
    for (std::size_t k = 0; k < runs.attempts.size(); ++k)
        byKey.insert(runs.keys[k], &runs.attempts[k]);
    for (ResultRow& entry : entries) {
        const RecordedAttempt* attempt = byKey.value(RunKey(entry));
        if (attempt == nullptr)
            continue;
        const RunRecord& record = attempt->record;
        if (record.starts.size() > 1 || !record.seenBefore.empty())
            entry.marks |= kRunRestarted;
        if (record.saves > 1)
            entry.marks |= kSavedAgain;
        if (!attempt->agreesWithScore)
            entry.marks |= kRecordDisagrees;
    }
}
