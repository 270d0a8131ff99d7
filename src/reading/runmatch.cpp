#include "reading/runmatch.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <deque>
#include <optional>
#include <unordered_map>

#include "platform/readonlyfile.h"
#include "core/resultlog/logentry.h"
#include "reading/classfolderreader.h"

namespace {

struct FileRead {
    std::optional<QByteArray> bytes; // nullopt when absent or refused
    QString problem; // why it was refused; empty when absent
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

// The file at `path` when it is a regular file: whole when it has at most
// `limit` bytes, else nothing (or, with `tail`, its last `limit` bytes from
// the first line that starts in them). A link or a FIFO planted there is
// refused before any read waits.
FileRead ReadSmallFile(const QString& path, qint64 limit, bool tail = false)
{
    const ReadOnlyFile file(path.toStdString(), Links::Refuse);
    if (file.failure() != OpenFailure::None)
        return {std::nullopt, OpenProblem(file.failure())};
    if (file.size() > quint64(limit) && !tail) {
        return {std::nullopt,
                QStringLiteral("файл слишком велик (%1 байт): не читается").arg(file.size())};
    }
    const std::uint64_t start = file.size() > quint64(limit) ? file.size() - quint64(limit) : 0;
    QByteArray bytes(qsizetype(file.size() - start), Qt::Uninitialized);
    const auto got = file.ReadAt(start, reinterpret_cast<unsigned char*>(bytes.data()),
                                 std::size_t(bytes.size()));
    if (!got)
        return {std::nullopt, OpenProblem(OpenFailure::Other)};
    bytes.truncate(qsizetype(*got));
    if (start > 0)
        bytes.remove(0, bytes.indexOf('\n') + 1); // a line cut by the start is no record
    return {std::move(bytes), {}};
}

DamagedBlock RecordProblem(const QString& file, const QString& reason)
{
    DamagedBlock block;
    block.file = file;
    block.reason = QStringLiteral("запись хода: ") + reason;
    return block;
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
    return {RecordedAttempt{PupilOf(entry), entry.deliveredAt, *entryBytes.bytes, record},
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
        if (entry->file.isEmpty())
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
    const FileRead read =
        ReadSmallFile(QFileInfo(logPath).dir().filePath(fileName), kMaxRunRecordLog, true);
    if (!read.bytes) {
        if (!read.problem.isEmpty())
            matched.damaged.push_back(RecordProblem(fileName, read.problem));
        return matched;
    }
    const RunRecordsReading reading = ReadRunRecords(*read.bytes);
    if (reading.damagedLines > 0) {
        matched.damaged.push_back(
            RecordProblem(fileName, QStringLiteral("строк не формата %1 (пропущены): %2")
                                        .arg(QLatin1String(kRunRecordFormat))
                                        .arg(reading.damagedLines)));
    }
    QHash<QString, std::deque<const RunRecord*>> byHash;
    for (const RunRecord& record : reading.records)
        byHash[record.entrySha256].push_back(&record);
    for (const ResultRow* entry : entries) {
        const std::string bytes =
            ComposeLogEntry(entry->dateText.toStdString(), entry->name.toStdString(), entry->age,
                            int(entry->seconds), entry->percent);
        const auto found = byHash.find(EntryHash(bytes));
        if (found == byHash.end() || found->empty())
            continue;
        const RunRecord* record = found->front();
        found->pop_front();
        matched.attempts.push_back(
            {entry->name.simplified(), entry->line, QByteArray::fromStdString(bytes), *record});
        matched.keys.push_back(RunKey(*entry));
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
    QHash<QString, const RunRecord*> byKey;
    for (std::size_t k = 0; k < runs.attempts.size(); ++k)
        byKey.insert(runs.keys[k], &runs.attempts[k].record);
    for (ResultRow& entry : entries) {
        const RunRecord* record = byKey.value(RunKey(entry));
        if (record == nullptr)
            continue;
        if (record->starts.size() > 1)
            entry.marks |= kRunRestarted;
        if (record->saves > 1)
            entry.marks |= kSavedAgain;
    }
}
