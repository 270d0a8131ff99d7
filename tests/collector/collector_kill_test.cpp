// The real collector killed: just before each system call that changes a
// file of the class folder (save_kill_shim), and at random while 16
// programs deliver. Started again, it loses nothing, takes nothing twice,
// and its journal and cur/ agree.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "childprocess.h"
#include "collectorfixture.h"
#include "core/runrecord/runrecord.h"
#include "saving/delivery.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
// The user numbers of the delivering programs as root: accounts nobody has.
constexpr uid_t kPupils = 64000;

// The collector refuses root, so as root the folder and the program are
// nobody's.
void HandOver(const ClassFolderOnDisk& folder)
{
    if (::geteuid() != 0)
        return;
    for (const auto& path : {std::filesystem::path(folder.path()), folder.newFolder(),
                             folder.newFolder().parent_path() / "tmp"})
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNoGroup), 0);
    // As the README sets up a class folder: pupils' files take the group.
    ::chmod(folder.newFolder().c_str(), 03773);
    ::chmod((folder.newFolder().parent_path() / "tmp").c_str(), 03773);
    ::chmod(folder.path().c_str(), 0755);
}

pid_t StartCollector(const ClassFolderOnDisk& folder, bool once, int killAt)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (::geteuid() == 0 && !BecomeUser(kNobody, kNoGroup))
        _exit(126);
    const std::string path = folder.path();
    if (killAt > 0) {
        setenv("LD_PRELOAD", SAVE_KILL_SHIM, 1);
        setenv("ZACHET_KILL_DIR", path.c_str(), 1);
        setenv("ZACHET_KILL_AT", std::to_string(killAt).c_str(), 1);
    }
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    std::vector<const char*> argv{ZACHET_COLLECT, "--folder", path.c_str()};
    if (once)
        argv.push_back("--once");
    argv.push_back(nullptr);
    execv(ZACHET_COLLECT, const_cast<char* const*>(argv.data()));
    _exit(127);
}

// True when it was killed, false when it ended by itself (with status 0).
bool RunOnce(const ClassFolderOnDisk& folder, int killAt)
{
    int status = -1;
    waitpid(StartCollector(folder, true, killAt), &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
    return killed;
}

// What the class folder must hold once the collector is done: `expected`
// (name → bytes) taken once each, nothing left in new/, no .part files,
// every journal line whole.
void ExpectSettled(const ClassFolderOnDisk& folder,
                   const std::map<std::string, std::string>& expected)
{
    EXPECT_TRUE(folder.NewNames().empty());
    EXPECT_TRUE(folder.HiddenNames().empty());
    std::vector<std::string> names;
    std::map<std::string, int> once;
    for (const auto& [name, bytes] : expected) {
        names.push_back(name);
        once[name] = 1;
        EXPECT_EQ(folder.Kept(name), bytes) << name;
    }
    EXPECT_EQ(folder.KeptNames(), names);
    std::map<std::string, int> taken;
    for (const auto& [name, count] : folder.TakenCounts())
        if (count > 0)
            taken[name] = count;
    EXPECT_EQ(taken, once);
    EXPECT_EQ(ReadJournal(folder.JournalText()).skipped, 0);
    for (const JournalLine& line : folder.Journal()) {
        if (line.event == JournalEvent::Taken) {
            EXPECT_EQ(line.sha256, EntryHash(expected.at(line.name)).toStdString());
        }
    }
}

TEST(CollectorKillStress, KilledAtEachStepAndStartedAgain)
{
    int steps = 0;
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE("killed before call " + std::to_string(killAt));
        ClassFolderOnDisk folder;
        std::map<std::string, std::string> expected;
        for (int number : {1, 2}) {
            expected[EntryName(number)] = EntryBytes(number);
            expected[EntryName(number) + ".run"] = RecordBytes(EntryName(number), true);
        }
        expected[EntryName(3) + ".run"] = RecordBytes(EntryName(3), false);
        for (const auto& [name, bytes] : expected)
            folder.Put(name, bytes);
        folder.Put("stray.txt", "not a delivery");
        HandOver(folder);
        for (const std::string& name : folder.NewNames()) {
            if (::geteuid() == 0)
                ::chown((folder.newFolder() / name).c_str(), kNobody, kNoGroup);
        }

        const bool killed = RunOnce(folder, killAt);
        EXPECT_FALSE(RunOnce(folder, 0));
        ExpectSettled(folder, expected);
        if (HasFailure() || !killed)
            break;
        ++steps;
    }
    // open, fchmod, write, fsync, close and rename per file, and the rest:
    // far more than a handful of steps were cut.
    EXPECT_GT(steps, 30);
}

TEST(CollectorKillStress, KilledAtRandomWhile16ProgramsDeliver)
{
    constexpr int kPrograms = 16;
    constexpr int kEach = 40;
    ClassFolderOnDisk folder;
    HandOver(folder);
    std::map<std::string, std::string> expected;
    for (int program = 0; program < kPrograms; ++program)
        for (int number = 0; number < kEach; ++number) {
            const int id = program * 1000 + number;
            expected[EntryName(id)] = EntryBytes(id);
            expected[EntryName(id) + ".run"] = RecordBytes(EntryName(id), true);
        }
    std::vector<pid_t> deliverers;
    for (int program = 0; program < kPrograms; ++program) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Pupils of their own, who hand in to the teacher's group; a
            // pupil who is the collector's own account keeps the file to
            // the owner instead.
            const bool root = ::geteuid() == 0;
            if (root && !BecomeUser(kPupils + program, kNoGroup))
                _exit(126);
            const DeliveryReaders readers =
                root ? DeliveryReaders::FolderGroup : DeliveryReaders::OwnerOnly;
            // A failed delivery ends the child here, never in the test's
            // own code.
            try {
                for (int number = 0; number < kEach; ++number) {
                    const int id = program * 1000 + number;
                    DeliverFile(folder.path(), EntryName(id), EntryBytes(id), readers);
                    DeliverFile(folder.path(), EntryName(id) + ".run",
                                RecordBytes(EntryName(id), true), readers);
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        deliverers.push_back(pid);
    }
    std::mt19937 random(20261219);
    int kills = 0;
    auto delivering = [&deliverers] {
        for (pid_t& pid : deliverers) {
            int status = 0;
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                pid = 0;
            }
        }
        return std::any_of(deliverers.begin(), deliverers.end(), [](pid_t pid) { return pid > 0; });
    };
    while (delivering()) {
        const pid_t collector = StartCollector(folder, false, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
        kill(collector, SIGKILL);
        waitpid(collector, nullptr, 0);
        ++kills;
    }
    EXPECT_FALSE(RunOnce(folder, 0));
    ExpectSettled(folder, expected);
    EXPECT_GE(kills, 3);
}

} // namespace
