#include "reading/resultsource.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cerrno>

#include <algorithm>
#include <numeric>
#include <vector>

#include "base/workingfolder.h"
#include "platform/identity.h"
#include "platform/readonlyfile.h"
#include "reading/classfolderreader.h"
#include "reading/runmatch.h"

namespace {

// Read in pieces that stay in the processor's cache while they are counted.
constexpr std::size_t kCountChunk = 256 * 1024;

// Line ends in `bytes`. Each block's count fits in a byte, so the compiler
// compares many bytes at once: several times as fast as std::count, which
// widens every comparison to a full counter. The block is a whole number of
// vector widths, as the vectorizer at -O2 takes no loop that leaves a rest.
std::uint64_t CountNewlines(const unsigned char* bytes, std::size_t size)
{
    constexpr std::size_t kBlock = 240;
    std::uint64_t total = 0;
    std::size_t at = 0;
    for (; at + kBlock <= size; at += kBlock) {
        unsigned char inBlock = 0;
        for (std::size_t k = 0; k < kBlock; ++k)
            inBlock += static_cast<unsigned char>(bytes[at + k] == '\n');
        total += inBlock;
    }
    for (; at < size; ++at)
        total += bytes[at] == '\n';
    return total;
}

// Lines in the first `length` bytes of the file; nullopt when stopped or
// unreadable.
std::optional<int> CountLines(const ReadOnlyFile& file, std::uint64_t length,
                              const std::atomic<bool>* stop)
{
    std::vector<unsigned char> chunk(kCountChunk);
    int lines = 0;
    for (std::uint64_t offset = 0; offset < length;) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        const auto got =
            file.ReadAt(offset, chunk.data(),
                        std::size_t(std::min<std::uint64_t>(length - offset, kCountChunk)));
        if (!got || *got == 0)
            return std::nullopt;
        lines += int(CountNewlines(chunk.data(), *got));
        offset += *got;
    }
    return lines;
}

QString Megabytes(std::uint64_t bytes) { return QString::number((bytes + (1 << 19)) >> 20); }

QString OpenError(OpenFailure failure, const QString& path)
{
    switch (failure) {
    case OpenFailure::None: break;
    case OpenFailure::NotFound: return QStringLiteral("Файл %1 не найден").arg(QuotedPath(path));
    case OpenFailure::AccessDenied:
        return QStringLiteral("Не удалось открыть файл %1: нет прав на чтение")
            .arg(QuotedPath(path));
    case OpenFailure::Directory:
        return QStringLiteral("%1 — папка, а не журнал результатов").arg(QuotedPath(path));
    case OpenFailure::SymbolicLink:
    case OpenFailure::NotRegularFile:
        return QStringLiteral("%1 — не обычный файл (канал или устройство), а не журнал "
                              "результатов: не открывается")
            .arg(QuotedPath(path));
    case OpenFailure::Other: break;
    }
    return QStringLiteral("Не удалось открыть файл %1").arg(QuotedPath(path));
}

// Where the shown part begins: the first whole line inside the last
// maxBytes.
std::uint64_t ShownStart(const ReadOnlyFile& file, std::uint64_t maxBytes)
{
    const std::uint64_t from = file.size() - maxBytes;
    std::vector<unsigned char> probe(std::size_t(std::min<std::uint64_t>(maxBytes, kCountChunk)));
    const auto got = file.ReadAt(from, probe.data(), probe.size());
    if (!got)
        return from;
    const auto newline = std::find(probe.begin(), probe.begin() + std::ptrdiff_t(*got), '\n');
    return newline == probe.begin() + std::ptrdiff_t(*got)
               ? from
               : from + std::uint64_t(newline - probe.begin()) + 1;
}

std::vector<const ResultRow*> Pointers(const std::vector<ResultRow>& entries)
{
    std::vector<const ResultRow*> pointers;
    pointers.reserve(entries.size());
    for (const ResultRow& entry : entries)
        pointers.push_back(&entry);
    return pointers;
}

// Puts the entries' run records into `result`, marks the entries, and lists
// the record files that could not be used among the damaged entries.
void AddRunRecords(ResultsReading& result, MatchedRuns runs)
{
    MarkRuns(result.log.entries, runs);
    result.runs = std::move(runs.attempts);
    result.runKeys = std::move(runs.keys);
    auto& damaged = result.log.damaged;
    damaged.insert(damaged.end(), runs.damaged.begin(), runs.damaged.end());
}

// A run's place among its pupil's attempts is its entry's place in the
// order of handing in (equal times in the order of the names' save times).
void OrderRunsByHandingIn(ResultsReading& result)
{
    const std::vector<ResultRow>& entries = result.log.entries;
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
        return HandingInOrder(entries[a]) < HandingInOrder(entries[b]);
    });
    QHash<QString, qint64> place;
    for (std::size_t k = 0; k < order.size(); ++k)
        place.insert(RunKey(entries[order[k]]), qint64(k));
    for (std::size_t k = 0; k < result.runs.size(); ++k)
        result.runs[k].order = place.value(result.runKeys[k]);
}

