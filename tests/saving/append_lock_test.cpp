// Several programs saving into one result log at once. The other programs
// are real processes (append_helper), some with append_fault_shim preloaded
// to slow down or break their writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "base/errors.h"
#include "saving/logappend.h"
#include "base/appenderrors.h"
#include "core/resultlog/logentry.h"

namespace fs = std::filesystem;

namespace {

const std::string kEarlier = std::string("old\r\n\0\xFF\xE8\r\n", 10) + std::string(90, 'x');

std::string EntryOf(const std::string& name, int n)
{
    return ComposeLogEntry("15.01.2006", name, 22, n, 80);
}

// A running append_helper whose report is read from a pipe.
struct Helper {
    pid_t pid = -1;
    int output = -1;
};

Helper StartHelper(const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(APPEND_HELPER)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(APPEND_HELPER, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    return {pid, pipeEnds[0]};
}

// Reads the helper's report to the end and waits for it; the report is
// empty when it did not end normally.
std::string FinishHelper(const Helper& helper)
{
    std::string report;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(helper.output, buffer, sizeof buffer)) > 0)
        report.append(buffer, got);
    close(helper.output);
    int status = -1;
    waitpid(helper.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "helper status " << status;
    return report;
}

bool WaitForFile(const fs::path& path, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class AppendLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::canonical(temp_.path());
        log_ = (dir_ / "rezultat.txt").string();
        WriteAll(log_, kEarlier);
    }

    TemporaryFolder temp_{"appendlock"};
    fs::path dir_;
    std::string log_;
};

// The cases that stall a saving program, start many, or wait out the lock's
// time limit: the suite's name gives them the stress label (see
// zachet_discover_tests).
class AppendLockStress : public AppendLockTest {};

// One program's write stalls for a second under a file-size limit just past
// the log's end; a second program saves inside that second. The first must
// fail and leave nothing, the second's entry must survive the first one's
// cutting back.
TEST_F(AppendLockStress, FailingSaveNeverErasesAnEntrySavedMeanwhile)
{
    const fs::path marker = dir_ / "write-stalled";
    const Helper slow = StartHelper({log_, "slow", "1", std::to_string(kEarlier.size() + 10)},
                                    {{"LD_PRELOAD", FAULT_SHIM},
                                     {"ZACHET_SHIM_TARGET", log_},
                                     {"ZACHET_SHIM_DELAY_MS", "1000"},
                                     {"ZACHET_SHIM_MARKER", marker.string()}});
    ASSERT_GT(slow.pid, 0);

    ASSERT_TRUE(WaitForFile(marker, std::chrono::seconds(30)))
        << "the slow program never reached its write: the race was not widened";
    ASSERT_FALSE(fs::exists(marker.string() + ".after"))
        << "the slow write was over before the second save began";
    const std::string fast = EntryOf("fast", 1);
    EXPECT_NO_THROW(AppendToExistingFile(log_, fast));

    EXPECT_TRUE(fs::exists(marker.string() + ".after"));
    const std::string report = FinishHelper(slow);
    EXPECT_TRUE(
        report.starts_with("failed slow-0: " + AppendErrorText(AppendFailure::WriteFailed, log_)))
        << report;
    EXPECT_EQ(ReadAll(log_), kEarlier + fast);
}

// Splits the log after the earlier content into entries and checks that
// they are exactly the saved ones, each once and whole.
void ExpectExactlyTheSavedEntries(const std::string& log,
                                  const std::map<std::string, std::string>& saved)
{
    ASSERT_TRUE(log.starts_with(kEarlier)) << "earlier content changed";
    std::map<std::string, std::string> left = saved;
    std::size_t at = kEarlier.size();
    while (at < log.size()) {
        const std::size_t end = log.find("\r\n\r\n", at);
        ASSERT_NE(end, std::string::npos) << "torn bytes at offset " << at;
        const std::string entry = log.substr(at, end + 4 - at);
        bool known = false;
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (it->second == entry) {
                left.erase(it);
                known = true;
                break;
            }
        }
        ASSERT_TRUE(known) << "an entry that was not reported saved, or twice: " << entry;
        at = end + 4;
    }
    EXPECT_TRUE(left.empty()) << left.size() << " saved entries missing, e.g. "
                              << (left.empty() ? "" : left.begin()->first);
}

// Programs with the usual open-file locks and programs on the classic
// process locks must exclude each other too.
TEST_F(AppendLockStress, ManyProgramsWithFailuresKeepEverySavedEntryAndNothingElse)
{
    constexpr int kPrograms = 16;
    constexpr int kEntriesEach = 200;
    const fs::path noOfdMarker = dir_ / "fell-back-to-process-locks";
    std::vector<Helper> helpers;
    for (int p = 0; p < kPrograms; ++p) {
        // Every other program fails now and then, in its write or its flush;
        // half of them lock as on a kernel without open-file locks.
        std::map<std::string, std::string> environment = {{"LD_PRELOAD", FAULT_SHIM}};
        if (p % 2 == 1) {
            environment["ZACHET_SHIM_TARGET"] = log_;
            environment["ZACHET_SHIM_FAIL_PERCENT"] = "10";
        }
        if (p % 4 >= 2) {
            environment["ZACHET_SHIM_NO_OFD"] = noOfdMarker.string();
        }
        helpers.push_back(StartHelper({log_, "p" + std::to_string(p), std::to_string(kEntriesEach)},
                                      environment));
        ASSERT_GT(helpers.back().pid, 0);
    }

    std::map<std::string, std::string> saved;
    int failed = 0;
    for (const Helper& helper : helpers) {
        const std::size_t savedBefore = saved.size();
        std::istringstream report(FinishHelper(helper));
        std::string line;
        while (std::getline(report, line)) {
            const std::string name =
                line.substr(line.find(' ') + 1,
                            line.find_first_of(" :", line.find(' ') + 1) - line.find(' ') - 1);
            if (line.starts_with("saved ")) {
                saved[name] = EntryOf(name, std::stoi(name.substr(name.find('-') + 1)));
            } else {
                ++failed;
            }
        }
        // A program whose locking is broken fails every save.
        EXPECT_GT(saved.size(), savedBefore) << "a program saved nothing";
    }
    EXPECT_EQ(static_cast<int>(saved.size()) + failed, kPrograms * kEntriesEach);
    EXPECT_GT(failed, 0) << "no failure was injected";
    EXPECT_TRUE(fs::exists(noOfdMarker)) << "no program used the process-lock fallback";
    EXPECT_GT(saved.size(), 0u);
    ExpectExactlyTheSavedEntries(ReadAll(log_), saved);
}

