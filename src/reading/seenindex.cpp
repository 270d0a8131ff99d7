/*
 * Keeps a table of the first sight of each delivery name in one text file, and a generation number
 * in a second, the witness. The table is loaded on the first find, remember, knowsAllSeen or save;
 * loading settles whether the file is sound, and where it is not, whole_ goes false while the
 * records that still hold up stay usable. remember changes only memory and marks the name unsaved
 * until save succeeds. save moves an unreadable file aside, merges what another window wrote, then
 * writes the index and after it the witness, both through write.
 */
#include "reading/seenindex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <utility>

#include "base/errors.h"
#include "core/fileerrors.h"
#include "platform/readonlyfile.h"
#include "reading/resultsource.h"
#include "saving/delivery.h"
#include "reading/wholefile.h"

namespace {

const QByteArray kHeader = "zachet-seen-entries/2 ";
const QByteArray kTrailer = "end ";
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// 128 bits of SHA-256: no pupil can make other bytes with the same digest.
QByteArray Digest(const QByteArray& bytes)
{
    // Sixteen bytes give 32 hex digits, the length ParseBody and parseFirstVersion demand of a
    // digest.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(16).toHex();
}

// Each record line's own check: a line cut or changed on disk fails it.
QByteArray LineSum(const QByteArray& body)
{
    // Four bytes give 8 hex digits, so in a record line the body begins at position 9, after one
    // space; parse counts on that.
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).left(4).toHex();
}

// The name is percent-encoded so that a space or line end in it cannot split the record: "a b" is
// written as "a%20b", and the body still has exactly five fields.
QByteArray RecordBody(const std::string& name, const SeenEntry& entry)
{
    return QByteArray::number(entry.size) + ' ' + entry.digest + ' ' +
           QByteArray::number(entry.handedInMs) + ' ' + QByteArray::number(int(entry.check)) + ' ' +
           QByteArray::fromStdString(name).toPercentEncoding();
}

std::optional<std::pair<std::string, SeenEntry>> ParseBody(const QByteArray& body)
{
    const QList<QByteArray> fields = body.split(' ');
    bool sizeOk = false, timeOk = false, checkOk = false;
    if (fields.size() != 5)
        return std::nullopt;
    SeenEntry entry{fields[0].toULongLong(&sizeOk), fields[1], fields[2].toLongLong(&timeOk),
                    DeliveryCheck(fields[3].toInt(&checkOk))};
    // The check was cast from a plain number above, so its range is tested here before the entry
    // is used. An empty name is refused as well.
    if (!sizeOk || !timeOk || !checkOk || entry.digest.size() != 32 || fields[4].isEmpty() ||
        int(entry.check) < int(DeliveryCheck::Checked) ||
        int(entry.check) > int(DeliveryCheck::Copied))
        return std::nullopt;
    return std::pair(QByteArray::fromPercentEncoding(fields[4]).toStdString(), std::move(entry));
}

QString ReadProblem(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::AccessDenied: return QStringLiteral("нет прав на чтение файла");
    case OpenFailure::Directory: return QStringLiteral("на его месте папка");
    case OpenFailure::SymbolicLink:
        return QStringLiteral("на его месте символическая ссылка: не открывается");
    case OpenFailure::NotRegularFile:
        return QStringLiteral("это не обычный файл (канал или устройство): не открывается");
    case OpenFailure::None:
    case OpenFailure::NotFound:
    case OpenFailure::Other: break;
    }
    return QStringLiteral("файл не читается");
}

} // namespace

// The sizes are compared first, so bytes of another length are told apart without being hashed.
bool SeenEntry::sameBytes(const QByteArray& bytes) const
{
    return size == quint64(bytes.size()) && digest == Digest(bytes);
}

SeenIndexFiles TeachersSeenIndex(bool readOnly)
{
    const QString own = QStringLiteral("/zachet/zachet-results/");
    return {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + own +
                QStringLiteral("seen-entries.txt"),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + own +
                QStringLiteral("seen-entries-generation.txt"),
            readOnly};
}

