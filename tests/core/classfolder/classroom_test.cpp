// Delivering saved entries into a class folder from many processes, through
// a folder that goes away and comes back, and with the permissions that
// keep pupils out of each other's entries.
#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "childprocess.h"
#include "classfolder/deliveryname.h"
#include "classroom.h"
#include "errors.h"

namespace fs = std::filesystem;

namespace {

// Entries differ in the name line, like the log's own entries.
std::string EntryOf(const std::string& tag)
{
    return "15.01.2006\r\n\xE8\xEC\xFF - " + tag + " 22\r\n\r\n";
}

std::vector<fs::path> FilesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(dir, error)) files.push_back(file.path());
    return files;
}

std::vector<pid_t> StartChildren(int count, const std::function<int(int)>& body)
{
    std::vector<pid_t> children;
    for (int c = 0; c < count; ++c) {
        const pid_t pid = fork();
        if (pid == 0) {
            _exit(body(c));
        }
        children.push_back(pid);
    }
    return children;
}

void ExpectAllExitedWith(const std::vector<pid_t>& children, int code)
{
    for (const pid_t pid : children) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == code) << "status " << status;
    }
}

class ClassFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = temp_.path();
        folder_ = root_ / "class";
        fs::create_directories(folder_ / "tmp");
        fs::create_directories(folder_ / "new");
    }

    ClassFolder FolderFor(const std::string& pupil) const {
        return ClassFolder(folder_.string(), (root_ / ("outbox-" + pupil)).string());
    }

    // Every file in new/ carries a readable name and one of `expected`; each
    // of them arrived exactly once.
    void ExpectDelivered(const std::vector<std::string>& expected) const {
        std::map<std::string, int> left;
        for (const std::string& entry : expected) ++left[entry];
        for (const fs::path& file : FilesIn(folder_ / "new")) {
            EXPECT_TRUE(ParseDeliveryName(file.filename().string())) << file;
            const std::string bytes = ReadAll(file);
            ASSERT_GT(left[bytes], 0) << "unexpected or repeated: " << bytes;
            --left[bytes];
        }
        for (const auto& [entry, count] : left) EXPECT_EQ(count, 0) << "missing: " << entry;
    }

    TemporaryFolder temp_{"classfolder"};
    fs::path root_;
    fs::path folder_;
};

TEST_F(ClassFolderTest, SixteenProcessesDeliverEveryEntryOnceAndWhole) {
    constexpr int kProcesses = 16;
    constexpr int kEach = 100;
    const auto children = StartChildren(kProcesses, [this](int c) {
        const ClassFolder folder = FolderFor("p" + std::to_string(c));
        try {
            for (int n = 0; n < kEach; ++n) {
                folder.Deliver(EntryOf("p" + std::to_string(c) + "-" + std::to_string(n)), 13);
            }
        } catch (const Exception&) {
            return 1;
        }
        return 0;
    });
    ExpectAllExitedWith(children, 0);

    std::vector<std::string> expected;
    for (int c = 0; c < kProcesses; ++c) {
        for (int n = 0; n < kEach; ++n) {
            expected.push_back(EntryOf("p" + std::to_string(c) + "-" + std::to_string(n)));
        }
    }
    ExpectDelivered(expected);
    EXPECT_TRUE(FilesIn(folder_ / "tmp").empty());
}

TEST_F(ClassFolderTest, NamesCarryTheTestCodeComputerAndUser) {
    FolderFor("one").Deliver(EntryOf("named"), 23);
    const std::vector<fs::path> files = FilesIn(folder_ / "new");
    ASSERT_EQ(files.size(), 1u);
    const auto name = ParseDeliveryName(files[0].filename().string());
    ASSERT_TRUE(name);
    EXPECT_EQ(name->testCode, 23);
    EXPECT_EQ(name->process, getpid());
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(name->computer, host);
    EXPECT_FALSE(name->user.empty());
}

