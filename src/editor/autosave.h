#pragma once
// The editor's own copy of the test being edited, written after every
// change into the teacher's data folder (a folder only they can read), so
// that a crash, a kill or a power cut loses nothing: the next start finds
// the copy and offers it back. Beside each copy a lock with the editor's
// process and computer says that the test is open; a lock whose process
// has died on this computer is stale and taken over.
//
// Files, all in one folder (0700; the files 0600):
//   <key>.ztest   the test as it stands (a draft: it need not be valid yet)
//   <key>.source  the test file it belongs to (UTF-8), empty for a new one
//   <key>.lock    QLockFile's: process id, program and computer
#include <QDateTime>
#include <QFutureWatcher>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <vector>

#include "testfile/test.h"

// The data folder's autosave/ for this program (QStandardPaths' AppDataLocation).
QString DefaultAutosaveFolder();

// The key of a test file (by its absolute path) or of a new test (by its id).
QString KeyForFile(const QString& path);
QString KeyForNewTest(const QString& testId);

struct LockHolder {
    qint64 pid = 0;
    QString host;
};

struct Draft {
    QString key;
    QString source; // the test file; empty for a test never saved
    QDateTime written;
};

class Autosave : public QObject {
    Q_OBJECT

public:
    explicit Autosave(QString folder, QObject* parent = nullptr);
    ~Autosave() override;

    const QString& folder() const { return folder_; }

    // Takes the lock of `key` (giving up any held before). Returns who holds
    // it when another live editor does; nothing when taken.
    std::optional<LockHolder> Lock(const QString& key);
    const QString& key() const { return key_; }

    // Writes the copy of `test` belonging to `source` off the window's
    // thread; a copy asked for while one is being written follows it, and
    // only the newest of those waiting is written.
    void Write(const Test& test, const QString& source);
    // Drops the copy of the current key (the test was saved or given up).
    void Discard();
    // Waits until nothing is being written; false after `ms` milliseconds.
    bool WaitForIdle(int ms);

    // The copies no running editor holds, newest first.
    std::vector<Draft> Orphans() const;
    // The copy's test; throws ETestFileError (Russian) when it is unreadable.
    Test ReadDraft(const QString& key) const;
    // Removes a copy nobody wants back.
    void Remove(const QString& key) const;

    // The reason the last write failed (Russian); empty after one that went through.
    const QString& failure() const { return failure_; }

signals:
    // After each write: `failure` empty when it went through.
    void written(const QString& failure);

private:
    struct Job {
        Test test;
        QString source;
        QString key;
    };
    void Start(Job job);
    void Finished();
    QString PathOf(const QString& key, const char* extension) const;

    QString folder_;
    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QThreadPool pool_;
    QFutureWatcher<QString> watcher_;
    std::optional<Job> waiting_;
    bool discardAfter_ = false;
    bool handled_ = true;
    QString failure_;
};
