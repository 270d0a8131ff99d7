// The system's file calls keep the promises the saving code builds on, on
// every system (the Windows build runs this under wine): which failure each
// reports, that nothing is replaced where it must not be, and that a file
// is known by its identity under its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A Cyrillic folder name: paths reach the system as UTF-8 or UTF-16.
        dir_ = temp_.path() / u8"\u0440\u0435\u0437\u0443\u043B\u044C\u0442\u0430\u0442\u044B";
        fs::create_directories(dir_);
        WriteAll(dir_ / "log.txt", "earlier\n");
    }

    std::string At(const char* name) const { return Utf8(dir_ / name); }

    FileSystem& files_ = SystemFiles();
    TemporaryFolder temp_{"files"};
    fs::path dir_;
};

// Opening the log, or a file beside it, meets what a pupil's folder may hold.
TEST_F(FilesTest, OpeningReportsWhatIsAtThePath)
{
    fs::create_directories(dir_ / "folder.txt");
    struct Case {
        const char* label;
        const char* name;
        OpenMode mode;
        FileErrorKind expected;
    };
    const Case cases[] = {
        {"the log", "log.txt", OpenMode::AppendExisting, FileErrorKind::None},
        {"a missing log is not made", "missing.txt", OpenMode::AppendExisting,
         FileErrorKind::NotFound},
        {"a log in a missing folder", "none/log.txt", OpenMode::ReadExisting,
         FileErrorKind::NotFound},
        {"a folder of the log's name", "folder.txt", OpenMode::AppendExisting,
         FileErrorKind::NotRegularFile},
        {"a missing file beside the log is made", "beside.txt", OpenMode::AppendCreating,
         FileErrorKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FileError error;
        OwnedFile file(files_, files_.Open(At(c.name), c.mode, error));
        EXPECT_EQ(error.kind, c.expected) << error.reason;
        EXPECT_EQ(file.handle() == kNoFile, c.expected != FileErrorKind::None);
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "beside.txt"));
}

// Written at its end, read back at an offset, cut back and flushed.
TEST_F(FilesTest, AnOpenFileGrowsAtItsEndAndIsCutBack)
{
    FileError error;
    OwnedFile file(files_, files_.Open(At("log.txt"), OpenMode::AppendCreating, error));
    ASSERT_FALSE(error) << error.reason;
    ASSERT_FALSE(files_.Lock(file.handle(), LockKind::Exclusive));
    EXPECT_FALSE(files_.WriteAtEnd(file.handle(), "entry\n"));
    EXPECT_FALSE(files_.Flush(file.handle()));
    std::uint64_t size = 0;
    EXPECT_FALSE(files_.SizeOf(file.handle(), size));
    EXPECT_EQ(size, 14u);
    char read[6] = {};
    EXPECT_EQ(files_.ReadAt(file.handle(), 8, read, sizeof read), 6u);
    EXPECT_EQ(std::string(read, 6), "entry\n");
    EXPECT_EQ(files_.ReadAt(file.handle(), 12, read, sizeof read), 2u);
    EXPECT_FALSE(files_.Truncate(file.handle(), 8));
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(ReadAll(dir_ / "log.txt"), "earlier\n");
}

// The open file and the name it was opened by are the same file; another
// file is not, and one renamed into its place is the one at the path then.
TEST_F(FilesTest, AFileIsKnownByItsIdentity)
{
    WriteAll(dir_ / "other.txt", "other\n");
    FileError error;
    OwnedFile file(files_, files_.Open(At("log.txt"), OpenMode::ReadExisting, error));
    ASSERT_FALSE(error) << error.reason;
    const auto open = files_.IdentityOf(file.handle());
    ASSERT_TRUE(open);
    EXPECT_EQ(files_.IdentityAt(At("log.txt")), open);
    EXPECT_NE(files_.IdentityAt(At("other.txt")), open);
    EXPECT_EQ(files_.IdentityAt(At("missing.txt")), std::nullopt);
    file.Close();
    const auto other = files_.IdentityAt(At("other.txt"));
    EXPECT_FALSE(files_.Rename(At("other.txt"), At("log.txt")));
    EXPECT_EQ(files_.IdentityAt(At("log.txt")), other);
}

// What a delivery relies on: a new file never takes an existing name, and
// putting one in place never replaces what is there.
TEST_F(FilesTest, NothingIsReplacedWhereANameIsTaken)
{
    FileError error;
    OwnedFile taken(files_, files_.CreateNew(At("log.txt"), DeliveryReaders::OwnerOnly, error));
    EXPECT_EQ(error.kind, FileErrorKind::AlreadyExists);
    EXPECT_EQ(taken.handle(), kNoFile);

    error = {};
    OwnedFile made(files_, files_.CreateNew(At("new.txt"), DeliveryReaders::OwnerOnly, error));
    ASSERT_FALSE(error) << error.reason;
    EXPECT_FALSE(files_.SetReaders(made.handle(), DeliveryReaders::OwnerOnly));
    EXPECT_FALSE(files_.WriteAtEnd(made.handle(), "new\n"));
    EXPECT_FALSE(made.Close());
    EXPECT_EQ(files_.LinkWithoutReplacing(At("new.txt"), At("log.txt")).kind,
              FileErrorKind::AlreadyExists);
    EXPECT_EQ(ReadAll(dir_ / "log.txt"), "earlier\n");
    EXPECT_FALSE(files_.LinkWithoutReplacing(At("new.txt"), At("placed.txt")));
    EXPECT_EQ(ReadAll(dir_ / "placed.txt"), "new\n");
    files_.Remove(At("new.txt")); // a second name on POSIX; moved on Windows
    EXPECT_FALSE(fs::exists(dir_ / "new.txt"));
    EXPECT_EQ(files_.Remove(At("new.txt")).kind, FileErrorKind::NotFound);
}

TEST_F(FilesTest, FoldersAreMadeOnceAndListed)
{
    EXPECT_FALSE(files_.MakeFolder(At("outbox")));
    EXPECT_EQ(files_.MakeFolder(At("outbox")).kind, FileErrorKind::AlreadyExists);
    EXPECT_EQ(files_.MakeFolder(At("none/tmp")).kind, FileErrorKind::NotFound);
    EXPECT_FALSE(files_.KeepToOwner(At("outbox")));
    EXPECT_FALSE(files_.FlushFolder(At("outbox")));
    WriteAll(dir_ / "outbox" / "entry", "bytes");
    EXPECT_EQ(files_.NamesIn(At("outbox")), std::vector<std::string>{"entry"});
    EXPECT_EQ(files_.NamesIn(At("none")), std::nullopt);
    EXPECT_EQ(files_.ReadSmallFile(At("outbox/entry"), 5), "bytes");
    EXPECT_EQ(files_.ReadSmallFile(At("outbox/entry"), 4), std::nullopt);
    EXPECT_EQ(files_.ReadSmallFile(At("outbox"), 100), std::nullopt);
}

} // namespace
