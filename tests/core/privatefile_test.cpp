// Files of names and scores are their owner's alone when new, whatever the
// umask; one saved over keeps what the teacher allowed.
#include "core/privatefile.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/systemerrors.h"
#include "qtfolder.h"

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask drops the file type bits, which would otherwise keep the result from equalling 0600
    // or 0644.
    return status.st_mode & 07777;
}

} // namespace

TEST(SavePrivateFile, ANewFileIsTheOwnersAloneAndOneSavedOverKeepsItsMode)
{
    const QtTemporaryFolder folder;
    // Under 022 an ordinary new file would come out as 0644, readable by others, so the 0600
    // expected below has to come from the save itself.
    const mode_t umaskWas = umask(022);
    const QString fresh = folder.filePath(QStringLiteral("новый.csv"));
    const QString shared = folder.filePath(QStringLiteral("общий.csv"));
    QFile old(shared);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Set outright, so that the starting mode does not depend on the umask or on how Qt creates
    // files.
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 0644), 0);

    EXPECT_EQ(SavePrivateFile(fresh, "a;b\r\n"), QString());
    EXPECT_EQ(SavePrivateFile(shared, "new"), QString());
    // The umask belongs to the whole process, so it is put back for whatever runs next.
    umask(umaskWas);
    EXPECT_EQ(ModeOf(fresh), mode_t(0600));
    EXPECT_EQ(ModeOf(shared), mode_t(0644));
    QFile written(shared);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("new"));
}

TEST(SavePrivateFile, AFailureIsToldInRussian)
{
    const QtTemporaryFolder folder;
    EXPECT_EQ(SavePrivateFile(folder.filePath(QStringLiteral("нет/файл.csv")), "x").toStdString(),
              "нет такого файла или папки");
}

// A disk full to the last block: the save says so, and an export already
// there under that name stays as it was.
TEST(SavePrivateFile, AFullDiskIsToldAndKeepsTheOldFile)
{
    const QtTemporaryFolder folder;
    const std::string disk =
        QFile::encodeName(folder.filePath(QStringLiteral("disk"))).toStdString();
    ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
    // Mounting needs root; without it, or when mount fails, the test is skipped.
    if (geteuid() != 0 ||
        std::system(("mount -t tmpfs -o size=16k tmpfs '" + disk + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    const QString csv = QString::fromStdString(disk + "/результаты.csv");
    EXPECT_EQ(SavePrivateFile(csv, "old"), QString());
    // dd is given no count and stops when the disk is full, so its failing exit is expected.
    std::system(("dd if=/dev/zero of='" + disk + "/filler' bs=1k 2>/dev/null").c_str());
    // 8192 bytes are half of the 16 KiB disk, more than the filler leaves.
    const QString error = SavePrivateFile(csv, QByteArray(8192, 'x'));
    QByteArray bytes;
    // Read before the unmount, because what a tmpfs holds vanishes with it.
    if (QFile kept(csv); kept.open(QIODevice::ReadOnly))
        bytes = kept.readAll();
    std::system(("umount '" + disk + "'").c_str());
    EXPECT_EQ(error.toStdString(), SystemErrorText(ENOSPC));
    EXPECT_EQ(bytes, QByteArray("old"));
}