void KeepToTeacher(const SeenIndexFiles& files)
{
    if (files.index.isEmpty())
        return;
    const QString folder = QFileInfo(files.index).absolutePath();
    // A folder anyone may write in (/tmp) is not its own to close.
    if (QFileInfo(folder).isDir() && !(QFileInfo(folder).permissions() & QFileDevice::WriteOther))
        QFile::setPermissions(folder, kOwnerFolder);
    for (const QString& file : {files.index, files.witness}) {
        // isFile() follows a link to its target, so links are ruled out separately; otherwise the
        // permissions of whatever file the link points to would be changed.
        if (!file.isEmpty() && QFileInfo(file).isFile() && !QFileInfo(file).isSymLink())
            QFile::setPermissions(file, kOwnerFile);
    }
}

SeenIndex::SeenIndex(QString path, QString witnessPath, bool readOnly)
    : path_(std::move(path)), witnessPath_(std::move(witnessPath)), readOnly_(readOnly)
{}

void SeenIndex::loadOnce()
{
    // The flag is set before loading, so a load that fails is not tried again by the next call.
    // With an empty path nothing is read and whole_ stays true.
    if (!std::exchange(loaded_, true) && !path_.isEmpty())
        load();
}

// Records already taken into entries_ stay. With whole_ false, a name that is not among them
// counts as unknown rather than as never seen, until a save succeeds.
void SeenIndex::refuse(const QString& why)
{
    whole_ = false;
    changed_ = true; // a sound file takes its place
    readProblem_ = why;
}

void SeenIndex::load()
{
    // Made before KeepToTeacher runs, so that a new folder gets its permissions on the first start
    // too.
    if (!readOnly_)
        QDir().mkpath(QFileInfo(path_).absolutePath());
    KeepToTeacher({path_, witnessPath_, readOnly_});
    const ReadOnlyFile file(path_.toStdString(), Links::Refuse);
    if (file.failure() == OpenFailure::NotFound) {
        // A witness above 0 shows that an index was once saved here. Without one this is a first
        // start: the index is empty but whole, and there is no file to move aside.
        if (witnessedGeneration() > 0)
            refuse(QStringLiteral("файл удалён"));
        return;
    }
    // Set ahead of the checks so that each refusal below leaves it set; only the exits that accept
    // the file clear it.
    keepAside_ = true; // unless it is sound
    if (file.failure() != OpenFailure::None)
        return refuse(ReadProblem(file.failure()));
    if (file.size() > quint64(kMaxSeenIndexBytes))
        return refuse(QStringLiteral("файл слишком велик (%1 байт)").arg(file.size()));
    std::optional<QByteArray> contents = ReadOpenedFile(file);
    if (!contents)
        return refuse(ReadProblem(OpenFailure::Other));
    const QByteArray& bytes = *contents;
    if (!bytes.startsWith(kHeader) && parseFirstVersion(bytes)) {
        changed_ = true; // written anew in this version's form
        keepAside_ = false;
        return;
    }
    if (!parse(bytes))
        return refuse(QStringLiteral("файл повреждён или обрезан"));
    // Only a lower generation is refused. save writes the index before the witness, so a stop
    // between the two leaves, say, index 6 beside witness 5, and that index is still the newest.
    if (generation_ < witnessedGeneration())
        return refuse(QStringLiteral("файл заменён более старой копией"));
    keepAside_ = false;
}

