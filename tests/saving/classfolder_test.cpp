// Delivering saved entries into a class folder from many processes, through
// a folder that goes away and comes back, and with the permissions that
// keep pupils out of each other's entries.
#include <dirent.h>
#include <grp.h>
#include <sys/resource.h>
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
#include "saving/deliveryname.h"
#include "saving/classfolder.h"
#include "base/errors.h"
#include "platform/startup.h"
#include "saving/delivery.h"
#include "savedentry.h"

namespace fs = std::filesystem;

namespace {

std::string EntryOf(const std::string& tag) { return SavedEntry(tag); }

std::vector<fs::path> FilesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(dir, error))
        files.push_back(file.path());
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

// A composer that writes down the names it was given.
RunRecordComposer RecordNaming(std::vector<std::string>& names)
{
    return [&names](const std::string& deliveryName) {
        names.push_back(deliveryName);
        return "record of " + deliveryName + "\n";
    };
}

class ClassFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = temp_.path();
        folder_ = root_ / "class";
        fs::create_directories(folder_ / "tmp");
        fs::create_directories(folder_ / "new");
    }

    ClassFolder FolderFor(const std::string& pupil) const
    {
        return ClassFolder(folder_.string(), (root_ / ("outbox-" + pupil)).string());
    }

    // Each pupil's own result log, made on first use.
    std::string LogFor(const std::string& pupil) const
    {
        const fs::path log = root_ / ("log-" + pupil);
        if (!fs::exists(log))
            WriteAll(log, "");
        return log.string();
    }

    // Every file in new/ carries a readable name and one of `expected`; each
    // of them arrived exactly once.
    void ExpectDelivered(const std::vector<std::string>& expected) const
    {
        std::map<std::string, int> left;
        for (const std::string& entry : expected)
            ++left[entry];
        for (const fs::path& file : FilesIn(folder_ / "new")) {
            EXPECT_TRUE(ParseDeliveryName(file.filename().string())) << file;
            const std::string bytes = ReadAll(file);
            ASSERT_GT(left[bytes], 0) << "unexpected or repeated: " << bytes;
            --left[bytes];
        }
        for (const auto& [entry, count] : left)
            EXPECT_EQ(count, 0) << "missing: " << entry;
    }

    TemporaryFolder temp_{"classfolder"};
    fs::path root_;
    fs::path folder_;
};

// The cases where many processes deliver at once: the suite's name gives
// them the stress label (see zachet_discover_tests).
class ClassFolderStress : public ClassFolderTest {};

