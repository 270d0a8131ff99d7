// The teacher's keyed tests found by a run's test id and recorded hash: the
// file's own or its pupils' copy's, nothing else; files that are no keys
// refused each with its reason, a folder looked at no further than its cap.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "qtfolder.h"
#include "teachertest.h"
#include "testfile/testfiles.h"
#include "testresults/publishedkeys.h"
#include "testresults/testkeys.h"

namespace {

QString Sha(const ::Test& test) { return Sha256Hex(WriteTestContainer(test, QStringLiteral("t"))); }

QString CopySha(const ::Test& test)
{
    return Sha256Hex(PupilsCopyArchive(test, QStringLiteral("t")));
}

std::vector<QString> RefusedPaths(const TestKeys& keys)
{
    std::vector<QString> paths;
    for (const KeyRefusal& refused : keys.refusals())
        paths.push_back(QFileInfo(refused.path).fileName());
    return paths;
}

QString ReasonFor(const TestKeys& keys, const QString& name)
{
    for (const KeyRefusal& refused : keys.refusals()) {
        if (QFileInfo(refused.path).fileName() == name)
            return refused.reason;
    }
    return {};
}

} // namespace

TEST(TestKeys, AKeyIsFoundByItsOwnHashOrItsCopysAndByNothingElse)
{
    QtTemporaryFolder folder("keys");
    const ::Test keyed = FractionsTest();
    WriteTestFile(keyed, folder.filePath(QStringLiteral("drobi.ztest")));
    // The pupils' copy beside it, as the teacher published it: no key.
    WriteTestFile(PupilsCopy(keyed), folder.filePath(QStringLiteral("drobi-copy.ztest")));
    TestKeys keys;
    keys.lookIn(folder.path());
    const QString own = Sha(keyed), copy = CopySha(keyed);
    ASSERT_NE(own, copy);
    const KeyedTest* byOwn = keys.find(keyed.id, own, RunOf::KeyedTest);
    ASSERT_NE(byOwn, nullptr);
    EXPECT_EQ(byOwn->shownName, QStringLiteral("drobi.ztest"));
    EXPECT_EQ(keys.find(keyed.id, copy, RunOf::PupilsCopy), byOwn);
    struct Miss {
        const char* what;
        QString id;
        QString sha;
        RunOf run;
    };
    for (const Miss& miss : {
             Miss{"a copy's run by the key's own hash", keyed.id, own, RunOf::PupilsCopy},
             Miss{"a keyed run by the copy's hash", keyed.id, copy, RunOf::KeyedTest},
             Miss{"another test's id", QStringLiteral("geometria"), copy, RunOf::PupilsCopy},
             Miss{"the test changed since", keyed.id, CopySha(ChangedFractionsTest()),
                  RunOf::PupilsCopy},
             Miss{"no hash", keyed.id, QString(), RunOf::PupilsCopy},
         })
        EXPECT_EQ(keys.find(miss.id, miss.sha, miss.run), nullptr) << miss.what;
    // Copies are what a tests folder holds for the pupils: not listed as refused.
    EXPECT_TRUE(keys.refusals().empty());
}

TEST(TestKeys, APupilsCopyOpenedIsRefusedAsAKey)
{
    QtTemporaryFolder folder("keys");
    const QString path = folder.filePath(QStringLiteral("drobi-copy.ztest"));
    WriteTestFile(PupilsCopy(FractionsTest()), path);
    const KeyRead read = ReadKeyFile(path);
    EXPECT_FALSE(read.key);
    EXPECT_TRUE(read.pupilsCopy);
    EXPECT_EQ(read.refusal, QStringLiteral("Файл «%1» — копия для учеников без ключа: откройте "
                                           "файл теста с ответами")
                                .arg(path));
}