bool SeenIndex::parse(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    const bool ended = lines.back().isEmpty(); // a sound file ends with a line end
    if (ended)
        lines.removeLast();
    bool generationOk = false, countOk = false;
    if (lines.front().startsWith(kHeader))
        generation_ = lines.front().mid(kHeader.size()).toULongLong(&generationOk);
    const qsizetype count = lines.back().startsWith(kTrailer)
                                ? lines.back().mid(kTrailer.size()).toLongLong(&countOk)
                                : -1;
    // The two lines beyond the records are the header and the trailer: with 3 records the file has
    // 5 lines and the trailer must say 3.
    bool whole = ended && generationOk && countOk && count == lines.size() - 2;
    // Every line that holds up is kept, even from a damaged file: a record
    // whose own check passes is what was seen.
    const qsizetype end = countOk ? lines.size() - 1 : lines.size();
    // A first or last line that did not parse as header or trailer is tried as a record like the
    // others, so a file that lost either end still gives up its good records.
    for (qsizetype k = generationOk ? 1 : 0; k < end; ++k) {
        const QByteArray& line = lines[k];
        const QByteArray body = line.mid(9);
        const auto record = line.size() > 9 && line[8] == ' ' && line.left(8) == LineSum(body)
                                ? ParseBody(body)
                                : std::nullopt;
        if (!record) {
            whole = false;
            continue;
        }
        entries_.insert_or_assign(record->first, record->second);
    }
    return whole;
}

// The first version's lines, "<device> <inode> <size> <digest> <name>",
// appended one by one: what they say was seen is kept, when it was is not.
bool SeenIndex::parseFirstVersion(const QByteArray& bytes)
{
    // Filled apart and moved into entries_ only once every line has parsed, so a file that is not
    // of this form leaves the index untouched for parse.
    std::unordered_map<std::string, SeenEntry> entries;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        bool deviceOk = false, inodeOk = false, sizeOk = false;
        if (fields.size() != 5)
            return false;
        // Device and inode must be numbers for the line to count, but their values are dropped.
        fields[0].toULongLong(&deviceOk);
        fields[1].toULongLong(&inodeOk);
        SeenEntry entry{fields[2].toULongLong(&sizeOk), fields[3], 0, DeliveryCheck::Checked};
        if (!deviceOk || !inodeOk || !sizeOk || entry.digest.size() != 32 || fields[4].isEmpty())
            return false;
        entries.insert_or_assign(fields[4].toStdString(), std::move(entry));
    }
    entries_ = std::move(entries);
    return true;
}

// A witness that is missing, unreadable or not a number gives 0, which no index generation is
// below, so it never causes a refusal by itself.
quint64 SeenIndex::witnessedGeneration() const
{
    if (witnessPath_.isEmpty())
        return 0;
    const ReadOnlyFile file(witnessPath_.toStdString(), Links::Refuse);
    // At most 31 bytes are read; the longest 64-bit number has 20 digits, so it fits with its line
    // end.
    unsigned char text[32] = {};
    const auto got =
        file.failure() == OpenFailure::None ? file.ReadAt(0, text, sizeof text - 1) : std::nullopt;
    return got ? QByteArray(reinterpret_cast<const char*>(text), qsizetype(*got))
                     .trimmed()
                     .toULongLong()
               : 0;
}

// The pointer leads into entries_. Adding other names does not move it, but remember under the
// same name, or a save that merges, may overwrite the entry it points to.
const SeenEntry* SeenIndex::find(const std::string& name)
{
    loadOnce();
    const auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : &found->second;
}

void SeenIndex::remember(const std::string& name, const QByteArray& bytes, qint64 handedInMs,
                         DeliveryCheck check)
{
    loadOnce();
    entries_.insert_or_assign(name,
                              SeenEntry{quint64(bytes.size()), Digest(bytes), handedInMs, check});
    unsaved_.insert(name);
    changed_ = true;
}

bool SeenIndex::knowsAllSeen()
{
    loadOnce();
    return whole_;
}

bool SeenIndex::kept(const std::string& name) const
{
    // Where nothing will ever be written, no name is waiting for a save, so all count as kept.
    return path_.isEmpty() || readOnly_ || !unsaved_.contains(name);
}

