#pragma once
// The teacher's keyed tests the results program knows, and which of them
// scores a run: the one whose id is the run's test and whose own bytes
// (a run of the keyed test) or pupils' copy (a run of the copy) have the
// hash the run recorded. Every file is read through ReadBoundedFile:
// without following a link, never waiting on a FIFO, only a regular file
// within the test file's caps; a folder is looked at up to kMaxKeyFiles
// files, and each again only when it changed.
#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/readonlyfile.h"
#include "testfile/test.h"

inline constexpr int kMaxKeyFiles = 500;
inline constexpr const char* kTestFileSuffix = ".ztest";

struct KeyedTest {
    Test test; // its pictures' bytes left out: scoring needs none
    QString path;
    QString shownName; // as a row's mark names it: the file's name
    QString ownSha256; // of the file's bytes
    QString copySha256; // of the archive of its pupils' copy
};

// One file read as a key: the key, or why it is none (Russian, naming the
// file). A pupils' copy is none: it holds no answers.
struct KeyRead {
    std::optional<KeyedTest> key;
    QString refusal;
    bool pupilsCopy = false;
};
KeyRead ReadKeyFile(const QString& path);

struct KeyRefusal {
    QString path;
    QString reason;
};

// Which of a key's hashes a run's recorded hash is to be.
enum class RunOf { KeyedTest, PupilsCopy };

// Not for sharing between threads: one reading at a time uses it.
class TestKeys {
public:
    // Looks again at the test files in `folder`: at most kMaxKeyFiles, in
    // the order of their names.
    void lookIn(const QString& folder);
    // Looks again at the editor's kept keys in `folder`, only at those
    // named for `copySha256s`: one per copy ever published may be there.
    void lookInPublished(const QString& folder, const std::set<QString>& copySha256s);
    // The files the teacher opened, which come before any other.
    void setOpened(std::vector<KeyedTest> opened);

    // The key that scores a run of `testId` that recorded `sha256`, or
    // nullptr. A kept key of the editor comes before the class's tests
    // folder (its test may have been changed since without changing the
    // copy), a file the teacher opened before both.
    const KeyedTest* find(const QString& testId, const QString& sha256, RunOf run) const;

    // Why the files looked at were not keys, pupils' copies left out (a
    // tests folder holds them for the pupils); a folder over the cap says
    // so too.
    std::vector<KeyRefusal> refusals() const;

private:
    struct Known {
        FileStamp stamp;
        KeyRead read;
    };
    using Files = std::map<QString, Known>; // by path
    // The files at `paths`, each read again only when its stamp changed.
    static Files Refreshed(Files before, const std::vector<QString>& paths);
    void reindex();

    std::map<QString, Files> folders_; // by folder, the tests folders
    Files published_;
    std::map<QString, QString> overCap_; // a folder's refusal, by folder
    std::vector<KeyedTest> opened_;
    QHash<QString, std::vector<const KeyedTest*>> byOwn_, byCopy_; // best first
};
