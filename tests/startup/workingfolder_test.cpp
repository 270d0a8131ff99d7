// The working folder made ready as the launcher does on Linux and the quiz
// itself on Windows: pictures copied and refreshed, the result log made once
// and never touched again.
#include "startup/workingfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "qtfolder.h"

namespace {

// The ASSERT macros need a function returning void. On failure they leave this function alone, and
// the calling test goes on.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that can't be opened gives a text of its own, so a missing log isn't mistaken for an
// empty one.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class PreparedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write(pictures.filePath("1112.jpg"), "first picture");
        Write(pictures.filePath("2220.jpg"), "second picture");
        Write(pictures.filePath("notes.txt"), "not a picture");
    }

    QtTemporaryFolder pictures{"pictures"};
    QtTemporaryFolder home{"home"};
    // Declared after `home`, which it is built from. Neither `data` nor `quiz` exists yet, so
    // preparing the folder has to make both levels.
    const QString folder = home.filePath("data/quiz");
};

} // namespace

TEST_F(PreparedFolder, TheFirstStartMakesItWithThePicturesAndAnEmptyOwnerOnlyLog)
{
    ASSERT_TRUE(PrepareWorkingFolder(folder, pictures.path()));
    EXPECT_EQ(Read(folder + "/1112.jpg"), "first picture");
    EXPECT_EQ(Read(folder + "/2220.jpg"), "second picture");
    EXPECT_FALSE(QFile::exists(folder + "/notes.txt"));
    EXPECT_EQ(Read(folder + "/rezultat.txt"), "");
    // Masks out the owner's bits and demands that none of the group's or others' read and write
    // bits remain.
    EXPECT_EQ(QFileInfo(folder + "/rezultat.txt").permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(PreparedFolder, ALaterStartRefreshesChangedPicturesAndKeepsTheLog)
{
    ASSERT_TRUE(PrepareWorkingFolder(folder, pictures.path()));
    Write(folder + "/rezultat.txt", "an entry\r\n");
    // One copy is changed in the working folder and the other picture at its source; the second
    // start must bring both back in line.
    Write(folder + "/2220.jpg", "a copy the pupil spoiled");
    Write(pictures.filePath("1112.jpg"), "the updated first picture");
    ASSERT_TRUE(PrepareWorkingFolder(folder, pictures.path()));
    EXPECT_EQ(Read(folder + "/1112.jpg"), "the updated first picture");
    EXPECT_EQ(Read(folder + "/2220.jpg"), "second picture");
    EXPECT_EQ(Read(folder + "/rezultat.txt"), "an entry\r\n");
}

TEST_F(PreparedFolder, AFolderThatCannotBeMadeFails)
{
    // A plain file named `data` stands where the parent folder must go, so `data/quiz` can't be
    // made even by root.
    Write(home.filePath("data"), "a file where the folder should be");
    EXPECT_FALSE(PrepareWorkingFolder(folder, pictures.path()));
}
