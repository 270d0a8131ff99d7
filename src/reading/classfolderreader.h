#pragma once
// A class folder holds one delivered entry per file in <folder>/new/ (and
// <folder>/cur/ when a mail-style tool has moved files there). Files whose
// names are not delivery names (scratch, editors' backups) are skipped, and
// <folder>/tmp/ is never read: writers are still busy there.
//
// Pupils can put anything into new/ under a delivery name, so every file is
// looked at without following a link and opened without waiting; only
// regular files of at most kMaxEntryFile bytes are read. Anything else is
// listed among the damaged entries with the reason.
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <string>
#include <unordered_map>

#include "platform/readonlyfile.h"
#include "saving/deliveryname.h"
#include "core/classresults/resultrow.h"
#include "reading/collectorjournal.h"
#include "reading/seenindex.h"

// A delivered entry is under 200 bytes; anything far bigger is not one and
// is not read at all.
inline constexpr qint64 kMaxEntryFile = 64 * 1024;

// A teacher's test's run record holds every question asked; one of the
// longest tests stays far below this.
inline constexpr qint64 kMaxTestRunRecordFile = 1024 * 1024;

// A genuine delivery is written, flushed and renamed into new/ within this
// many seconds, so its status-change time follows its modification time
// closely. A file whose status changed long after its last write was
// written again with its time set back (or moved before the teacher's
// program ever saw it).
inline constexpr std::int64_t kDeliverySlackSeconds = 120;

// A folder copied or restored as a whole (cp -a, tar x, a move to another
// disk) gives its files new status-change times one after the other, at
// most this many seconds apart, while their write times keep their spread.
inline constexpr std::int64_t kCopyGapSeconds = 10;
// So many files at least, of more than one account (or all of the reading
// account's own, a copy the teacher made): a pupil rewriting a few of their
// own entries at once is not taken for a copy.
inline constexpr int kMinCopiedFiles = 3;

// A file that keeps changing is read again at most this often.
inline constexpr std::chrono::milliseconds kReadAgainAfter{1000};

// Reads a class folder again and again, each time reading only the files
// that are new or changed since the last time. One reading at a time.
class ClassFolderReader {
public:
    // `seenIndex`: the teacher's record of entries already seen and its
    // witness (see SeenIndex); empty keeps none.
    explicit ClassFolderReader(QString folder, SeenIndexFiles seenIndex = {});

    // One entry per file, ordered by the save time in its name; each
    // carries its file name, test code, computer, the user its name claims,
    // the account that delivered it, when it was handed in, what is marked
    // about it (for a teacher's test its id and the title its run record
    // gives), how far it could be checked and its attempt number. With
    // the collector's journal in cur/ that journal tells who handed in what
    // and when; without it, the record of entries seen and the files' times
    // do. When `stop` becomes true it ends early with part of the folder.
    RowsReading read(const DateReading& dates, const std::atomic<bool>* stop = nullptr);

    // How many files the last reading opened; the others it knew unchanged.
    int filesOpened() const { return filesOpened_; }
    // True when the last reading left a changed file for later (it was read
    // less than kReadAgainAfter before): read again then.
    bool changesLeft() const { return changesLeft_; }
    // Why the record of entries seen could not be read or written, in
    // Russian; empty when it could.
    QString indexProblem() const;

private:
    struct Seen {
        FileStamp stamp;
        std::optional<ResultRow> entry;
        std::vector<DamagedBlock> damaged;
        quint64 size = 0; // of the entry's bytes
        QByteArray sha256; // of them, in hex
        std::chrono::steady_clock::time_point readAt;
    };
    // A file never seen whose times alone would mark it, decided with the
    // others of its reading.
    struct Suspect {
        std::string key; // in files_
        std::string name;
        FileStamp stamp;
        QByteArray bytes;
    };
    Seen readFile(const std::string& path, const std::string& key, const QString& fileName,
                  const FileStamp& listed, const DateReading& dates);
    Seen readLoneRecord(const std::string& path, const std::string& key, const QString& fileName,
                        const DeliveryName& name, const FileStamp& listed);
    void judgeBySeen(ResultRow& entry, const FileStamp& stamp, const QByteArray& bytes,
                     const std::string& key);
    void judgeSuspects(std::unordered_map<std::string, Seen>& files);
    ResultRow judgeByJournal(const Seen& seen, const QString& sub, qint64 nowMs) const;
    QString accountName(std::uint32_t owner);
    // What a teacher's test's record names, and the stamp it was read at.
    struct RecordNames {
        FileStamp stamp;
        QString title;
        QString testSha256;
    };
    // By the record's path.
    using Titles = std::unordered_map<std::string, RecordNames>;
    // Gives `entry` its record's path, test title and test file hash.
    void nameTeacherTest(ResultRow& entry, const QString& sub, const Titles& before);

    QString folder_;
    SeenIndex index_;
    CollectorJournal journal_;
    bool collected_ = false; // the folder has the collector's journal
    std::unordered_map<std::string, Seen> files_; // by "<sub>/<name>"
    std::unordered_map<std::uint32_t, QString> accounts_;
    // What teachers' tests' run records name, by the record's path: a
    // record arrives after its entry, so it is looked for at each reading.
    Titles titles_;
    std::vector<Suspect> suspects_;
    int filesOpened_ = 0;
    bool changesLeft_ = false;
};

// One reading of a class folder, with no record kept.
RowsReading ReadClassFolder(const QString& folder, const DateReading& dates);

// Numbers each pupil's entries per test by the time of handing in, not the
// pupil's clock (attempt, attempts); the pupil is the account that delivered
// the file where known, else the user the name claims.
// An entry marked as saved again after an earlier entry of its pupil and
// test is that same run: it takes the earlier one's number and adds no
// attempt (ResultRow::repeat).
void NumberAttempts(std::vector<ResultRow>& entries);

// The subfolders that hold delivered entries: "new", "cur".
const QStringList& DeliveredSubfolders();

// True when `folder` looks like a class folder (it has new/ or cur/).
bool IsClassFolder(const QString& folder);
