#pragma once
// What the teacher's program saw under each delivery name the first time it
// read it: the entry's size and a digest of its bytes, when it was handed in
// (the file's status-change time then) and how far that first sight could
// check it. An entry whose bytes differ from what was seen under its name
// was written again after delivery, however that was done (a rename over
// it, `sed -i`, a rewrite in place) and whatever its times say. Keyed by the
// name and the bytes alone: a move to another folder or disk, or the same
// share under another device number, changes nothing.
//
// The file is written whole to a new file, flushed and renamed over the
// old. Its first line names its generation, each record line carries a
// checksum of its own and the last line the number of records, so a file
// cut short or damaged is told from a sound one. A second small file kept
// elsewhere (the witness) holds the generation last written, so an index
// that was deleted or put back from an older copy is told too. The folder
// is the teacher's alone (0700, its files 0600), as it names every pupil's
// deliveries.
#include <QByteArray>
#include <QString>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/classresults/resultrow.h"

// A sound index of some hundred thousand entries is a few megabytes; a
// bigger file is not one of ours and is not read.
inline constexpr qint64 kMaxSeenIndexBytes = 64 * 1024 * 1024;

// Where the record of entries seen and its witness are kept; both empty:
// nowhere. Read only, it is consulted and never written.
struct SeenIndexFiles {
    QString index;
    QString witness;
    bool readOnly = false;
};

// The teacher's own: seen-entries.txt in the results program's data folder,
// its witness in its settings folder.
SeenIndexFiles TeachersSeenIndex(bool readOnly = false);

// Makes the record's folder and files the teacher's alone (0700, 0600),
// whatever the umask or an older version left; a folder anyone may write
// in is left as it is.
void KeepToTeacher(const SeenIndexFiles& files);

struct SeenEntry {
    quint64 size = 0;
    QByteArray digest; // 128 bits of SHA-256, in hex
    qint64 handedInMs = 0; // the status-change time when first seen; 0 where none
    DeliveryCheck check = DeliveryCheck::Checked; // how far that first sight could check it

    // True when `bytes` are the ones seen.
    bool sameBytes(const QByteArray& bytes) const;
};

class SeenIndex {
public:
    // An empty `path` keeps nothing between runs; an empty `witnessPath`
    // cannot tell a deleted index from a first start.
    explicit SeenIndex(QString path = {}, QString witnessPath = {}, bool readOnly = false);

    // What was seen under `name`; nullptr when nothing.
    const SeenEntry* find(const std::string& name);
    void remember(const std::string& name, const QByteArray& bytes, qint64 handedInMs,
                  DeliveryCheck check);

    // True when an entry it does not hold has really never been seen: the
    // index was read whole (or none was ever kept). Otherwise such an entry
    // cannot be judged.
    bool knowsAllSeen();
    // True when what was remembered under `name` is on disk (or nothing is
    // kept between runs, or it is only read).
    bool kept(const std::string& name) const;

    // Writes what was remembered since the last save. False when it could
    // not; problem() then says why.
    bool save();

    // What went wrong reading or writing it, in Russian, for the window;
    // empty when nothing did.
    QString problem() const;

private:
    void loadOnce();
    void load();
    void refuse(const QString& why);
    bool parse(const QByteArray& bytes);
    bool parseFirstVersion(const QByteArray& bytes);
    void mergeWritten();
    quint64 witnessedGeneration() const;
    QString write(const QByteArray& bytes, const QString& path) const;

    QString path_;
    QString witnessPath_;
    bool readOnly_ = false;
    bool loaded_ = false;
    bool whole_ = true;
    bool changed_ = false; // records to write, or a damaged file to replace
    bool keepAside_ = false; // the file on disk could not be read: moved aside, not replaced
    quint64 generation_ = 0;
    QString readProblem_;
    QString writeProblem_;
    std::unordered_map<std::string, SeenEntry> entries_;
    std::unordered_set<std::string> unsaved_;
};
