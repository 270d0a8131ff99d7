#include "reading/classfolderreader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <map>
#include <numeric>
#include <tuple>

#include "base/workingfolder.h"
#include "saving/deliveryname.h"
#include "core/classresults/columns.h"
#include "core/convert/conversions.h"
#include "core/fileerrors.h"
#include "platform/identity.h"
#include "reading/wholefile.h"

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

// Never seen, and its times show a write set back or forward: its status
// changed long after its last write, or its last write lies after that.
bool TimesShowARewrite(const FileStamp& stamp)
{
    if (stamp.changedAt == 0)
        return false; // the system keeps no such time
    return stamp.changedAt > stamp.modifiedAt + kDeliverySlackSeconds ||
           stamp.modifiedAt > stamp.changedAt + 1;
}

QByteArray Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// A teacher's test's run record read from `file`: the record's object, and
// its bytes; an empty object when it is not such a record.
struct TeacherRunRead {
    QJsonObject record;
    QByteArray bytes;
};

TeacherRunRead ReadTeacherRun(const ReadOnlyFile& file)
{
    if (file.failure() != OpenFailure::None || file.size() > quint64(kMaxTestRunRecordFile))
        return {};
    std::optional<QByteArray> contents = ReadOpenedFile(file);
    if (!contents)
        return {};
    QJsonObject record = QJsonDocument::fromJson(contents->trimmed()).object();
    if (record.value(QLatin1String("format")).toString() != QLatin1String(kTestRunFormat))
        return {};
    return {std::move(record), std::move(*contents)};
}

QJsonObject TestOfRun(const QJsonObject& record)
{
    return record.value(QLatin1String("test")).toObject();
}

QString TitleOfRun(const QJsonObject& record)
{
    return TestOfRun(record).value(QLatin1String("title")).toString().simplified();
}

QString TestShaOfRun(const QJsonObject& record)
{
    return TestOfRun(record).value(QLatin1String("sha256")).toString();
}

// The delivery name a pupils' copy's lone run record is kept under: its
// file's name without kRunRecordSuffix, naming a teacher's test.
std::optional<DeliveryName> LoneRecordName(const std::string& fileName)
{
    const std::string_view suffix = kRunRecordSuffix;
    if (fileName.size() <= suffix.size() || !fileName.ends_with(suffix))
        return std::nullopt;
    auto name =
        ParseDeliveryName(std::string_view(fileName).substr(0, fileName.size() - suffix.size()));
    if (!name || name->teacherTest.empty())
        return std::nullopt;
    return name;
}

} // namespace

ClassFolderReader::ClassFolderReader(QString folder, SeenIndexFiles seenIndex)
    : folder_(std::move(folder)),
      index_(std::move(seenIndex.index), std::move(seenIndex.witness), seenIndex.readOnly)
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

void ClassFolderReader::nameTeacherTest(ResultRow& entry, const QString& sub, const Titles& before)
{
    const std::string path =
        QDir(folder_)
            .filePath(sub + QLatin1Char('/') + entry.file + QLatin1String(kRunRecordSuffix))
            .toStdString();
    const auto stamp = StampOf(path);
    if (!stamp)
        return;
    // Kept only while its record is there: the last reading's, else read now.
    const auto known = before.find(path);
    RecordNames names;
    if (known != before.end() && known->second.stamp == *stamp) {
        names = known->second;
    } else {
        const TeacherRunRead run = ReadTeacherRun(ReadOnlyFile(path, Links::Refuse));
        names = {*stamp, TitleOfRun(run.record), TestShaOfRun(run.record)};
    }
    entry.testTitle = names.title;
    entry.testSha256 = names.testSha256;
    entry.runRecord = QString::fromStdString(path);
    titles_.insert_or_assign(path, std::move(names));
}

