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
#include <string>
#include <unordered_map>

#include "platform/readonlyfile.h"
#include "core/classresults/resultrow.h"
#include "reading/seenindex.h"

// A delivered entry is under 200 bytes; anything far bigger is not one and
// is not read at all.
inline constexpr qint64 kMaxEntryFile = 64 * 1024;

// A genuine delivery is written, flushed and renamed into new/ within this
// many seconds, so its status-change time follows its modification time
// closely. A file whose status changed long after its last write was
// written again with its time set back (or moved before the teacher's
// program ever saw it).
inline constexpr std::int64_t kDeliverySlackSeconds = 120;

// Reads a class folder again and again, each time reading only the files
// that are new or changed since the last time. One reading at a time.
class ClassFolderReader {
public:
    // `seenIndexPath`: the teacher's record of entries already seen (see
    // SeenIndex); empty keeps none.
    explicit ClassFolderReader(QString folder, QString seenIndexPath = {});

    // One entry per file, ordered by delivery time; each carries its file
    // name, test code, computer, the user its name claims, the owner of the
    // file, what is marked about it and its attempt number. When `stop`
    // becomes true it ends early with part of the folder.
    RowsReading read(const DateReading& dates, const std::atomic<bool>* stop = nullptr);

    // How many files the last reading opened; the others it knew unchanged.
    int filesOpened() const { return filesOpened_; }

private:
    struct Seen {
        FileStamp stamp;
        std::optional<ResultRow> entry;
        std::vector<DamagedBlock> damaged;
    };
    Seen readFile(const std::string& path, const QString& fileName, const FileStamp& listed,
                  const DateReading& dates);
    QString accountName(std::uint32_t owner);

    QString folder_;
    SeenIndex index_;
    std::unordered_map<std::string, Seen> files_; // by "<sub>/<name>"
    std::unordered_map<std::uint32_t, QString> accounts_;
    int filesOpened_ = 0;
};

// One reading of a class folder, with no record kept.
RowsReading ReadClassFolder(const QString& folder, const DateReading& dates);

// Numbers each pupil's entries per test by save time (attempt, attempts);
// the pupil is the file's owner where known, else the user the name claims.
// An entry marked as saved again after an earlier entry of its pupil and
// test is that same run: it takes the earlier one's number and adds no
// attempt (ResultRow::repeat).
void NumberAttempts(std::vector<ResultRow>& entries);

// The subfolders that hold delivered entries: "new", "cur".
const QStringList& DeliveredSubfolders();

// True when `folder` looks like a class folder (it has new/ or cur/).
bool IsClassFolder(const QString& folder);
