#include "reading/classfolderreader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "saving/deliveryname.h"
#include "core/fileerrors.h"

namespace {

DamagedBlock FileProblem(const QString& file, const QString& reason)
{
    DamagedBlock block;
    block.file = file;
    block.reason = reason;
    return block;
}

// Why a file under a delivery name is not read; empty for a regular file.
QString KindProblem(FileKind kind)
{
    switch (kind) {
    case FileKind::Regular: return {};
    case FileKind::Directory: return QStringLiteral("папка, а не файл записи: пропущена");
    case FileKind::SymbolicLink:
        return QStringLiteral("символическая ссылка, а не файл записи: не открывается");
    case FileKind::Other: break;
    }
    return QStringLiteral("не обычный файл (канал или устройство): не открывается");
}

QString OpenProblem(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::None:
    case OpenFailure::NotFound: return {};
    case OpenFailure::AccessDenied: return QStringLiteral("нет прав на чтение файла");
    case OpenFailure::Directory: return KindProblem(FileKind::Directory);
    case OpenFailure::SymbolicLink: return KindProblem(FileKind::SymbolicLink);
    case OpenFailure::NotRegularFile: return KindProblem(FileKind::Other);
    case OpenFailure::Other: break;
    }
    return QStringLiteral("файл не читается");
}

QString TooBig(std::uint64_t size)
{
    return QStringLiteral("файл слишком велик для записи результата (%1 байт): не читается")
        .arg(size);
}

// Written again after delivery: the bytes differ from what this program saw
// before, or, never seen, the times show a write set back or forward.
bool Rewritten(std::optional<bool> sameAsSeen, const FileStamp& stamp)
{
    if (sameAsSeen)
        return !*sameAsSeen;
    if (stamp.changedAt == 0)
        return false; // the system keeps no such time
    return stamp.changedAt > stamp.modifiedAt + kDeliverySlackSeconds ||
           stamp.modifiedAt > stamp.changedAt + 1;
}

} // namespace

ClassFolderReader::ClassFolderReader(QString folder, QString seenIndexPath)
    : folder_(std::move(folder)), index_(std::move(seenIndexPath))
{}

QString ClassFolderReader::accountName(std::uint32_t owner)
{
    auto found = accounts_.find(owner);
    if (found == accounts_.end()) {
        QString name = QString::fromStdString(AccountName(owner));
        // An account the system cannot name is shown by its number.
        if (name.isEmpty())
            name = QStringLiteral("#%1").arg(owner);
        found = accounts_.emplace(owner, std::move(name)).first;
    }
    return found->second;
}

ClassFolderReader::Seen ClassFolderReader::readFile(const std::string& path,
                                                    const QString& fileName,
                                                    const FileStamp& listed,
                                                    const DateReading& dates)
{
    Seen seen{listed, std::nullopt, {}};
    const auto problem = [&](const QString& reason) {
        if (!reason.isEmpty())
            seen.damaged.push_back(FileProblem(fileName, reason));
        return std::move(seen);
    };
    if (listed.kind != FileKind::Regular)
        return problem(KindProblem(listed.kind));
    if (listed.size > quint64(kMaxEntryFile))
        return problem(TooBig(listed.size));
    // Checked again on the opened file: it may have been swapped since.
    ++filesOpened_;
    const ReadOnlyFile file(path, Links::Refuse);
    if (file.failure() != OpenFailure::None)
        return problem(OpenProblem(file.failure()));
    if (file.size() > quint64(kMaxEntryFile))
        return problem(TooBig(file.size()));
    QByteArray bytes(qsizetype(file.size()), Qt::Uninitialized);
    const auto got =
        file.ReadAt(0, reinterpret_cast<unsigned char*>(bytes.data()), std::size_t(bytes.size()));
    if (!got)
        return problem(OpenProblem(OpenFailure::Other));
    bytes.truncate(qsizetype(*got));

    LogReading one = ReadLog(std::string_view(bytes.constData(), std::size_t(bytes.size())), dates);
    for (DamagedBlock& block : one.damaged) {
        block.file = fileName;
        seen.damaged.push_back(std::move(block));
    }
    if (one.entries.size() > 1) {
        seen.damaged.push_back(
            FileProblem(fileName, QStringLiteral("в файле больше одной записи; показана первая")));
    }
    if (one.entries.empty())
        return seen;

    const auto name = ParseDeliveryName(fileName.toStdString());
    ResultRow entry = RowOf(std::move(one.entries.front()));
    entry.file = fileName;
    entry.testCode = name->testCode;
    entry.computer = QString::fromStdString(name->computer);
    entry.user = QString::fromStdString(name->user);
    entry.deliveredAt = name->seconds;
    const FileStamp& opened = file.stamp();
    if (opened.owner) {
        entry.owner = accountName(*opened.owner);
        // Windows logins, which Samba maps onto the server's accounts, ignore case.
        if (entry.owner.compare(entry.user, Qt::CaseInsensitive) != 0)
            entry.marks |= kSavedForAnotherUser;
    }
    const std::string key = fileName.toStdString();
    const std::optional<bool> same = index_.sameAsSeen(opened, key, bytes);
    if (Rewritten(same, opened)) {
        entry.marks |= kChangedAfterDelivery;
    } else if (!same) {
        index_.remember(opened, key, bytes);
    }
    seen.entry = std::move(entry);
    return seen;
}