// A pupils' copy's run comes as its record alone: its row names the pupil
// by the account, the save time, the test and no score. A record beside a
// scored entry (one with the key) is that entry's, not a row.
ClassFolderReader::Seen ClassFolderReader::readLoneRecord(const std::string& path,
                                                          const std::string& key,
                                                          const QString& fileName,
                                                          const DeliveryName& name,
                                                          const FileStamp& listed)
{
    Seen seen{listed, std::nullopt, {}, 0, {}, std::chrono::steady_clock::now()};
    if (listed.kind != FileKind::Regular || listed.size > quint64(kMaxTestRunRecordFile))
        return seen;
    ++filesOpened_;
    const ReadOnlyFile file(path, Links::Refuse);
    const TeacherRunRead run = ReadTeacherRun(file);
    const QJsonObject test = TestOfRun(run.record);
    if (!test.value(QLatin1String("withoutKey")).toBool())
        return seen;
    const QJsonObject entryOfRun = run.record.value(QLatin1String("entry")).toObject();
    if (entryOfRun.value(QLatin1String("name")).toString() + QLatin1String(kRunRecordSuffix) !=
        fileName) {
        seen.damaged.push_back(
            FileProblem(fileName, QStringLiteral("запись хода названа другой сдачей: не учтена")));
        return seen;
    }
    ResultRow entry;
    entry.file = fileName;
    entry.teacherTest = QString::fromStdString(name.teacherTest);
    entry.testTitle = TitleOfRun(run.record);
    entry.testSha256 = TestShaOfRun(run.record);
    entry.runRecord = QString::fromStdString(path);
    entry.computer = QString::fromStdString(name.computer);
    entry.user = QString::fromStdString(name.user);
    entry.name = entry.user;
    entry.deliveredAt = name.seconds;
    const QDate saved = QDateTime::fromSecsSinceEpoch(name.seconds).date();
    entry.dateText = saved.toString(QStringLiteral("dd.MM.yyyy"));
    entry.date = EncodeDate(saved.year(), saved.month(), saved.day());
    entry.seconds = run.record.value(QLatin1String("seconds")).toInteger();
    entry.unscored = true;
    const FileStamp& opened = file.stamp();
    entry.handedInMs = opened.changedAt * 1000;
    if (opened.owner)
        entry.owner = accountName(*opened.owner);
    seen.size = quint64(run.bytes.size());
    seen.sha256 = Sha256(run.bytes);
    if (!collected_)
        judgeBySeen(entry, opened, run.bytes, key);
    seen.entry = std::move(entry);
    return seen;
}

ClassFolderReader::Seen ClassFolderReader::readFile(const std::string& path, const std::string& key,
                                                    const QString& fileName,
                                                    const FileStamp& listed,
                                                    const DateReading& dates)
{
    Seen seen{listed, std::nullopt, {}, 0, {}, std::chrono::steady_clock::now()};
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
    std::optional<QByteArray> contents = ReadOpenedFile(file);
    if (!contents)
        return problem(OpenProblem(OpenFailure::Other));
    const QByteArray& bytes = *contents;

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
    entry.teacherTest = QString::fromStdString(name->teacherTest);
    entry.computer = QString::fromStdString(name->computer);
    entry.user = QString::fromStdString(name->user);
    entry.deliveredAt = name->seconds;
    if (entry.date && TypedDateFarFromSave(*entry.date, entry.deliveredAt))
        entry.marks |= kDateUnlikeSaveTime;
    const FileStamp& opened = file.stamp();
    entry.handedInMs = opened.changedAt * 1000;
    if (opened.owner)
        entry.owner = accountName(*opened.owner);
    seen.size = quint64(bytes.size());
    seen.sha256 = Sha256(bytes);
    // With a collector its journal decides, at each reading.
    if (!collected_)
        judgeBySeen(entry, opened, bytes, key);
    seen.entry = std::move(entry);
    return seen;
}