// While four processes deliver, the folder disappears (a share that went
// away) and comes back. Saves in between are kept in each process's outbox
// with the Russian report; the next saves and a final start-up delivery
// bring everything across, nothing twice.
TEST_F(ClassFolderTest, EntriesWaitInTheOutboxWhileTheFolderIsGoneAndArriveLater) {
    constexpr int kProcesses = 4;
    constexpr int kEach = 150;
    const fs::path away = root_ / "class-away";
    const fs::path gone = root_ / "gone-seen";
    const auto children = StartChildren(kProcesses, [&](int c) {
        const ClassFolder folder = FolderFor("p" + std::to_string(c));
        int kept = 0;
        for (int n = 0; n < kEach; ++n) {
            try {
                folder.Deliver(EntryOf("p" + std::to_string(c) + "-" + std::to_string(n)), 33);
            } catch (const EInOutError& e) {
                if (std::string(e.what()).find("сохранён на этом компьютере") == std::string::npos) {
                    return 2;
                }
                ++kept;
                std::ofstream(gone) << "x";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        folder.DeliverWaiting();
        return kept > 0 ? 0 : 3;
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs::rename(folder_, away);
    // Back only after some save has seen it gone, so the outbox is used.
    for (int i = 0; i < 2000 && !fs::exists(gone); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs::rename(away, folder_);
    ExpectAllExitedWith(children, 0);  // 3: no save ever saw it gone

    std::vector<std::string> expected;
    for (int c = 0; c < kProcesses; ++c) {
        for (int n = 0; n < kEach; ++n) {
            expected.push_back(EntryOf("p" + std::to_string(c) + "-" + std::to_string(n)));
        }
        EXPECT_TRUE(FilesIn(root_ / ("outbox-p" + std::to_string(c)) / "new").empty());
    }
    ExpectDelivered(expected);
}

TEST_F(ClassFolderTest, StartUpDeliversWhatWaitedAndLeavesStrayFilesAlone) {
    const ClassFolder folder = FolderFor("one");
    fs::rename(folder_, root_ / "away");
    for (const char* tag : {"first", "second"}) {
        EXPECT_THROW(folder.Deliver(EntryOf(tag), 13), EInOutError);
    }
    EXPECT_EQ(folder.DeliverWaiting(), 0);  // still gone: nothing lost
    const fs::path stray = root_ / "outbox-one" / "new" / "notes.txt";
    std::ofstream(stray) << "not an entry";

    fs::rename(root_ / "away", folder_);
    EXPECT_EQ(folder.DeliverWaiting(), 2);
    ExpectDelivered({EntryOf("first"), EntryOf("second")});
    EXPECT_EQ(FilesIn(root_ / "outbox-one" / "new"), std::vector<fs::path>{stray});
}

// Exit codes of the pupil and teacher children below.
enum : int { kOk = 0, kSetupFailed = 10, kDenied = 11, kAllowed = 12 };

// The layout an administrator sets up: tmp/ and new/ owned by the teacher,
// in a group only the teacher is in, writable and searchable but not
// listable by pupils, sticky and set-group-ID.
TEST_F(ClassFolderTest, PupilCannotListReadChangeOrRemoveAnothersEntry) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as pupils and teacher";
    constexpr uid_t kTeacher = 61000, kPupilA = 61001, kPupilB = 61002;
    constexpr gid_t kTeachers = 61000, kPupils = 61001;
    fs::permissions(root_, fs::perms::all);
    for (const char* sub : {"tmp", "new"}) {
        const fs::path dir = folder_ / sub;
        ASSERT_EQ(chown(dir.c_str(), kTeacher, kTeachers), 0);
        ASSERT_EQ(chmod(dir.c_str(), 03773), 0);
    }

    ASSERT_EQ(RunInChild([this] {
                  if (!BecomeUser(kPupilA, kPupils)) return int{kSetupFailed};
                  try {
                      FolderFor("a").Deliver(EntryOf("pupil-a"), 13);
                  } catch (const Exception&) {
                      return int{kDenied};
                  }
                  return int{kOk};
              }),
              kOk);
    const std::vector<fs::path> files = FilesIn(folder_ / "new");
    ASSERT_EQ(files.size(), 1u);
    const fs::path entry = files[0];
    struct stat info {};
    ASSERT_EQ(stat(entry.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(S_IRGRP));
    EXPECT_EQ(info.st_gid, kTeachers);

    // Pupil B tries everything; each attempt must be refused.
    const int pupilB = RunInChild([&] {
        if (!BecomeUser(kPupilB, kPupils)) return int{kSetupFailed};
        const fs::path mine = folder_ / "tmp" / "mine";
        std::ofstream(mine) << "forged";
        const bool listed = opendir((folder_ / "new").c_str()) != nullptr;
        const bool read = std::ifstream(entry).is_open();
        const bool written = std::ofstream(entry, std::ios::app).is_open();
        const bool removed = unlink(entry.c_str()) == 0;
        const bool replaced = rename(mine.c_str(), entry.c_str()) == 0;
        const bool chmodded = chmod(entry.c_str(), 0666) == 0;
        return (listed || read || written || removed || replaced || chmodded) ? int{kAllowed}
                                                                              : int{kOk};
    });
    EXPECT_EQ(pupilB, kOk) << "pupil B could touch pupil A's entry (12) or setup failed (10)";
    EXPECT_EQ(ReadAll(entry), EntryOf("pupil-a"));

    // The teacher reads it through the group.
    const int teacher = RunInChild([&] {
        if (!BecomeUser(kTeacher, kTeachers)) return int{kSetupFailed};
        const bool listed = opendir((folder_ / "new").c_str()) != nullptr;
        return listed && ReadAll(entry) == EntryOf("pupil-a") ? int{kOk} : int{kDenied};
    });
    EXPECT_EQ(teacher, kOk);
}

}  // namespace