RowsReading ClassFolderReader::read(const DateReading& dates, const std::atomic<bool>* stop)
{
    RowsReading reading;
    filesOpened_ = 0;
    std::unordered_map<std::string, Seen> present;
    present.reserve(files_.size() + 64);
    for (const QString& sub : DeliveredSubfolders()) {
        const QString dirPath = QDir(folder_).filePath(sub);
        const auto names = FolderNames(dirPath.toStdString());
        if (!names) {
            // Pupils may not list it; the teacher's account must be able to.
            if (QFileInfo(dirPath).isDir()) {
                reading.damaged.push_back(FileProblem(
                    sub + QLatin1Char('/'), QStringLiteral("нет прав на чтение списка папки")));
            }
            continue;
        }
        const std::string prefix = dirPath.toStdString() + '/';
        for (const std::string& name : *names) {
            if (stop != nullptr && stop->load(std::memory_order_relaxed))
                return reading;
            const auto listed = StampOf(prefix + name);
            if (!listed)
                continue; // gone since the listing
            const std::string key = sub.toStdString() + '/' + name;
            const auto known = files_.find(key);
            if (known != files_.end() && known->second.stamp == *listed) {
                present.emplace(key, std::move(known->second));
            } else if (ParseDeliveryName(name)) {
                present.emplace(
                    key, readFile(prefix + name, QString::fromStdString(name), *listed, dates));
            } else {
                present.emplace(key, Seen{*listed, std::nullopt, {}}); // not an entry: never read
            }
        }
    }
    files_ = std::move(present);
    index_.save();

    reading.entries.reserve(files_.size());
    for (const auto& [key, seen] : files_) {
        if (seen.entry)
            reading.entries.push_back(*seen.entry);
        reading.damaged.insert(reading.damaged.end(), seen.damaged.begin(), seen.damaged.end());
    }
    // Names begin with the delivery time, but a plain name order would put
    // 1000000000 before 999999999.
    std::sort(reading.entries.begin(), reading.entries.end(),
              [](const ResultRow& a, const ResultRow& b) {
                  return std::tie(a.deliveredAt, a.file) < std::tie(b.deliveredAt, b.file);
              });
    std::sort(reading.damaged.begin(), reading.damaged.end(),
              [](const DamagedBlock& a, const DamagedBlock& b) {
                  return std::tie(a.file, a.firstLine) < std::tie(b.file, b.firstLine);
              });
    NumberAttempts(reading.entries);
    return reading;
}

RowsReading ReadClassFolder(const QString& folder, const DateReading& dates)
{
    return ClassFolderReader(folder).read(dates);
}

void NumberAttempts(std::vector<ResultRow>& entries)
{
    using Key = QPair<QString, int>;
    const auto keyOf = [](const ResultRow& entry) {
        return Key(entry.owner.isEmpty() ? entry.user : entry.owner, entry.testCode);
    };
    QHash<Key, int> numbered;
    for (ResultRow& entry : entries) {
        int& attempts = numbered[keyOf(entry)];
        // A repeat with no earlier entry (the first save never arrived) is
        // the only copy of its run.
        entry.repeat = (entry.marks & kSavedAgain) && attempts > 0;
        entry.attempt = entry.repeat ? attempts : ++attempts;
    }
    for (ResultRow& entry : entries)
        entry.attempts = numbered.value(keyOf(entry));
}

const QStringList& DeliveredSubfolders()
{
    static const QStringList subfolders = {QStringLiteral("new"), QStringLiteral("cur")};
    return subfolders;
}

bool IsClassFolder(const QString& folder)
{
    const QDir dir(folder);
    return std::any_of(DeliveredSubfolders().begin(), DeliveredSubfolders().end(),
                       [&](const QString& sub) { return dir.exists(sub); });
}
