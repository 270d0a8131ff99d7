#include "reading/sourcewatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "platform/readonlyfile.h"
#include "reading/classfolderreader.h"

#include <functional>

namespace {

// Writes come in bursts (a quiz appends, a delivery renames); one reading
// after the burst is enough.
constexpr int kSettleMs = 150;
constexpr int kPollMs = 2000;

} // namespace

bool IsNetworkFileSystem(const QByteArray& type)
{
    static const QList<QByteArray> network = {"nfs",       "nfs4",  "cifs",      "smb3",
                                              "smbfs",     "9p",    "afs",       "ceph",
                                              "glusterfs", "davfs", "fuse.sshfs"};
    return network.contains(type.toLower());
}

SourceWatcher::SourceWatcher(QObject* parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    poll_.setInterval(kPollMs);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &SourceWatcher::onNotified);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &SourceWatcher::onNotified);
    connect(&settle_, &QTimer::timeout, this, &SourceWatcher::onSettled);
    connect(&poll_, &QTimer::timeout, this, &SourceWatcher::onPoll);
}

QStringList SourceWatcher::pathsToWatch() const
{
    if (!classFolder_) {
        // The folder too: an editor that saves by replacing the file, or a
        // log that is deleted and made again, drops the file's own watch.
        return {path_, QFileInfo(path_).absolutePath()};
    }
    QStringList paths;
    for (const QString& sub : DeliveredSubfolders()) {
        const QString dir = QDir(path_).filePath(sub);
        if (QFileInfo(dir).isDir())
            paths << dir;
    }
    // The collector appends to its journal, which changes no listing.
    const QString journal =
        QDir(path_).filePath(QStringLiteral("cur/") + QLatin1String(kJournalFile));
    if (QFileInfo(journal).isFile())
        paths << journal;
    return paths;
}

void SourceWatcher::watch(const QString& path, bool classFolder)
{
    // Asked again after each reading: what is watched already stays, so a
    // big folder is not listed again on the window thread each time.
    if (path == path_ && classFolder == classFolder_ && !path.isEmpty())
        return;
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    poll_.stop();
    path_ = path;
    classFolder_ = classFolder;
    if (path.isEmpty())
        return;
    const QStringList paths = pathsToWatch();
    const QStringList failed = paths.isEmpty() ? QStringList{path} : watcher_.addPaths(paths);
    if (!failed.isEmpty() || IsNetworkFileSystem(QStorageInfo(path).fileSystemType())) {
        // Listed only where it is polled: a big folder costs its listing.
        lastSignature_ = signature();
        poll_.start();
    }
}

void SourceWatcher::onNotified()
{
    // Counted from the first notice of a burst, not restarted by each: a
    // folder that changes without pause (a pupil's script) must not hold
    // the reading off for good, nor keep this thread busy with each notice.
    if (!settle_.isActive())
        settle_.start();
}

void SourceWatcher::onSettled()
{
    // A replaced file is no longer watched; watch the new one.
    for (const QString& path : pathsToWatch()) {
        if (!watcher_.files().contains(path) && !watcher_.directories().contains(path))
            watcher_.addPath(path);
    }
    emit changed();
}

void SourceWatcher::onPoll()
{
    const QString now = signature();
    if (now == lastSignature_)
        return;
    lastSignature_ = now;
    emit changed();
}

QString SourceWatcher::signature() const
{
    if (!classFolder_) {
        const QFileInfo info(path_);
        return QStringLiteral("%1 %2 %3")
            .arg(info.exists())
            .arg(info.size())
            .arg(info.lastModified().toMSecsSinceEpoch());
    }
    // The names only, without looking at each file and in an order-free
    // digest, so a folder of 100,000 entries costs a few milliseconds.
    QString listing;
    for (const QString& sub : DeliveredSubfolders()) {
        const auto names = FolderNames(QDir(path_).filePath(sub).toStdString());
        std::size_t digest = 0;
        for (const std::string& name : names.value_or(std::vector<std::string>{})) {
            digest ^= std::hash<std::string>{}(name);
        }
        listing += QStringLiteral("%1 %2 %3|")
                       .arg(names.has_value())
                       .arg(names ? names->size() : 0)
                       .arg(digest);
    }
    const QFileInfo journal(
        QDir(path_).filePath(QStringLiteral("cur/") + QLatin1String(kJournalFile)));
    return listing + QString::number(journal.size());
}