ResultsReading ReadLogFile(const QString& path, const DateReading& dates, qint64 maxBytes,
                           const std::atomic<bool>* stop)
{
    ResultsReading result;
    // A link is followed (a log may well be one), but what it leads to must
    // be a regular file.
    const ReadOnlyFile file(path.toStdString(),
                            Links::Follow); // UTF-8, as the platform layer takes it
    if (file.failure() != OpenFailure::None) {
        result.error = OpenError(file.failure(), path);
        return result;
    }
    const std::uint64_t size = file.size();
    std::uint64_t start = 0;
    int firstLine = 1;
    if (size > std::uint64_t(maxBytes)) {
        start = ShownStart(file, std::uint64_t(maxBytes));
        const auto before =
            start <= std::uint64_t(kMaxCountedBytes) ? CountLines(file, start, stop) : std::nullopt;
        firstLine = before ? *before + 1 : 1;
        result.notice =
            before ? QStringLiteral("Файл очень большой (%1 МБ): показаны записи из его последних "
                                    "%2 МБ, начиная со строки %3")
                         .arg(Megabytes(size), Megabytes(size - start))
                         .arg(firstLine)
                   : QStringLiteral("Файл очень большой (%1 МБ): показаны записи из его последних "
                                    "%2 МБ; строки считаются от начала этой части")
                         .arg(Megabytes(size), Megabytes(size - start));
    }
    QByteArray bytes(qsizetype(size - start), Qt::Uninitialized);
    const auto got = file.ReadAt(start, reinterpret_cast<unsigned char*>(bytes.data()),
                                 std::size_t(bytes.size()));
    if (!got) {
        result.error = OpenError(OpenFailure::Other, path);
        result.notice.clear();
        return result;
    }
    bytes.truncate(qsizetype(*got));
    result.log = ReadLogRows(std::string_view(bytes.constData(), std::size_t(bytes.size())), dates,
                             firstLine, stop);
    AddRunRecords(result, MatchLogRunRecords(path, Pointers(result.log.entries)));
    if (bytes.isEmpty() && start == 0) {
        result.notice = QStringLiteral("Файл %1 пуст: записей пока нет").arg(QuotedPath(path));
    } else if (result.log.entries.empty()) {
        result.notice =
            QStringLiteral(
                "В файле %1 нет ни одной записи результатов: это не журнал результатов теста?")
                .arg(QuotedPath(path));
    }
    return result;
}

// Why the teacher cannot read the class folder when the cause is a login
// older than the teacher's membership of its group; empty otherwise. The
// delivered files take the group of their subfolder.
QString LoginTooOld(const QString& folder)
{
    QStringList paths;
    for (const QString& sub : DeliveredSubfolders())
        paths << QDir(folder).filePath(sub);
    paths << folder;
    for (const QString& path : paths) {
        const std::string group = GroupAwaitingLogin(path.toStdString());
        if (!group.empty()) {
            return QStringLiteral("нет прав на чтение папки класса: войдите в систему заново "
                                  "после добавления в группу %1")
                .arg(QString::fromStdString(group));
        }
    }
    return {};
}

} // namespace

QString QuotedPath(const QString& path)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

ResultsSource::ResultsSource(QString path, SeenIndexFiles seenIndex)
    : path_(std::move(path)), seenIndex_(std::move(seenIndex))
{}

ResultsSource::~ResultsSource() = default;

ResultsReading ResultsSource::read(const DateReading& dates, const std::atomic<bool>* stop,
                                   qint64 maxBytes)
{
    const QFileInfo info(path_);
    if (!info.isDir())
        return ReadLogFile(path_, dates, maxBytes, stop);
    if (!IsClassFolder(path_)) {
        const QString log = QDir(path_).filePath(QLatin1String(kResultLogFile));
        if (QFileInfo::exists(log))
            return ReadLogFile(log, dates, maxBytes, stop);
        ResultsReading result;
        result.error = QStringLiteral("В папке %1 нет ни журнала «%2», ни папки класса (new/)")
                           .arg(QuotedPath(path_), QLatin1String(kResultLogFile));
        return result;
    }
    if (!folder_)
        folder_ = std::make_unique<ClassFolderReader>(path_, seenIndex_);
    ResultsReading result;
    result.classFolder = true;
    result.log = folder_->read(dates, stop);
    result.trustProblem = folder_->indexProblem();
    result.readAgainSoon = folder_->changesLeft();
    if (!runs_)
        runs_ = std::make_unique<ClassFolderRuns>();
    AddRunRecords(result, runs_->match(path_, Pointers(result.log.entries), stop));
    // The run records tell which entries are saves again of one run.
    NumberAttempts(result.log.entries);
    OrderRunsByHandingIn(result);
    if (result.log.entries.empty() && result.log.damaged.empty()) {
        result.notice =
            QStringLiteral("В папке класса %1 пока нет результатов").arg(QuotedPath(path_));
    } else if (!result.log.damaged.empty()) {
        result.notice = LoginTooOld(path_);
    }
    return result;
}

int ResultsSource::runRecordsRead() const { return runs_ ? runs_->recordsRead() : 0; }

ResultsReading ReadResults(const QString& path, const DateReading& dates, qint64 maxBytes)
{
    return ResultsSource(path).read(dates, nullptr, maxBytes);
}