// A process that holds an open-file lock on `path` until Release().
class LockHolder {
public:
    explicit LockHolder(const std::string& path)
    {
        int locked[2];
        int release[2];
        if (pipe(locked) != 0 || pipe(release) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(locked[0]);
            close(release[1]);
            const int fd = open(path.c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char ok = (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0) ? 'y' : 'n';
            (void)!write(locked[1], &ok, 1);
            char byte = 0;
            (void)!read(release[0], &byte, 1);
            _exit(0);
        }
        close(locked[1]);
        close(release[0]);
        release_ = release[1];
        char ok = 0;
        locked_ = read(locked[0], &ok, 1) == 1 && ok == 'y';
        close(locked[0]);
    }
    ~LockHolder() { Release(); }

    bool locked() const { return locked_; }
    void Release()
    {
        if (release_ < 0)
            return;
        close(release_);
        release_ = -1;
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

// True once the kernel lists a request waiting for a lock on the file with
// inode `inode` ("->" lines of /proc/locks).
bool SomeoneWaitsForLockOn(ino_t inode, std::chrono::seconds limit)
{
    const std::string mark = ":" + std::to_string(inode) + " ";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);) {
            if (line.find("->") != std::string::npos && line.find(mark) != std::string::npos) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// While a save waits for the lock, the log is replaced by rename: another
// file renamed onto its name (an editor, a sync tool), or the log itself
// renamed away and a new one made (a rotating script). The entry must go
// into the file at the path once the lock is free, never into the old one.
TEST_F(AppendLockTest, LogReplacedByRenameWhileASaveWaitsGetsTheEntryInTheNewFile)
{
    const std::string replacement = "replacement\r\n";
    for (const bool rotate : {false, true}) {
        SCOPED_TRACE(rotate ? "log renamed away" : "other file renamed onto it");
        WriteAll(log_, kEarlier);
        LockHolder holder(log_);
        ASSERT_TRUE(holder.locked());
        struct stat old {};
        ASSERT_EQ(stat(log_.c_str(), &old), 0);
        const std::string entry = EntryOf("waiting", 1);
        std::string failure;
        std::thread save([&] {
            try {
                AppendToExistingFile(log_, entry);
            } catch (const Exception& e) {
                failure = e.what();
            }
        });
        ASSERT_TRUE(SomeoneWaitsForLockOn(old.st_ino, std::chrono::seconds(10)))
            << "the save never waited for the lock";
        const fs::path oldName = dir_ / (rotate ? "rezultat.txt.1" : "rezultat.txt.old");
        fs::create_hard_link(log_, oldName); // keeps the old file to look at
        if (rotate) {
            fs::rename(log_, dir_ / "rezultat.txt.moved");
            WriteAll(log_, replacement);
        } else {
            WriteAll(dir_ / "new.txt", replacement);
            fs::rename(dir_ / "new.txt", log_);
        }
        holder.Release();
        save.join();
        EXPECT_EQ(failure, "");
        EXPECT_EQ(ReadAll(log_), replacement + entry);
        EXPECT_EQ(ReadAll(oldName), kEarlier);
        fs::remove(oldName);
        fs::remove(dir_ / "rezultat.txt.moved");
    }
}

// Another program holds the log longer than a save waits, with either kind
// of record lock other programs may use.
TEST_F(AppendLockStress, FileLockedTooLongIsReportedThenSavedOnceFree)
{
    for (const int command : {F_OFD_SETLK, F_SETLK}) {
        SCOPED_TRACE(command == F_SETLK ? "process lock" : "open file lock");
        int locked[2];
        int release[2];
        ASSERT_EQ(pipe(locked), 0);
        ASSERT_EQ(pipe(release), 0);
        const pid_t holder = fork();
        if (holder == 0) {
            close(locked[0]);
            close(release[1]);
            const int fd = open(log_.c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char ok = (fd >= 0 && fcntl(fd, command, &lock) == 0) ? 'y' : 'n';
            (void)!write(locked[1], &ok, 1);
            char byte = 0;
            (void)!read(release[0], &byte, 1);
            _exit(0);
        }
        close(locked[1]);
        close(release[0]);
        char ok = 0;
        ASSERT_EQ(read(locked[0], &ok, 1), 1);
        ASSERT_EQ(ok, 'y') << "the holder could not lock the file";

        try {
            AppendToExistingFile(log_, EntryOf("waiting", 1));
            ADD_FAILURE() << "saved into a locked file";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.what(), AppendErrorText(AppendFailure::Busy, log_));
        }
        EXPECT_EQ(ReadAll(log_), kEarlier);

        close(release[1]);
        waitpid(holder, nullptr, 0);
        close(locked[0]);
        AppendToExistingFile(log_, EntryOf("after", 1));
        EXPECT_EQ(ReadAll(log_), kEarlier + EntryOf("after", 1));
        WriteAll(log_, kEarlier);
    }
}

} // namespace
