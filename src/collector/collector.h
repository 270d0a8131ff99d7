#pragma once
// The collector: on the server, as the teacher's account, it takes every
// delivery in a class folder's new/ over into cur/, which only the teacher
// (and the teacher's group) can enter, and journals it, so nothing a pupil
// does after handing in changes, hides or reorders what the teacher reads.
//
// In batches of files, each step done for the whole batch before the next,
// in an order that survives a kill at any step: each file opened without
// following a link and without waiting, checked (a regular file under the
// readers' cap), read and hashed; written to cur/.<name>.part, flushed
// (the batch's copies together) and renamed to cur/<name>; cur/ flushed;
// the journal lines appended and flushed; only then is new/<name> removed.
// Started again, the collector cuts a line the kill left half-written off
// the journal, removes leftover .part files and, for each name of cur/
// without a journal line whose file is still in new/, drops the copy and
// looks at that file again (keeping the time it was first seen, the copy's
// modification time), so nothing is lost, nothing is taken twice, and the
// journal and cur/ agree.
//
// A name is taken once; a later file under it is refused ("имя уже
// принято") and removed, except one with the very bytes taken (the same
// delivery made again from a pupil's outbox after a crash), which is just
// removed. A run record "<entry>.run" that names its entry's hash waits for
// its entry and is refused when its owner is not the entry's; one that
// names no entry's hash (a run of a pupils' copy, which has no entry)
// stands for itself. Anything else in new/ (a link, a FIFO, a folder, a file
// over the cap, a name that is no delivery's) is refused and removed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "collector/journal.h"
#include "platform/files.h"
#include "platform/readonlyfile.h"

// Thrown when the collector cannot work at all (the folder, cur/ or the
// journal); the message is Russian and names what is wrong.
class CollectorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Collector {
public:
    using Clock = std::function<WallTime()>;
    using Say = std::function<void(const std::string&)>;

    // Opens the class folder `folder` (with new/; cur/ is made 0750 when
    // missing) and its journal, which it holds locked while it lives, and
    // settles what a collector killed before it left behind. `say` gets
    // every Russian message meant for the log.
    Collector(std::string folder, Say say, Clock clock = std::chrono::system_clock::now);
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // Notes `names` as seen in new/ now (the first time counts).
    void Notice(const std::vector<std::string>& names);
    // Notes every name in new/.
    void NoticeAll();
    // Takes over, refuses or leaves waiting every name noted; returns how
    // many files were taken over.
    int Work();

private:
    struct Taken {
        std::string sha256;
        std::optional<std::uint32_t> uid; // nullopt: a kept file not in the journal
    };
    struct Decision;
    struct Batch;

    void OpenJournal();
    void ReadJournalBack();
    void SettleCur();
    Decision Examine(const std::string& name, WallTime seenAt, const Batch& batch);
    Decision ExamineRecord(Decision read, const FileStamp& stamp, const Batch& batch);
    std::optional<const Taken*> TakenAs(const std::string& name, const Batch& batch) const;
    bool Refused(const std::string& name, const Batch& batch) const;
    const std::string& UserName(std::uint32_t uid);
    void Keep(std::vector<Decision>& takes);
    int Commit(Batch& batch);
    void Remember(const JournalLine& line);

    std::string folder_;
    std::string new_;
    std::string cur_;
    Say say_;
    Clock clock_;
    FileHandle journal_ = kNoFile;
    std::map<std::string, Taken> taken_;
    std::set<std::string> refused_;
    std::map<std::string, WallTime> noticed_;
    // Files left in new/ as they were last looked at, read again only when
    // they change: records waiting for their entries, and refused files
    // that could not be removed (a pupil's folder with files in it).
    std::map<std::string, FileStamp> waitingRecords_;
    std::map<std::string, FileStamp> stuck_;
    std::map<std::uint32_t, std::string> users_;
};