TEST_F(ClassFolderStress, SixteenProcessesDeliverEveryEntryOnceAndWhole)
{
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

TEST_F(ClassFolderTest, NamesCarryTheTestCodeComputerAndUser)
{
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
TEST_F(ClassFolderStress, EntriesWaitInTheOutboxWhileTheFolderIsGoneAndArriveLater)
{
    constexpr int kProcesses = 4;
    constexpr int kEach = 150;
    const fs::path away = root_ / "class-away";
    const fs::path gone = root_ / "gone-seen";
    fs::create_directory(gone);
    const auto children = StartChildren(kProcesses, [&](int c) {
        const ClassFolder folder = FolderFor("p" + std::to_string(c));
        const std::string log = LogFor("p" + std::to_string(c));
        int kept = 0;
        for (int n = 0; n < kEach; ++n) {
            try {
                folder.Save(log, EntryOf("p" + std::to_string(c) + "-" + std::to_string(n)), 33);
            } catch (const EInOutError& e) {
                if (std::string(e.what()).find("сохранён на этом компьютере") ==
                    std::string::npos) {
                    return 2;
                }
                ++kept;
                std::ofstream(gone / std::to_string(c)) << "x";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        folder.DeliverWaiting(log);
        return kept > 0 ? 0 : 3;
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs::rename(folder_, away);
    // Back only after a save of every program has seen it gone, so each one's
    // outbox is used, however slowly a loaded machine runs them.
    const auto allSawItGone = [&] {
        for (int c = 0; c < kProcesses; ++c) {
            if (!fs::exists(gone / std::to_string(c)))
                return false;
        }
        return true;
    };
    for (int i = 0; i < 4000 && !allSawItGone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs::rename(away, folder_);
    ExpectAllExitedWith(children, 0); // 3: no save ever saw it gone

    std::vector<std::string> expected;
    for (int c = 0; c < kProcesses; ++c) {
        for (int n = 0; n < kEach; ++n) {
            expected.push_back(EntryOf("p" + std::to_string(c) + "-" + std::to_string(n)));
        }
        EXPECT_TRUE(FilesIn(root_ / ("outbox-p" + std::to_string(c)) / "new").empty());
    }
    ExpectDelivered(expected);
}

TEST_F(ClassFolderTest, StartUpDeliversWhatWaitedAndLeavesStrayFilesAlone)
{
    const ClassFolder folder = FolderFor("one");
    const std::string log = LogFor("one");
    fs::rename(folder_, root_ / "away");
    for (const char* tag : {"first", "second"}) {
        EXPECT_THROW(folder.Save(log, EntryOf(tag), 13), EInOutError);
    }
    EXPECT_EQ(folder.DeliverWaiting(log), 0); // still gone: nothing lost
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
TEST_F(ClassFolderTest, DeliveringANameAgainLeavesTheFirstCopyAlone)
{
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
TEST_F(ClassFolderTest, StartUpSettlesInterruptedSavesByTheLogsBytes)
{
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
    for (const Case& c : cases)
        WriteAll(tmp / c.file, c.bytes);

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
TEST_F(ClassFolderTest, StartUpWithoutTheLogLeavesAnInterruptedSaveWaiting)
{
    const fs::path tmp = root_ / "outbox-one" / "tmp";
    fs::create_directories(tmp);
    const fs::path queued = tmp / ("1136073600.M000001P42R0123456789abcdef.pc.13.pupil,0," +
                                   std::to_string(EntryOf("x").size()));
    WriteAll(queued, EntryOf("x"));
    EXPECT_EQ(FolderFor("one").DeliverWaiting((root_ / "missing.txt").string()), 0);
    EXPECT_TRUE(fs::exists(queued));
    ExpectDelivered({});
}

// A pupil plants FIFOs in their own outbox under names the program uses:
// the start-up delivery and the next save pass them by instead of waiting
// for a writer, and genuine entries still go out.
TEST_F(ClassFolderTest, FifosPlantedInTheOutboxAreSkipped)
{
    const ClassFolder folder = FolderFor("one");
    const std::string log = LogFor("one");
    const fs::path outbox = root_ / "outbox-one";
    fs::create_directories(outbox / "tmp");
    fs::create_directories(outbox / "new");
    const std::string name = "1136073600.M000001P42R0123456789abcdef.pc.13.pupil";
    ASSERT_EQ(mkfifo((outbox / "new" / name).c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((outbox / "tmp" / (name + ",0,10")).c_str(), 0600), 0);
    const std::string record = "1136073600.M000002P42R0123456789abcdef.pc.13.pupil.run";
    ASSERT_EQ(mkfifo((outbox / "new" / record).c_str(), 0600), 0);

    EXPECT_EQ(folder.DeliverWaiting(log), 0);
    folder.Save(log, EntryOf("genuine"), 13);
    ExpectDelivered({EntryOf("genuine")});
    std::vector<std::string> names;
    folder.Save(log, EntryOf("recorded"), 13, RecordNaming(names));
    EXPECT_TRUE(fs::exists(folder_ / "new" / (names.at(0) + ".run")));
    EXPECT_TRUE(fs::exists(outbox / "new" / record)); // passed by, not waited on
}

// Exit codes of the pupil and teacher children below.
enum : int { kOk = 0, kSetupFailed = 10, kDenied = 11, kAllowed = 12 };

// The layout an administrator sets up: tmp/ and new/ owned by the teacher,
// in a group only the teacher is in, writable and searchable but not
// listable by pupils, sticky and set-group-ID.
TEST_F(ClassFolderTest, PupilCannotListReadChangeOrRemoveAnothersEntry)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as pupils and teacher";
    constexpr uid_t kTeacher = 61000, kPupilA = 61001, kPupilB = 61002;
    constexpr gid_t kTeachers = 61000, kPupils = 61001;
    fs::permissions(root_, fs::perms::all);
    for (const char* sub : {"tmp", "new"}) {
        const fs::path dir = folder_ / sub;
        ASSERT_EQ(chown(dir.c_str(), kTeacher, kTeachers), 0);
        ASSERT_EQ(chmod(dir.c_str(), 03773), 0);
    }

    ASSERT_EQ(RunInChild([this] {
                  if (!BecomeUser(kPupilA, kPupils))
                      return int{kSetupFailed};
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
        if (!BecomeUser(kPupilB, kPupils))
            return int{kSetupFailed};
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
        if (!BecomeUser(kTeacher, kTeachers))
            return int{kSetupFailed};
        const bool listed = opendir((folder_ / "new").c_str()) != nullptr;
        return listed && ReadAll(entry) == EntryOf("pupil-a") ? int{kOk} : int{kDenied};
    });
    EXPECT_EQ(teacher, kOk);
}

// Run records: composed once the entry is in the log, kept beside the log
// and delivered beside the entry.

TEST_F(ClassFolderTest, TheRunRecordGoesBesideItsEntryHereAndInTheClassFolder)
{
    std::vector<std::string> names;
    const std::string log = LogFor("one");
    FolderFor("one").Save(log, EntryOf("recorded"), 13, RecordNaming(names));
    ASSERT_EQ(names.size(), 1u);
    const std::string name = names[0];
    EXPECT_TRUE(ParseDeliveryName(name));
    EXPECT_EQ(ReadAll(folder_ / "new" / name), EntryOf("recorded"));
    EXPECT_EQ(ReadAll(folder_ / "new" / (name + ".run")), "record of " + name + "\n");
    EXPECT_EQ(FilesIn(folder_ / "new").size(), 2u);
    EXPECT_EQ(ReadAll(log), EntryOf("recorded"));
    EXPECT_EQ(ReadAll(root_ / kRunRecordFile), "record of " + name + "\n");
    EXPECT_TRUE(FilesIn(root_ / "outbox-one" / "new").empty());
    EXPECT_TRUE(FilesIn(root_ / "outbox-one" / "tmp").empty());
    EXPECT_TRUE(FilesIn(folder_ / "tmp").empty());
}

// Out of reach, the record waits in the outbox with its entry and goes out
// with it; the record file here has each save's line.
TEST_F(ClassFolderTest, ARecordWaitsWithItsEntryAndArrivesWithIt)
{
    std::vector<std::string> names;
    const ClassFolder folder = FolderFor("one");
    const std::string log = LogFor("one");
    fs::rename(folder_, root_ / "away");
    EXPECT_THROW(folder.Save(log, EntryOf("waiting"), 13, RecordNaming(names)), EInOutError);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(FilesIn(root_ / "outbox-one" / "new").size(), 2u);
    fs::rename(root_ / "away", folder_);
    EXPECT_EQ(folder.DeliverWaiting(log), 1);
    EXPECT_EQ(ReadAll(folder_ / "new" / names[0]), EntryOf("waiting"));
    EXPECT_EQ(ReadAll(folder_ / "new" / (names[0] + ".run")), "record of " + names[0] + "\n");
    EXPECT_TRUE(FilesIn(root_ / "outbox-one" / "new").empty());
}

// A run whose answers only the teacher scores: its record alone, here and
// in the class folder, with an entry's rights; out of reach it waits.
TEST_F(ClassFolderTest, ALoneRecordGoesHereAndIntoTheClassFolderWithoutAnEntry)
{
    std::vector<std::string> names;
    const ClassFolder folder = FolderFor("one");
    const std::string log = LogFor("one");
    folder.Save(log, EntryOf("an entry"), 13);
    EXPECT_TRUE(folder.SaveLoneRecord(log, DeliveryTest::Teacher("drobi-7a"), RecordNaming(names)));
    ASSERT_EQ(names.size(), 1u);
    const auto name = ParseDeliveryName(names[0]);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->teacherTest, "drobi-7a");
    const fs::path record = folder_ / "new" / (names[0] + ".run");
    EXPECT_EQ(ReadAll(record), "record of " + names[0] + "\n");
    EXPECT_FALSE(fs::exists(folder_ / "new" / names[0]));
    EXPECT_EQ(ReadAll(log), EntryOf("an entry"));
    EXPECT_EQ(ReadAll(root_ / kRunRecordFile), "record of " + names[0] + "\n");
    for (const fs::path& file : FilesIn(folder_ / "new")) {
        if (file != record) {
            EXPECT_EQ(fs::status(record).permissions(), fs::status(file).permissions());
        }
    }

    fs::rename(folder_, root_ / "away");
    EXPECT_FALSE(
        folder.SaveLoneRecord(log, DeliveryTest::Teacher("drobi-7a"), RecordNaming(names)));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(FilesIn(root_ / "outbox-one" / "new").size(), 1u);
    fs::rename(root_ / "away", folder_);
    folder.DeliverWaiting(log);
    EXPECT_EQ(ReadAll(folder_ / "new" / (names[1] + ".run")), "record of " + names[1] + "\n");
    EXPECT_TRUE(FilesIn(root_ / "outbox-one" / "new").empty());
}

// The log refuses the save: no record is composed or written anywhere.
TEST_F(ClassFolderTest, ASaveThatFailsLocallyWritesNoRecordAnywhere)
{
    const fs::path directory = root_ / "log-is-a-directory";
    fs::create_directories(directory);
    const fs::path full = root_ / "log-too-big";
    WriteAll(full, "earlier\r\n");
    struct Case {
        const char* label;
        fs::path log;
        bool fileSizeLimit;
    };
    const Case cases[] = {{"missing", root_ / "missing.txt", false},
                          {"directory", directory, false},
                          {"write fails", full, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int code = RunInChild([&] {
            PlatformInit();
            if (c.fileSizeLimit) {
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = fs::file_size(c.log);
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 10;
            }
            std::vector<std::string> names;
            try {
                FolderFor("one").Save(c.log.string(), EntryOf("refused"), 13, RecordNaming(names));
            } catch (const Exception&) {
                return names.empty() ? 0 : 11;
            }
            return 12;
        });
        EXPECT_EQ(code, 0) << "10: setup, 11: a record was composed, 12: the save did not fail";
        EXPECT_FALSE(fs::exists(root_ / kRunRecordFile));
        EXPECT_TRUE(FilesIn(folder_ / "new").empty());
        EXPECT_TRUE(FilesIn(root_ / "outbox-one" / "new").empty());
    }
    EXPECT_EQ(ReadAll(full), "earlier\r\n");
}

// Whatever stops the record, the save does and reports exactly what it does
// without one: the log's bytes, the entry delivered, no error.
TEST_F(ClassFolderTest, ARecordThatCannotBeWrittenLeavesTheSaveAsItWas)
{
    const fs::path recordFile = root_ / kRunRecordFile;
    struct Case {
        const char* label;
        std::function<void()> plant;
        RunRecordComposer composer;
        bool delivered; // the record still reaches the class folder
    };
    const auto composer = [](const std::string& name) { return "record " + name + "\n"; };
    const std::vector<Case> cases = {
        {"record file is a directory", [&] { fs::create_directories(recordFile); }, composer, true},
        {"record file is a FIFO", [&] { mkfifo(recordFile.c_str(), 0600); }, composer, true},
        {"composer throws", [] {},
         [](const std::string&) -> std::string { throw std::runtime_error("no memory"); }, false},
        {"no record", [] {}, [](const std::string&) { return std::string(); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(recordFile);
        c.plant();
        const std::string pupil = "p" + std::to_string(n++);
        const std::string log = LogFor(pupil);
        WriteAll(log, "earlier\r\n");
        EXPECT_NO_THROW(FolderFor(pupil).Save(log, EntryOf(pupil), 13, c.composer));
        EXPECT_EQ(ReadAll(log), "earlier\r\n" + EntryOf(pupil));
        std::size_t entries = 0;
        std::size_t records = 0;
        for (const fs::path& file : FilesIn(folder_ / "new")) {
            const std::string name = file.filename().string();
            if (!name.ends_with(".run")) {
                entries += ReadAll(file) == EntryOf(pupil) ? 1 : 0;
            } else if (ReadAll(file) == "record " + name.substr(0, name.size() - 4) + "\n") {
                ++records;
            }
        }
        EXPECT_EQ(entries, 1u);
        EXPECT_EQ(records, c.delivered ? 1u : 0u);
        for (const fs::path& file : FilesIn(folder_ / "new"))
            fs::remove(file);
    }
    fs::remove_all(recordFile);
}

// A read-only record file, as an ordinary user (root writes anyway).
TEST_F(ClassFolderTest, AReadOnlyRecordFileLeavesTheSaveAsItWas)
{
    fs::permissions(root_, fs::perms::all);
    for (const char* sub : {"tmp", "new"})
        fs::permissions(folder_ / sub, fs::perms::all);
    const UserCheck check = RunAsOrdinaryUser([this] {
        const fs::path mine = root_ / "ordinary";
        fs::create_directories(mine);
        const std::string log = (mine / "rezultat.txt").string();
        WriteAll(log, "");
        WriteAll(mine / kRunRecordFile, "");
        fs::permissions(mine / kRunRecordFile, fs::perms::owner_read);
        const ClassFolder folder(folder_.string(), (mine / "outbox").string());
        try {
            folder.Save(log, EntryOf("read-only"), 13,
                        [](const std::string& name) { return "record " + name + "\n"; });
        } catch (const Exception&) {
            return false;
        }
        return ReadAll(log) == EntryOf("read-only") && ReadAll(mine / kRunRecordFile).empty() &&
               FilesIn(folder_ / "new").size() == 2;
    });
    EXPECT_EQ(check, UserCheck::Passed);
}

// The local record file after a program died half-way through a line: the
// next record starts on a line of its own.
TEST_F(ClassFolderTest, ATornRecordLineStaysALineOfItsOwn)
{
    unsetenv(kClassFolderVariable);
    WriteAll(root_ / kRunRecordFile, "{\"format\":\"zach");
    const std::string log = LogFor("one");
    SaveResult(log, EntryOf("after a crash"), 13,
               [](const std::string& name) { return "record [" + name + "]\n"; });
    EXPECT_EQ(ReadAll(root_ / kRunRecordFile), "{\"format\":\"zach\nrecord []\n");
    EXPECT_EQ(ReadAll(log), EntryOf("after a crash"));
}

// The record file is made with the log's rights, whatever the umask:
// a private log keeps its records private, a shared one lets its sharers in.
TEST_F(ClassFolderTest, TheRecordFileTakesTheRightsOfItsLog)
{
    unsetenv(kClassFolderVariable);
    const std::string log = LogFor("one");
    for (const mode_t mode : {0600, 0640, 0664, 0666}) {
        SCOPED_TRACE(mode);
        fs::remove(root_ / kRunRecordFile);
        ASSERT_EQ(chmod(log.c_str(), mode), 0);
        const mode_t before = umask(mode == 0666 ? 022 : 0);
        SaveResult(log, EntryOf("shared"), 13, [](const std::string&) { return "record\n"; });
        umask(before);
        struct stat info {};
        ASSERT_EQ(stat((root_ / kRunRecordFile).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}

// A log shared by a class in a folder of their own (no set-group-ID): the
// first pupil's save makes the record file, in the class's group with the
// log's rights, so the next pupil's record goes in too; before, it was
// the first pupil's alone (0644) and every later record was silently lost.
TEST_F(ClassFolderTest, PupilsSharingALogShareItsRecordFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two pupils in one group";
    unsetenv(kClassFolderVariable);
    constexpr uid_t kTeacher = 61000, kPupilA = 61001, kPupilB = 61002;
    constexpr gid_t kClass = 61100;
    const fs::path shared = root_ / "shared";
    fs::create_directories(shared);
    fs::permissions(root_, fs::perms::all);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    const std::string log = (shared / kResultLogFile).string();
    WriteAll(log, "");
    ASSERT_EQ(chown(log.c_str(), kTeacher, kClass), 0);
    ASSERT_EQ(chmod(log.c_str(), 0660), 0);
    // Each pupil in a group of their own, and the class's besides.
    const auto saveAs = [&](uid_t pupil, const std::string& tag) {
        return RunInChild([&] {
            const gid_t groups[] = {kClass};
            if (setgroups(1, groups) != 0 || setgid(pupil) != 0 || setuid(pupil) != 0)
                return 10;
            umask(022);
            try {
                SaveResult(log, EntryOf(tag), 13,
                           [&](const std::string&) { return "record of " + tag + "\n"; });
            } catch (const Exception&) {
                return 11;
            }
            return 0;
        });
    };
    ASSERT_EQ(saveAs(kPupilA, "a"), 0);
    ASSERT_EQ(saveAs(kPupilB, "b"), 0);
    const fs::path records = shared / kRunRecordFile;
    EXPECT_EQ(ReadAll(records), "record of a\nrecord of b\n");
    EXPECT_EQ(ReadAll(log), EntryOf("a") + EntryOf("b"));
    struct stat info {};
    ASSERT_EQ(stat(records.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kPupilA); // only root could give it to the teacher
    EXPECT_EQ(info.st_gid, kClass);
    EXPECT_EQ(info.st_mode & 07777, mode_t{0660});
}

// A pupil outside the log's group gets a record file only they can use:
// the group's rights are not handed to a group the log does not name.
TEST_F(ClassFolderTest, ARecordFileOutsideTheLogsGroupKeepsNoGroupRights)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a pupil outside the log's group";
    unsetenv(kClassFolderVariable);
    constexpr uid_t kPupil = 61003;
    constexpr gid_t kClass = 61100;
    const fs::path shared = root_ / "shared";
    fs::create_directories(shared);
    fs::permissions(root_, fs::perms::all);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    const std::string log = (shared / kResultLogFile).string();
    WriteAll(log, "");
    ASSERT_EQ(chown(log.c_str(), 0, kClass), 0);
    ASSERT_EQ(chmod(log.c_str(), 0666), 0);
    ASSERT_EQ(RunInChild([&] {
                  if (!BecomeUser(kPupil, kPupil))
                      return 10;
                  SaveResult(log, EntryOf("outside"), 13,
                             [](const std::string&) { return std::string("record\n"); });
                  return 0;
              }),
              0);
    struct stat info {};
    ASSERT_EQ(stat((shared / kRunRecordFile).c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, gid_t{kPupil});
    EXPECT_EQ(info.st_mode & 07777, mode_t{0606});
}

// A record left in the outbox's tmp/ by a save that died may be cut off:
// the start-up removes it and sends nothing of it.
TEST_F(ClassFolderTest, StartUpRemovesARecordLeftInTheOutboxTmp)
{
    const fs::path tmp = root_ / "outbox-one" / "tmp";
    fs::create_directories(tmp);
    fs::create_directories(root_ / "outbox-one" / "new");
    const fs::path left = tmp / "1136073600.M000001P42R0123456789abcdef.pc.13.pupil.run";
    WriteAll(left, "{\"form");
    EXPECT_EQ(FolderFor("one").DeliverWaiting(LogFor("one")), 0);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(FilesIn(folder_ / "new").empty());
}

TEST(RunRecordNameTest, IsAnEntrysNameAndRun)
{
    const std::string entry = "1136073600.M000001P42R0123456789abcdef.pc.13.pupil";
    EXPECT_TRUE(IsRunRecordName(entry + ".run"));
    EXPECT_FALSE(IsRunRecordName(entry));
    EXPECT_FALSE(IsRunRecordName(".run"));
    EXPECT_FALSE(IsRunRecordName("notes.run"));
    EXPECT_FALSE(IsRunRecordName(entry + ".run.run"));
}

} // namespace