QString SeenIndex::write(const QByteArray& bytes, const QString& path) const
{
    QSaveFile file(path);
    // Cleared so that an error left by some earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    // Unbuffered, so a full disk fails the write itself: through Qt's buffer
    // the failed flush went unseen and an empty file took the name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !file.setPermissions(kOwnerFile) || file.write(bytes) != bytes.size() || !file.commit()) {
        return FileFailureText(file, errno);
    }
    try {
        // By now the new file already has its name, so a failure here is reported although the
        // contents were replaced.
        SyncFolder(QFileInfo(path).absolutePath().toStdString());
    } catch (const EInOutError& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

bool SeenIndex::save()
{
    loadOnce();
    if (path_.isEmpty() || readOnly_ || !changed_)
        return true;
    QString error;
    // A file that could not be read is kept aside, not written over: it may
    // still hold what someone wants to see.
    const QString aside = path_ + QStringLiteral(".повреждён");
    // The flag is cleared as it is read, so the move happens once; if the rename fails it is set
    // again and the error stops the write below. The older copy is removed first because
    // QFile::rename does not replace an existing file.
    if (std::exchange(keepAside_, false) && QFileInfo::exists(path_)) {
        QFile::remove(aside);
        if (QFile::rename(path_, aside)) {
            readProblem_ += QStringLiteral(", он сохранён как %1").arg(QuotedPath(aside));
        } else {
            keepAside_ = true;
            error = QStringLiteral("прежний файл не переносится в %1").arg(QuotedPath(aside));
        }
    }
    if (error.isEmpty())
        mergeWritten();
    // generation_ itself goes up only after both files are written, so a failed save does not
    // count as a generation in memory.
    QByteArray bytes = kHeader + QByteArray::number(generation_ + 1) + '\n';
    for (const auto& [name, entry] : entries_) {
        const QByteArray body = RecordBody(name, entry);
        bytes += LineSum(body) + ' ' + body + '\n';
    }
    bytes += kTrailer + QByteArray::number(qulonglong(entries_.size())) + '\n';
    if (error.isEmpty())
        error = write(bytes, path_);
    // The witness comes second: written first, a failure between the two would leave it ahead of
    // the index, and the next load would take a good index for an older copy.
    if (error.isEmpty() && !witnessPath_.isEmpty()) {
        QDir().mkpath(QFileInfo(witnessPath_).absolutePath());
        error = write(QByteArray::number(generation_ + 1) + '\n', witnessPath_);
    }
    // unsaved_ and changed_ are left as they are, so those names stay not kept and the next save
    // tries again.
    if (!error.isEmpty()) {
        writeProblem_ = QStringLiteral("Запись о просмотренных записях %1 не сохранена: %2. "
                                       "Записи, увиденные впервые, показаны как «не проверено»")
                            .arg(QuotedPath(path_), error);
        return false;
    }
    ++generation_;
    unsaved_.clear();
    changed_ = false;
    writeProblem_.clear();
    // Whatever it was not sure of is on disk as not checked: what comes
    // from now on has really never been seen.
    whole_ = true;
    return true;
}

// Another window of this teacher's may have written it since it was read:
// what that one saw is kept, and where both saw a name, the record on disk,
// which is the earlier sight.
void SeenIndex::mergeWritten()
{
    // Opened read only and without a witness: it serves just to read the file as it is now, and
    // the generations are compared below instead.
    SeenIndex written(path_, {}, true);
    written.loadOnce();
    // If this one read generation 5 and the file now says 6, its records are merged and the coming
    // save writes 7. An equal number means nobody wrote in between.
    if (!written.whole_ || written.generation_ <= generation_)
        return;
    for (auto& [name, entry] : written.entries_)
        entries_.insert_or_assign(name, std::move(entry));
    generation_ = written.generation_;
}

QString SeenIndex::problem() const
{
    // A reading problem stays for the life of the object, even after a good save, while a writing
    // problem is cleared by the next save that succeeds; both may be shown, one to a line.
    QStringList problems;
    if (!readProblem_.isEmpty()) {
        problems << QStringLiteral("Запись о просмотренных записях %1 не прочитана: %2. Записи, "
                                   "которых в ней нет, показаны как «не проверено»")
                        .arg(QuotedPath(path_), readProblem_);
    }
    if (!writeProblem_.isEmpty())
        problems << writeProblem_;
    return problems.join(QLatin1Char('\n'));
}
