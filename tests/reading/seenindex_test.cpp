// The record of entries seen on disk: what it keeps, how a damaged or stale
// one is told, and that it is the teacher's alone.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "qtfolder.h"
#include "reading/seenindex.h"

namespace {

class SeenIndexFile : public ::testing::Test {
protected:
    QString Index() const { return root_.path() + QStringLiteral("/data/seen.txt"); }
    QString Witness() const { return root_.path() + QStringLiteral("/config/generation.txt"); }
    SeenIndex Open() const { return SeenIndex(Index(), Witness()); }

    QByteArray Read() const
    {
        QFile file(Index());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Write(const QByteArray& bytes) const
    {
        QFile file(Index());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static unsigned Mode(const QString& path)
    {
        struct stat info {};
        return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    // Three names, one with a space and Russian letters as computers have.
    const std::vector<std::string> names_ = {"1.M1P1R0.pc.13.ivan", "2.M1P1R0.Кабинет 1.23.olga",
                                             "3.M1P1R0.pc.33.petr"};

    void SaveThree()
    {
        SeenIndex index = Open();
        for (const std::string& name : names_)
            index.remember(name, QByteArray::fromStdString("bytes of " + name), 1000,
                           DeliveryCheck::Checked);
        ASSERT_TRUE(index.save());
    }

private:
    QtTemporaryFolder root_{"seenindex"};
};

TEST_F(SeenIndexFile, KeepsWhatWasSeenUnderEachNameAndIsTheTeachersAlone)
{
    SaveThree();
    // An older version, or the umask, left them open to all.
    ASSERT_TRUE(QFile::setPermissions(Index(), QFileDevice::Permissions(0x6444)));
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(Index()).path(), QFileDevice::Permissions(0x7555)));
    ASSERT_EQ(Mode(Index()), 0644u);
    SeenIndex index = Open();
    for (const std::string& name : names_) {
        const SeenEntry* seen = index.find(name);
        ASSERT_NE(seen, nullptr) << name;
        EXPECT_TRUE(seen->sameBytes(QByteArray::fromStdString("bytes of " + name)));
        EXPECT_FALSE(seen->sameBytes(QByteArray::fromStdString("bytes of " + name + "!")));
        EXPECT_EQ(seen->handedInMs, 1000);
    }
    EXPECT_EQ(index.find("4.M1P1R0.pc.13.ivan"), nullptr);
    EXPECT_TRUE(index.knowsAllSeen());
    EXPECT_TRUE(index.problem().isEmpty());
    EXPECT_EQ(Mode(Index()), 0600u);
    EXPECT_EQ(Mode(QFileInfo(Index()).path()), 0700u);
}

// A line changed on disk loses only its own record; the file is told as
// damaged and kept aside, and a sound one takes its place.
TEST_F(SeenIndexFile, ADamagedLineCostsOnlyItsOwnRecord)
{
    SaveThree();
    QByteArray bytes = Read();
    const qsizetype at = bytes.indexOf("olga");
    ASSERT_GT(at, 0);
    bytes[at] = 'O';
    Write(bytes);
    SeenIndex index = Open();
    EXPECT_NE(index.find(names_[0]), nullptr);
    EXPECT_EQ(index.find(names_[1]), nullptr);
    EXPECT_NE(index.find(names_[2]), nullptr);
    EXPECT_FALSE(index.knowsAllSeen());
    EXPECT_TRUE(index.problem().contains(QStringLiteral("повреждён или обрезан")))
        << index.problem().toStdString();
    ASSERT_TRUE(index.save());
    EXPECT_EQ(QFile(Index() + QStringLiteral(".повреждён")).size(), bytes.size());
    SeenIndex next = Open();
    EXPECT_TRUE(next.knowsAllSeen());
    EXPECT_TRUE(next.problem().isEmpty()) << next.problem().toStdString();
}

// Put back from an older copy: the witness holds a later generation.
TEST_F(SeenIndexFile, AnOlderCopyPutBackIsTold)
{
    SaveThree();
    const QByteArray older = Read();
    {
        SeenIndex index = Open();
        index.remember("4.M1P1R0.pc.13.ivan", "more", 2000, DeliveryCheck::Checked);
        ASSERT_TRUE(index.save());
    }
    Write(older);
    SeenIndex index = Open();
    EXPECT_FALSE(index.knowsAllSeen());
    EXPECT_TRUE(index.problem().contains(QStringLiteral("заменён более старой копией")))
        << index.problem().toStdString();
    EXPECT_NE(index.find(names_[0]), nullptr); // what it holds still counts
}

// Two windows of one teacher, each saving what it saw: neither loses the
// other's records, and neither is taken for an older copy.
TEST_F(SeenIndexFile, TwoWindowsKeepEachOthersRecords)
{
    SaveThree();
    SeenIndex first = Open();
    SeenIndex second = Open();
    ASSERT_NE(first.find(names_[0]), nullptr);
    ASSERT_NE(second.find(names_[0]), nullptr);
    first.remember("4.M1P1R0.pc.13.ivan", "four", 4000, DeliveryCheck::Checked);
    ASSERT_TRUE(first.save());
    second.remember("5.M1P1R0.pc.13.olga", "five", 5000, DeliveryCheck::Checked);
    ASSERT_TRUE(second.save());
    SeenIndex later = Open();
    EXPECT_NE(later.find("4.M1P1R0.pc.13.ivan"), nullptr);
    EXPECT_NE(later.find("5.M1P1R0.pc.13.olga"), nullptr);
    EXPECT_NE(later.find(names_[2]), nullptr);
    EXPECT_TRUE(later.problem().isEmpty()) << later.problem().toStdString();
}

// What the first version kept (device, inode, size, digest, name) is taken
// over: the same bytes under the same name are still known.
TEST_F(SeenIndexFile, TheFirstVersionsRecordIsTakenOver)
{
    const QByteArray digest =
        QCryptographicHash::hash("entry bytes", QCryptographicHash::Sha256).left(16).toHex();
    QDir().mkpath(QFileInfo(Index()).path());
    Write("2049 131 11 " + digest + " 1.M1P1R0.pc.13.ivan\n2049 132 11 " + digest +
          " 2.M1P1R0.pc.13.olga\n");
    SeenIndex index = Open();
    ASSERT_NE(index.find("1.M1P1R0.pc.13.ivan"), nullptr);
    EXPECT_TRUE(index.find("1.M1P1R0.pc.13.ivan")->sameBytes("entry bytes"));
    EXPECT_TRUE(index.knowsAllSeen());
    EXPECT_TRUE(index.problem().isEmpty());
    ASSERT_TRUE(index.save());
    EXPECT_TRUE(Read().startsWith("zachet-seen-entries/2 1\n"));
    EXPECT_NE(Open().find("2.M1P1R0.pc.13.olga"), nullptr);
}

} // namespace