void ClassFolderReader::judgeBySeen(ResultRow& entry, const FileStamp& stamp,
                                    const QByteArray& bytes, const std::string& key)
{
    // Seen under its name wherever it lies: the teacher may move it.
    const std::string name = entry.file.toStdString();
    // Windows logins, which Samba maps onto the server's accounts, ignore case.
    if (!entry.owner.isEmpty() && entry.owner.compare(entry.user, Qt::CaseInsensitive) != 0)
        entry.marks |= kSavedForAnotherUser;
    if (const SeenEntry* seen = index_.find(name)) {
        if (seen->handedInMs != 0)
            entry.handedInMs = seen->handedInMs;
        if (seen->sameBytes(bytes)) {
            entry.check = seen->check;
            // Seen by an older version, which kept no time: from now on.
            if (seen->handedInMs == 0 && entry.handedInMs != 0)
                index_.remember(name, bytes, entry.handedInMs, entry.check);
        } else {
            entry.marks |= kChangedAfterDelivery; // the record keeps what was seen first
        }
        return;
    }
    if (!index_.knowsAllSeen()) {
        // It may have been seen, with other bytes: neither blamed nor cleared.
        entry.check = DeliveryCheck::Unchecked;
    } else if (TimesShowARewrite(stamp)) {
        suspects_.push_back({key, name, stamp, bytes});
        return;
    }
    index_.remember(name, bytes, entry.handedInMs, entry.check);
}

// Of the files never seen whose times alone would mark them, those whose
// status changed together, within seconds of one another, while their
// writes lie far apart, came with a copy of the folder: not checked, not
// marked. The others were written again after delivery.
void ClassFolderReader::judgeSuspects(std::unordered_map<std::string, Seen>& files)
{
    if (suspects_.empty())
        return;
    std::sort(suspects_.begin(), suspects_.end(), [](const Suspect& a, const Suspect& b) {
        return a.stamp.changedAt < b.stamp.changedAt;
    });
    const std::string self = CurrentSaver().user;
    for (std::size_t first = 0; first < suspects_.size();) {
        std::size_t end = first + 1;
        while (end < suspects_.size() && suspects_[end].stamp.changedAt <=
                                             suspects_[end - 1].stamp.changedAt + kCopyGapSeconds)
            ++end;
        std::int64_t earliest = suspects_[first].stamp.modifiedAt, latest = earliest;
        QSet<QString> owners;
        for (std::size_t k = first; k < end; ++k) {
            earliest = std::min(earliest, suspects_[k].stamp.modifiedAt);
            latest = std::max(latest, suspects_[k].stamp.modifiedAt);
            owners.insert(files.at(suspects_[k].key).entry->owner);
        }
        const bool copied = end - first >= std::size_t(kMinCopiedFiles) &&
                            latest - earliest > kDeliverySlackSeconds &&
                            (owners.size() > 1 || *owners.begin() == QString::fromStdString(self));
        for (std::size_t k = first; k < end; ++k) {
            Seen& seen = files.at(suspects_[k].key);
            ResultRow& entry = *seen.entry;
            if (copied) {
                entry.check = DeliveryCheck::Copied;
                index_.remember(suspects_[k].name, suspects_[k].bytes, entry.handedInMs,
                                entry.check);
            } else {
                entry.marks |= kChangedAfterDelivery;
            }
        }
        first = end;
    }
    suspects_.clear();
}

ResultRow ClassFolderReader::judgeByJournal(const Seen& seen, const QString& sub,
                                            qint64 nowMs) const
{
    ResultRow entry = *seen.entry;
    if (sub != QLatin1String("cur")) {
        // Still the pupil's, in new/: the collector takes it within a second.
        entry.check = DeliveryCheck::NotTaken;
        entry.handedInMs = nowMs;
    } else if (const TakenEntry* taken = journal_.taken(entry.file.toStdString())) {
        entry.owner = taken->user; // the file is the teacher's now
        entry.handedInMs = taken->atMs;
        // Only the teacher's own account or the administrator can have done it.
        if (taken->size != seen.size || taken->sha256 != seen.sha256)
            entry.marks |= kChangedAfterDelivery;
    } else {
        entry.check = DeliveryCheck::Unchecked;
        entry.owner.clear(); // the teacher's, which tells nothing
    }
    if (!entry.owner.isEmpty() && entry.owner.compare(entry.user, Qt::CaseInsensitive) != 0)
        entry.marks |= kSavedForAnotherUser;
    return entry;
}

