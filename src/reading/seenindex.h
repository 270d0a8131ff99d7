#pragma once
// What the teacher's program saw of each delivered entry the first time it
// read it: the file (device, inode and name), its size and a digest of its
// bytes. An entry whose bytes differ from what was seen was written again
// after it was delivered, whatever its times say; one moved by the teacher
// keeps its device, inode and name and so is still recognised.
//
// Kept as lines "<device> <inode> <size> <digest> <name>" in a file of the
// teacher's own data folder; new records are appended after each reading.
#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/readonlyfile.h"

class SeenIndex {
public:
    // An empty path keeps nothing between runs.
    explicit SeenIndex(QString path = {});

    // True when the entry was seen with the same bytes, false when with
    // other bytes, nullopt when never seen.
    std::optional<bool> sameAsSeen(const FileStamp& stamp, const std::string& name,
                                   const QByteArray& bytes);
    void remember(const FileStamp& stamp, const std::string& name, const QByteArray& bytes);
    // Appends what was remembered since the last save; a failure only costs
    // the memory of this run's entries.
    void save();

private:
    struct Record {
        quint64 size = 0;
        QByteArray digest;
    };
    void loadOnce();

    QString path_;
    bool loaded_ = false;
    std::unordered_map<std::string, Record> records_; // by "<device> <inode> <name>"
    QByteArray unsaved_;
};
