/*
 * Writes drafts of the test being edited on a single background thread and lists those left by
 * editors no longer running. Lock sets the key that names a draft's files, so it comes before
 * Write, which copies the test into a job. Start hands the job to the pool; Finished reports the
 * result, then starts the waiting job or carries out a postponed Discard. The background thread
 * works on the job's copy and its paths, not on the object's members.
 */
#include "editor/autosave.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent>

#include <algorithm>

#include "base/errors.h"
#include "core/privatefile.h"
#include "saving/delivery.h"
#include "testfile/testcontainer.h"
#include "testfile/testfileerror.h"
#include "testfile/testfiles.h"

namespace {

constexpr qint64 kMaxSourceNameBytes = 64 * 1024;

// Returns the reason for a failure, empty on success. The container is built before a file is
// touched, so a test that cannot be packed leaves the previous draft as it was.
QString WriteDraft(const Test& test, const QString& source, const QString& testPath,
                   const QString& sourcePath)
{
    try {
        const QByteArray zip = WriteDraftContainer(test, testPath);
        // The source goes first: Orphans finds drafts by their .ztest, so a new draft cut short
        // between the two files is not listed without its source.
        QString failure = SavePrivateFile(sourcePath, source.toUtf8());
        if (failure.isEmpty())
            failure = SavePrivateFile(testPath, zip);
        if (!failure.isEmpty())
            return QStringLiteral("Файл «%1»: %2").arg(testPath, failure);
        SyncFolder(QFileInfo(testPath).absolutePath().toStdString());
    } catch (const Exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

QString DefaultAutosaveFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("autosave"));
}

// The path is made absolute first, so a relative and a full path to one file give the same key:
// "file-" and 32 hex digits, 37 characters in all.
QString KeyForFile(const QString& path)
{
    const QByteArray absolute = QFileInfo(path).absoluteFilePath().toUtf8();
    return QStringLiteral("file-") +
           QString::fromLatin1(
               QCryptographicHash::hash(absolute, QCryptographicHash::Sha256).toHex().left(32));
}

QString KeyForNewTest(const QString& testId) { return QStringLiteral("new-") + testId; }

Autosave::Autosave(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder))
{
    // Only the teacher may read what they wrote: the key of a test too.
    QDir().mkpath(folder_);
    QFile::setPermissions(folder_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // One write at a time, in the order asked.
    pool_.setMaxThreadCount(1);
    connect(&watcher_, &QFutureWatcherBase::finished, this, &Autosave::Finished);
}

Autosave::~Autosave() { WaitForIdle(-1); }

QString Autosave::PathOf(const QString& key, const char* extension) const
{
    return QDir(folder_).filePath(key + QLatin1String(extension));
}

std::optional<LockHolder> Autosave::Lock(const QString& key)
{
    if (key == key_ && lock_)
        return std::nullopt;
    auto lock = std::make_unique<QLockFile>(PathOf(key, ".lock"));
    // Held as long as the editor runs: never stale by its age, only when
    // its process is gone.
    lock->setStaleLockTime(0);
    // The old lock is still held here, so a failure leaves the editor its former key and lock. On
    // success the assignment below destroys the old QLockFile, which releases it.
    if (!lock->tryLock(0)) {
        LockHolder holder;
        QString program;
        lock->getLockInfo(&holder.pid, &holder.host, &program);
        return holder;
    }
    lock_ = std::move(lock);
    key_ = key;
    return std::nullopt;
}

void Autosave::Write(const Test& test, const QString& source)
{
    // The job carries its own key, so a later Lock does not send this draft to another test's
    // files.
    Job job{test, source, key_};
    discardAfter_ = false;
    if (watcher_.isRunning()) {
        // There is one waiting place: if B and then C are asked for while A is being written, C
        // replaces B.
        waiting_ = std::move(job);
        return;
    }
    Start(std::move(job));
}

void Autosave::Start(Job job)
{
    const QString testPath = PathOf(job.key, ".ztest");
    const QString sourcePath = PathOf(job.key, ".source");
    handled_ = false;
    watcher_.setFuture(QtConcurrent::run(&pool_, [job = std::move(job), testPath, sourcePath] {
        return WriteDraft(job.test, job.source, testPath, sourcePath);
    }));
}

// handled_ lets each result through once, whether WaitForIdle or the watcher's signal comes first.
// Write clears discardAfter_ and Discard clears waiting_, so the later request decides what
// follows.
void Autosave::Finished()
{
    // Called from WaitForIdle too, before the watcher's own signal comes.
    if (handled_ || watcher_.isRunning())
        return;
    handled_ = true;
    failure_ = watcher_.result();
    emit written(failure_);
    if (waiting_) {
        Job next = std::move(*waiting_);
        waiting_.reset();
        Start(std::move(next));
    } else if (discardAfter_) {
        discardAfter_ = false;
        Remove(key_);
    }
}

void Autosave::Discard()
{
    waiting_.reset();
    // Files removed now would be put back by the running write, so the removal is left to
    // Finished.
    if (watcher_.isRunning()) {
        discardAfter_ = true;
        return;
    }
    Remove(key_);
}

// A negative ms waits for ever. Finished may start the waiting job, so the loop goes round until
// none is left.
bool Autosave::WaitForIdle(int ms)
{
    QDeadlineTimer deadline(ms < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(ms));
    while (watcher_.isRunning() || waiting_) {
        if (deadline.hasExpired())
            return false;
        watcher_.waitForFinished();
        // What Finished() would do from the event loop.
        Finished();
    }
    return true;
}

std::vector<Draft> Autosave::Orphans() const
{
    std::vector<Draft> drafts;
    const QFileInfoList files = QDir(folder_).entryInfoList(
        {QStringLiteral("*.ztest")}, QDir::Files | QDir::NoSymLinks, QDir::Time);
    for (const QFileInfo& file : files) {
        // Cuts off the last extension alone, so a key with a dot in it comes back whole.
        const QString key = file.completeBaseName();
        if (key == key_)
            continue;
        // Taking the lock is the test for a running editor; it is given back at once, so the draft
        // can be claimed later.
        QLockFile lock(PathOf(key, ".lock"));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue; // open in a running editor
        lock.unlock();
        QString source;
        try {
            source =
                QString::fromUtf8(ReadBoundedFile(PathOf(key, ".source"), kMaxSourceNameBytes));
        } catch (const Exception&) {
            // No name: offered back as a new test.
        }
        drafts.push_back({key, source, file.lastModified()});
    }
    return drafts;
}

// Orphans lists drafts without opening their tests, so a damaged one shows itself here.
Test Autosave::ReadDraft(const QString& key) const
{
    const QString path = PathOf(key, ".ztest");
    return ReadDraftContainer(ReadBoundedFile(path, kMaxTestFileBytes), path);
}

// The lock file is left alone, as this editor may hold it. With the .ztest gone first, a removal
// cut short leaves nothing for Orphans to list.
void Autosave::Remove(const QString& key) const
{
    QFile::remove(PathOf(key, ".ztest"));
    QFile::remove(PathOf(key, ".source"));
}
