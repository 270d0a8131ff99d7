#pragma once
// The journal a collector on the server keeps in <class folder>/cur/: one
// JSON object a line, appended as it takes each delivery over from new/
// ("taken": when it arrived by the server's clock, the delivering account,
// the name, size and SHA-256 of the bytes) or refuses one ("refused", with
// the reason). Where it is present, the server's time is the time of
// handing in and the account it names is the pupil.
//
// The journal is the collector's, but the folder is shared: it is read from
// the start up to kMaxJournalBytes, in pieces (a huge one never sits in
// memory whole), a line at most kMaxJournalLine long; a damaged line is
// skipped and counted, an unterminated last one left for the next reading
// (the collector may be writing it). Each reading reads only what was
// appended since the last, unless the file was replaced or cut.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/classresults/resultrow.h"
#include "platform/readonlyfile.h"

inline constexpr const char* kJournalFile = "journal.jsonl";
inline constexpr qint64 kMaxJournalBytes = 64 * 1024 * 1024;
inline constexpr qint64 kMaxJournalLine = 4096;

struct TakenEntry {
    qint64 atMs = 0; // the server's time of arrival, milliseconds since 1970, UTC
    QString user; // the delivering account
    quint64 size = 0;
    QByteArray sha256; // 64 lowercase hex digits
};

class CollectorJournal {
public:
    // Reads `path` on from where the last reading ended. When `stop`
    // becomes true it ends early; the rest is read next time.
    void read(const std::string& path, const std::atomic<bool>* stop = nullptr);

    // The "taken" line of a delivery name; nullptr when there is none.
    const TakenEntry* taken(const std::string& name) const;
    // The refused deliveries, the damaged lines counted and a journal that
    // could not be read, as damaged entries of the folder.
    std::vector<DamagedBlock> problems() const;

private:
    void reset(const FileStamp& stamp);
    void readLine(const QByteArray& line, int number);

    FileStamp stamp_;
    std::uint64_t offset_ = 0; // the end of the last whole line read
    int lines_ = 0; // whole lines read so far
    bool tooBig_ = false; // read only up to kMaxJournalBytes
    std::unordered_map<std::string, TakenEntry> taken_;
    std::vector<DamagedBlock> refused_;
    int damaged_ = 0;
    int firstDamaged_ = 0;
    QString unreadable_; // why the file could not be read; empty when it could
};
