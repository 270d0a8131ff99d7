#pragma once
// The test file *.ztest: a ZIP archive of test.json and the pictures it
// names, as pictures/<name>. Read from bytes in memory, bounded as a
// picture is, so that no archive can make a reader use more than a few
// hundred megabytes or write anything anywhere.
#include <QByteArray>
#include <QString>

#include <cstdint>

#include "testfile/test.h"

inline constexpr std::int64_t kMaxTestFileBytes = 128LL * 1024 * 1024;
inline constexpr std::int64_t kMaxTestMembers = 20'000;
inline constexpr std::int64_t kMaxInflatedBytes = 256LL * 1024 * 1024;
// The most a member may grow from its compressed size.
inline constexpr std::int64_t kMaxInflateRatio = 200;

inline constexpr const char* kTestMember = "test.json";
inline constexpr const char* kPictureFolder = "pictures/";

// The test in `zip`; `fileName` names it in messages. Throws ETestFileError
// ("Файл теста «…»: …") for a file that is not a ZIP archive, is over a cap,
// holds a member other than test.json, the pictures folder and the pictures
// it lists (a name with "..", an absolute one, a link, a name twice), a
// picture the decoders would refuse, or an invalid test.json.
Test ReadTestContainer(const QByteArray& zip, const QString& fileName);

// The archive of `test`; throws ETestFileError when the test is not valid.
QByteArray WriteTestContainer(const Test& test, const QString& fileName);

// The same for a test still being written, which need not be valid yet
// (DraftFromJson): the editor's own copy between saves. The members, the
// caps and the pictures are checked all the same.
Test ReadDraftContainer(const QByteArray& zip, const QString& fileName);
QByteArray WriteDraftContainer(const Test& test, const QString& fileName);
