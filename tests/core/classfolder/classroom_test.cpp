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
#include "platform.h"
#include "savedentry.h"

namespace fs = std::filesystem;

namespace {

std::string EntryOf(const std::string& tag) { return SavedEntry(tag); }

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

    // Each pupil's own result log, made on first use.
    std::string LogFor(const std::string& pupil) const {
        const fs::path log = root_ / ("log-" + pupil);
        if (!fs::exists(log)) WriteAll(log, "");
        return log.string();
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
        const std::string log = LogFor("p" + std::to_string(c));
        try {
            for (int n = 0; n < kEach; ++n) {
                folder.Save(log, EntryOf("p" + std::to_string(c) + "-" + std::to_string(n)), 13);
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
    FolderFor("one").Save(LogFor("one"), EntryOf("named"), 23);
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
        const std::string log = LogFor("p" + std::to_string(c));
        int kept = 0;
        for (int n = 0; n < kEach; ++n) {
            try {
                folder.Save(log, EntryOf("p" + std::to_string(c) + "-" + std::to_string(n)), 33);
            } catch (const EInOutError& e) {
                if (std::string(e.what()).find("сохранён на этом компьютере") == std::string::npos) {
                    return 2;
                }
                ++kept;
                std::ofstream(gone) << "x";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        folder.DeliverWaiting(log);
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
    const std::string log = LogFor("one");
    fs::rename(folder_, root_ / "away");
    for (const char* tag : {"first", "second"}) {
        EXPECT_THROW(folder.Save(log, EntryOf(tag), 13), EInOutError);
    }
    EXPECT_EQ(folder.DeliverWaiting(log), 0);  // still gone: nothing lost
    const fs::path stray = root_ / "outbox-one" / "new" / "notes.txt";
    std::ofstream(stray) << "not an entry";

    fs::rename(root_ / "away", folder_);
    EXPECT_EQ(folder.DeliverWaiting(log), 2);
    ExpectDelivered({EntryOf("first"), EntryOf("second")});
    EXPECT_EQ(FilesIn(root_ / "outbox-one" / "new"), std::vector<fs::path>{stray});
}

// A crash between delivering a waiting entry and removing it from the
// outbox delivers it again under the same name: the first copy stays as it
// was, and no second one appears.
TEST_F(ClassFolderTest, DeliveringANameAgainLeavesTheFirstCopyAlone) {
    const std::string name = "1136073600.M000001P42R0123456789abcdef.pc.13.pupil";
    DeliverFile(folder_.string(), name, EntryOf("first"), DeliveryReaders::OwnerOnly);
    struct stat before {};
    ASSERT_EQ(stat((folder_ / "new" / name).c_str(), &before), 0);
    DeliverFile(folder_.string(), name, EntryOf("again"), DeliveryReaders::OwnerOnly);
    struct stat after {};
    ASSERT_EQ(stat((folder_ / "new" / name).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    ExpectDelivered({EntryOf("first")});
    EXPECT_TRUE(FilesIn(folder_ / "tmp").empty());
}

// What a save cut off under the log's lock leaves in the outbox's tmp/,
// settled at start-up against the log: each case with where it ends up.
TEST_F(ClassFolderTest, StartUpSettlesInterruptedSavesByTheLogsBytes) {
    const std::string earlier = EntryOf("earlier");
    const std::string entry = EntryOf("interrupted");
    const std::string log = LogFor("one");
    WriteAll(log, earlier + entry);
    const fs::path tmp = root_ / "outbox-one" / "tmp";
    fs::create_directories(tmp);
    fs::create_directories(root_ / "outbox-one" / "new");
    const auto name = [](int n) {
        return "1136073600.M00000" + std::to_string(n) + "P42R0123456789abcdef.pc.13.pupil";
    };
    const auto at = [](std::size_t offset, std::size_t size) {
        return "," + std::to_string(offset) + "," + std::to_string(size);
    };
    struct Case {
        std::string file;
        std::string bytes;
        bool delivered;
        bool leftInTmp;
    };
    const std::vector<Case> cases = {
        // The append happened: its bytes stand at the offset.
        {name(1) + at(earlier.size(), entry.size()), entry, true, false},
        // Killed before the append: another entry stands there, or nothing.
        {name(2) + at(0, entry.size()), entry, false, false},
        {name(3) + at(earlier.size() + entry.size(), entry.size()), entry, false, false},
        // Killed while the outbox's copy was written: too short.
        {name(4) + at(earlier.size(), entry.size()), entry.substr(0, 9), false, false},
        // Not a name the program makes: left alone.
        {name(5), entry, false, true},
        {"notes.txt", entry, false, true},
    };
    for (const Case& c : cases) WriteAll(tmp / c.file, c.bytes);

    EXPECT_EQ(FolderFor("one").DeliverWaiting(log), 1);
    ExpectDelivered({entry});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(fs::exists(tmp / c.file), c.leftInTmp);
    }
    EXPECT_TRUE(FilesIn(root_ / "outbox-one" / "new").empty());
    EXPECT_EQ(ReadAll(log), earlier + entry);
}

// Without the log there is nothing to check against: the entry waits.
TEST_F(ClassFolderTest, StartUpWithoutTheLogLeavesAnInterruptedSaveWaiting) {
    const fs::path tmp = root_ / "outbox-one" / "tmp";
    fs::create_directories(tmp);
    const fs::path queued =
        tmp / ("1136073600.M000001P42R0123456789abcdef.pc.13.pupil,0," +
               std::to_string(EntryOf("x").size()));
    WriteAll(queued, EntryOf("x"));
    EXPECT_EQ(FolderFor("one").DeliverWaiting((root_ / "missing.txt").string()), 0);
    EXPECT_TRUE(fs::exists(queued));
    ExpectDelivered({});
}

// A pupil plants FIFOs in their own outbox under names the program uses:
// the start-up delivery and the next save pass them by instead of waiting
// for a writer, and genuine entries still go out.
TEST_F(ClassFolderTest, FifosPlantedInTheOutboxAreSkipped) {
    const ClassFolder folder = FolderFor("one");
    const std::string log = LogFor("one");
    const fs::path outbox = root_ / "outbox-one";
    fs::create_directories(outbox / "tmp");
    fs::create_directories(outbox / "new");
    const std::string name = "1136073600.M000001P42R0123456789abcdef.pc.13.pupil";
    ASSERT_EQ(mkfifo((outbox / "new" / name).c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((outbox / "tmp" / (name + ",0,10")).c_str(), 0600), 0);

    EXPECT_EQ(folder.DeliverWaiting(log), 0);
    folder.Save(log, EntryOf("genuine"), 13);
    ExpectDelivered({EntryOf("genuine")});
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
                      FolderFor("a").Save(LogFor("a"), EntryOf("pupil-a"), 13);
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
