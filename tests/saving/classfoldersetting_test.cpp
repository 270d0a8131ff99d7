// The classroom settings file as an administrator writes it: the last
// class_folder line counts, comments and other keys do not.
#include "saving/classfoldersetting.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

TEST(ClassFolderSetting, TheLastClassFolderLineCounts)
{
    // Blanks around key and value and the CR of a Windows line end are dropped, while the blank
    // inside "класс 7а" stays; "/a=b" shows that the first '=' ends the key.
    const struct {
        const char* text;
        const char* folder;
    } cases[] = {
        {"", ""},
        {"# class_folder = /srv/zachet/class\n", ""},
        {"class_folder = /srv/zachet/7a\n", "/srv/zachet/7a"},
        {"  class_folder\t=  /srv/класс 7а  \r\n", "/srv/класс 7а"},
        {"class_folder=/a\nclass_folder = /b", "/b"},
        {"class_folder = /a\n  # class_folder = /b\n", "/a"},
        {"class_folder_old = /a\nfolder = /b\n", ""},
        {"class_folder =\n", ""},
        {"class_folder = /a=b\n", "/a=b"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(ClassFolderFromSettings(entry.text), entry.folder) << entry.text;
    }
}

TEST(ClassFolderSetting, AMissingFileNamesNoFolder)
{
    EXPECT_EQ(ReadClassFolderSetting("/nonexistent-folder-of-the-test/classroom.conf"), "");
    // A path that exists but is a folder gives the same empty answer as a missing file.
    EXPECT_EQ(ReadClassFolderSetting(std::filesystem::temp_directory_path().string()), "");
}

TEST(ClassFolderSetting, TheFileIsRead)
{
    std::string path = (std::filesystem::temp_directory_path() / "classroom-XXXXXX").string();
    // mkstemp writes the chosen name over the X's in place, so path has to be a writable string
    // and is only valid for use after this call.
    const int fd = ::mkstemp(path.data());
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(path) << "# Settings\nclass_folder = /srv/zachet/7a\n";
    EXPECT_EQ(ReadClassFolderSetting(path), "/srv/zachet/7a");
    std::filesystem::remove(path);
}