// A link (even to a good key), a FIFO, a huge file and junk are never
// keys; each is named with its reason, and nothing waits or fills memory.
TEST(TestKeys, LinksFifosHugeAndBrokenFilesAreRefusedEachWithItsReason)
{
    QtTemporaryFolder elsewhere("key-target");
    QtTemporaryFolder folder("keys");
    const ::Test keyed = FractionsTest();
    const QString target = elsewhere.filePath(QStringLiteral("drobi.ztest"));
    WriteTestFile(keyed, target);
    ASSERT_TRUE(QFile::link(target, folder.filePath(QStringLiteral("link.ztest"))));
    ASSERT_EQ(mkfifo(folder.filePath(QStringLiteral("fifo.ztest")).toLocal8Bit().constData(), 0600),
              0);
    {
        QFile huge(folder.filePath(QStringLiteral("huge.ztest")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(kMaxTestFileBytes + 1)); // sparse: costs no disk
    }
    {
        QFile junk(folder.filePath(QStringLiteral("junk.ztest")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("PK not really");
    }
    TestKeys keys;
    keys.lookIn(folder.path());
    EXPECT_EQ(keys.find(keyed.id, Sha(keyed), RunOf::KeyedTest), nullptr);
    EXPECT_EQ(RefusedPaths(keys),
              (std::vector<QString>{"fifo.ztest", "huge.ztest", "junk.ztest", "link.ztest"}));
    EXPECT_TRUE(ReasonFor(keys, "link.ztest").contains(QStringLiteral("символическая ссылка")));
    EXPECT_TRUE(ReasonFor(keys, "fifo.ztest").contains(QStringLiteral("не обычный файл")));
    EXPECT_TRUE(ReasonFor(keys, "huge.ztest").contains(QStringLiteral("больше 128 МиБ")));
    EXPECT_TRUE(ReasonFor(keys, "junk.ztest").contains(QStringLiteral("не архив ZIP")));
}

// Past kMaxKeyFiles files in the order of their names none is read, and
// the folder says so.
TEST(TestKeys, AFolderIsLookedAtNoFurtherThanItsCap)
{
    QtTemporaryFolder folder("keys");
    for (int i = 0; i < kMaxKeyFiles; ++i) {
        QFile empty(folder.filePath(QStringLiteral("a%1.ztest").arg(i, 4, 10, QLatin1Char('0'))));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    const ::Test keyed = FractionsTest();
    WriteTestFile(keyed, folder.filePath(QStringLiteral("z-last.ztest")));
    TestKeys keys;
    keys.lookIn(folder.path());
    EXPECT_EQ(keys.find(keyed.id, Sha(keyed), RunOf::KeyedTest), nullptr);
    EXPECT_EQ(ReasonFor(keys, QFileInfo(folder.path()).fileName()),
              QStringLiteral("в папке %1 файлов тестов, просмотрены первые %2")
                  .arg(kMaxKeyFiles + 1)
                  .arg(kMaxKeyFiles));
    // One file fewer, and the last is read.
    QFile::remove(folder.filePath(QStringLiteral("a0000.ztest")));
    keys.lookIn(folder.path());
    EXPECT_NE(keys.find(keyed.id, Sha(keyed), RunOf::KeyedTest), nullptr);
}

// The key the editor kept for a copy is read by the copy's hash alone, and
// a file the teacher opened comes before it.
TEST(TestKeys, TheEditorsKeptKeyIsFoundByItsCopysHash)
{
    QtTemporaryFolder home("data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("zachet"));
    QCoreApplication::setApplicationName(QStringLiteral("zachet-results"));
    EXPECT_EQ(PublishedKeysFolder(),
              home.filePath(QStringLiteral("zachet/zachet-editor/published")));
    const ::Test keyed = FractionsTest();
    const QString copy = CopySha(keyed);
    KeepPublishedKey(WriteTestContainer(keyed, QStringLiteral("t")), copy);
    const QString kept = QDir(PublishedKeysFolder()).filePath(copy + QStringLiteral(".ztest"));
    EXPECT_EQ(QFileInfo(kept).permissions() & 0x0777,
              QFileDevice::ReadUser | QFileDevice::WriteUser);

    TestKeys keys;
    keys.lookInPublished(PublishedKeysFolder(), {copy, QStringLiteral("../../escape")});
    const KeyedTest* found = keys.find(keyed.id, copy, RunOf::PupilsCopy);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->shownName, QStringLiteral("Дроби, 7 класс (из редактора)"));
    KeyedTest opened = *found;
    opened.shownName = QStringLiteral("opened.ztest");
    keys.setOpened({opened});
    EXPECT_EQ(keys.find(keyed.id, copy, RunOf::PupilsCopy)->shownName,
              QStringLiteral("opened.ztest"));
    // A key not asked for by a copy's hash is not looked at.
    TestKeys none;
    none.lookInPublished(PublishedKeysFolder(), {});
    EXPECT_EQ(none.find(keyed.id, copy, RunOf::PupilsCopy), nullptr);
}
