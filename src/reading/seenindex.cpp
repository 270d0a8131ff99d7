#include "reading/seenindex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// 128 bits of SHA-256: no pupil can make other bytes with the same digest.
QByteArray Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(16).toHex();
}

std::string Key(const FileStamp& stamp, const std::string& name)
{
    return std::to_string(stamp.device) + ' ' + std::to_string(stamp.inode) + ' ' + name;
}

} // namespace

SeenIndex::SeenIndex(QString path) : path_(std::move(path)) {}

void SeenIndex::loadOnce()
{
    if (std::exchange(loaded_, true) || path_.isEmpty())
        return;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
        if (fields.size() != 5)
            continue;
        const std::string key =
            fields[0].toStdString() + ' ' + fields[1].toStdString() + ' ' + fields[4].toStdString();
        records_[key] = Record{fields[2].toULongLong(), fields[3]};
    }
}

std::optional<bool> SeenIndex::sameAsSeen(const FileStamp& stamp, const std::string& name,
                                          const QByteArray& bytes)
{
    loadOnce();
    const auto found = records_.find(Key(stamp, name));
    if (found == records_.end())
        return std::nullopt;
    return found->second.size == quint64(bytes.size()) && found->second.digest == Digest(bytes);
}

void SeenIndex::remember(const FileStamp& stamp, const std::string& name, const QByteArray& bytes)
{
    loadOnce();
    Record record{quint64(bytes.size()), Digest(bytes)};
    unsaved_ += QByteArray::number(stamp.device) + ' ' + QByteArray::number(stamp.inode) + ' ' +
                QByteArray::number(record.size) + ' ' + record.digest + ' ' +
                QByteArray::fromStdString(name) + '\n';
    records_[Key(stamp, name)] = std::move(record);
}

void SeenIndex::save()
{
    if (path_.isEmpty() || unsaved_.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    // Whole lines appended at once, so two windows open at once only repeat
    // records, never mix them.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) &&
        file.write(unsaved_) == unsaved_.size()) {
        unsaved_.clear();
    }
}