RowsReading ClassFolderReader::read(const DateReading& dates, const std::atomic<bool>* stop)
{
    RowsReading reading;
    filesOpened_ = 0;
    changesLeft_ = false;
    suspects_.clear();
    const std::string journal =
        QDir(folder_).filePath(QStringLiteral("cur/") + QLatin1String(kJournalFile)).toStdString();
    const bool collected = StampOf(journal).has_value();
    if (std::exchange(collected_, collected) != collected)
        files_.clear(); // what was judged the other way is judged again
    if (collected)
        journal_.read(journal, stop);
    const auto now = std::chrono::steady_clock::now();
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
            if (known != files_.end() &&
                (known->second.stamp == *listed || now - known->second.readAt < kReadAgainAfter)) {
                // A file that keeps changing (a pupil's script) is looked at
                // once a second, not at every change.
                changesLeft_ = changesLeft_ || known->second.stamp != *listed;
                present.emplace(key, std::move(known->second));
            } else if (ParseDeliveryName(name)) {
                present.emplace(key, readFile(prefix + name, key, QString::fromStdString(name),
                                              *listed, dates));
            } else if (const auto lone = LoneRecordName(name)) {
                present.emplace(key, readLoneRecord(prefix + name, key,
                                                    QString::fromStdString(name), *lone, *listed));
            } else {
                present.emplace(key, Seen{*listed, std::nullopt, {}, 0, {}, now}); // never read
            }
        }
    }
    judgeSuspects(present);
    files_ = std::move(present);
    index_.save();

    const qint64 nowMs = NowMs();
    const Titles titlesBefore = std::exchange(titles_, {});
    reading.entries.reserve(files_.size());
    for (const auto& [key, seen] : files_) {
        const QString sub = QString::fromStdString(key.substr(0, key.find('/')));
        if (seen.entry && collected_) {
            reading.entries.push_back(judgeByJournal(seen, sub, nowMs));
        } else if (seen.entry) {
            ResultRow& entry = reading.entries.emplace_back(*seen.entry);
            // Not kept for the next start: it cannot be checked then.
            if (entry.check == DeliveryCheck::Checked && !index_.kept(entry.file.toStdString()))
                entry.check = DeliveryCheck::Unchecked;
        }
        if (seen.entry && !seen.entry->teacherTest.isEmpty() && !seen.entry->unscored)
            nameTeacherTest(reading.entries.back(), sub, titlesBefore);
        reading.damaged.insert(reading.damaged.end(), seen.damaged.begin(), seen.damaged.end());
    }
    if (collected_) {
        const std::vector<DamagedBlock> problems = journal_.problems();
        reading.damaged.insert(reading.damaged.end(), problems.begin(), problems.end());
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

QString ClassFolderReader::indexProblem() const
{
    return collected_ ? QString() : index_.problem();
}

RowsReading ReadClassFolder(const QString& folder, const DateReading& dates)
{
    return ClassFolderReader(folder).read(dates);
}

void NumberAttempts(std::vector<ResultRow>& entries)
{
    // Teachers' tests share the code 0 and are told apart by their ids.
    using Key = std::tuple<QString, int, QString>;
    const auto keyOf = [](const ResultRow& entry) {
        return Key(entry.owner.isEmpty() ? entry.user : entry.owner, entry.testCode,
                   entry.teacherTest);
    };
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
        return HandingInOrder(entries[a]) < HandingInOrder(entries[b]);
    });
    std::map<Key, int> numbered;
    for (std::size_t k : order) {
        ResultRow& entry = entries[k];
        int& attempts = numbered[keyOf(entry)];
        // A repeat with no earlier entry (the first save never arrived) is
        // the only copy of its run.
        entry.repeat = (entry.marks & kSavedAgain) && attempts > 0;
        entry.attempt = entry.repeat ? attempts : ++attempts;
    }
    for (ResultRow& entry : entries)
        entry.attempts = numbered.at(keyOf(entry));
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
