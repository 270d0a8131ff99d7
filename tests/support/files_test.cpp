// The tests' own temporary folders: private, never shared, always removed.
#include <gtest/gtest.h>

#include "files.h"

namespace fs = std::filesystem;

TEST(TemporaryFolder, TwoAtOnceAreDifferentPrivateFoldersUnderTmpdir)
{
    // Both get the same purpose, so only the random suffix can keep their names apart.
    const TemporaryFolder first("same");
    const TemporaryFolder second("same");
    EXPECT_NE(first.path(), second.path());
    for (const TemporaryFolder* folder : {&first, &second}) {
        EXPECT_EQ(folder->path().parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(fs::is_directory(folder->path()));
        EXPECT_TRUE(fs::is_empty(folder->path()));
        EXPECT_EQ(fs::status(folder->path()).permissions(), fs::perms::owner_all);
    }
}

TEST(TemporaryFolder, GoesWithEverythingInIt)
{
    // Declared outside the block so that the path can still be checked after the folder object has
    // gone.
    fs::path kept;
    {
        const TemporaryFolder folder("removed");
        kept = folder.path();
        fs::create_directories(kept / "sub");
        WriteAll(kept / "sub" / "file", "bytes");
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(WorkingFolder, IsTheWorkingDirectoryWhileItLives)
{
    const fs::path before = fs::current_path();
    fs::path inside;
    {
        const WorkingFolder folder("working");
        inside = fs::current_path();
        EXPECT_NE(inside, before);
        // The system reports the working directory with symbolic links resolved, so the temporary
        // folder's path must be resolved too before comparing.
        EXPECT_EQ(inside.parent_path(), fs::canonical(fs::temp_directory_path()));
    }
    // The old directory is restored in the destructor's body, before the folder member is
    // destroyed and removes the files.
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(inside));
}
