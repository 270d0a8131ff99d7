// Saves with a class folder that are cut off at every step: save_helper,
// the program's saving code in a process of its own, is killed just before
// each system call that changes a file (save_kill_shim), then started again
// as the quiz starts. Whatever the step, the entry is in the log whole or
// not at all, and in the class folder exactly once if it is in the log and
// never if it is not.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "savedentry.h"

namespace fs = std::filesystem;

namespace {

const std::string kEarlier = "earlier\r\n\r\n";

struct HelperRun {
    bool killed = false;
    std::string report;
};

using Environment = std::map<std::string, std::string>;

pid_t Start(const std::vector<std::string>& arguments, const Environment& environment, int output)
{
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output, STDOUT_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(SAVE_HELPER)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(SAVE_HELPER, argv.data());
        _exit(127);
    }
    return pid;
}

HelperRun RunHelper(const std::vector<std::string>& arguments, const Environment& environment)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = Start(arguments, environment, pipeEnds[1]);
    close(pipeEnds[1]);
    HelperRun run;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        run.report.append(buffer, got);
    close(pipeEnds[0]);
    int status = -1;
    waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(run.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "status " << status << ": " << run.report;
    return run;
}

std::vector<fs::path> FilesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(dir, error))
        files.push_back(file.path());
    return files;
}

bool IsRecord(const fs::path& file) { return file.filename().string().ends_with(".run"); }

// How many times each entry's bytes stand in the class folder's new/.
std::map<std::string, int> Delivered(const fs::path& folder)
{
    std::map<std::string, int> count;
    for (const fs::path& file : FilesIn(folder / "new")) {
        if (!IsRecord(file))
            ++count[ReadAll(file)];
    }
    return count;
}

// Splits what follows kEarlier into whole entries; a torn one fails the test.
std::vector<std::string> EntriesOfLog(const std::string& log)
{
    EXPECT_TRUE(log.starts_with(kEarlier)) << "earlier content changed";
    std::vector<std::string> entries;
    std::size_t at = kEarlier.size();
    while (at < log.size()) {
        const std::size_t end = log.find("\r\n\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "torn bytes at " << at << ": " << log.substr(at);
            break;
        }
        entries.push_back(log.substr(at, end + 4 - at));
        at = end + 4;
    }
    return entries;
}

// Every case kills saving programs, so the suite is named for the stress
// label (see zachet_discover_tests).
class InterruptedSaveStress : public ::testing::Test {
protected:
    void SetUp() override { root_ = fs::canonical(folder_.path()); }

    // A pupil's working folder with its log, and the class folder.
    void Prepare()
    {
        fs::remove_all(root_ / "work");
        fs::remove_all(root_ / "class");
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "class" / "tmp");
        fs::create_directories(root_ / "class" / "new");
        WriteAll(Log(), kEarlier);
    }

    std::string Log() const { return (root_ / "work" / "rezultat.txt").string(); }
    std::vector<std::string> Arguments(const std::string& mode, const std::string& tag = {}) const
    {
        std::vector<std::string> arguments{mode, Log(), (root_ / "class").string(),
                                           (root_ / "work" / "outbox").string()};
        if (!tag.empty())
            arguments.push_back(tag);
        return arguments;
    }
    Environment KillAt(int step, Environment environment = {}) const
    {
        environment["LD_PRELOAD"] = SAVE_KILL_SHIM;
        environment["ZACHET_KILL_DIR"] = root_.string();
        environment["ZACHET_KILL_AT"] = std::to_string(step);
        return environment;
    }

    TemporaryFolder folder_{"interrupted"};
    fs::path root_;
};

// What a scenario found, added up over every kill point.
struct Tally {
    int killPoints = 0;
    int inLog = 0;
    int lost = 0;
    int twice = 0;
    int deliveredNotInLog = 0;
};

// The class folder and the log after the last start agree about `entry`,
// and nothing is left waiting in the outbox.
void CheckOutcome(const fs::path& root, const std::string& log, const std::string& entry,
                  Tally& tally)
{
    const std::vector<std::string> entries = EntriesOfLog(ReadAll(log));
    ASSERT_LE(entries.size(), 1u);
    if (!entries.empty()) {
        ASSERT_EQ(entries[0], entry);
    }
    const std::map<std::string, int> delivered = Delivered(root / "class");
    const int copies = delivered.contains(entry) ? delivered.at(entry) : 0;
    EXPECT_EQ(delivered.size(), copies > 0 ? 1u : 0u) << "an entry nobody saved arrived";
    const bool inLog = !entries.empty();
    tally.inLog += inLog;
    tally.lost += inLog && copies == 0;
    tally.twice += copies > 1;
    tally.deliveredNotInLog += !inLog && copies > 0;
    EXPECT_TRUE(FilesIn(root / "work" / "outbox" / "tmp").empty());
    EXPECT_TRUE(FilesIn(root / "work" / "outbox" / "new").empty());
}

void ExpectClean(const char* scenario, const Tally& tally)
{
    std::printf("%s: %d kill points, %d entries in the log, %d lost, %d delivered twice, "
                "%d delivered though not in the log\n",
                scenario, tally.killPoints, tally.inLog, tally.lost, tally.twice,
                tally.deliveredNotInLog);
    EXPECT_GT(tally.killPoints, 10) << "the shim counted too few steps";
    EXPECT_EQ(tally.lost, 0);
    EXPECT_EQ(tally.twice, 0);
    EXPECT_EQ(tally.deliveredNotInLog, 0);
}

// The save is killed before each of its steps in turn, until one run gets
// through; the folder is out of reach during the save in one scenario, and
// the start-up that follows is itself killed at each of its steps.
TEST_F(InterruptedSaveStress, KilledAtEachStepOfASaveThenStartedAgain)
{
    for (const bool folderAway : {false, true}) {
        SCOPED_TRACE(folderAway ? "class folder out of reach" : "class folder there");
        Tally tally;
        for (int step = 1;; ++step) {
            Prepare();
            const std::string tag = "e" + std::to_string(step);
            if (folderAway)
                fs::rename(root_ / "class", root_ / "away");
            const HelperRun save = RunHelper(Arguments("save", tag), KillAt(step));
            if (folderAway)
                fs::rename(root_ / "away", root_ / "class");
            if (!save.killed) {
                EXPECT_TRUE(save.report.starts_with("saved " + tag) ||
                            (folderAway &&
                             save.report.find("сохранён на этом компьютере") != std::string::npos))
                    << save.report;
                break;
            }
            ++tally.killPoints;
            RunHelper(Arguments("start"), {});
            CheckOutcome(root_, Log(), SavedEntry(tag), tally);
        }
        ExpectClean(folderAway ? "save killed, folder away" : "save killed", tally);
    }
}

TEST_F(InterruptedSaveStress, StartUpKilledAtEachStepAfterAnInterruptedSave)
{
    Tally tally;
    for (int saveStep = 1;; ++saveStep) {
        Prepare();
        const std::string tag = "e" + std::to_string(saveStep);
        if (!RunHelper(Arguments("save", tag), KillAt(saveStep)).killed)
            break;
        const fs::path saved = root_ / "saved";
        fs::remove_all(saved);
        fs::create_directories(saved);
        fs::copy(root_ / "work", saved / "work", fs::copy_options::recursive);
        for (int startStep = 1;; ++startStep) {
            fs::remove_all(root_ / "work");
            fs::remove_all(root_ / "class");
            fs::copy(saved / "work", root_ / "work", fs::copy_options::recursive);
            fs::create_directories(root_ / "class" / "tmp");
            fs::create_directories(root_ / "class" / "new");
            const bool killed = RunHelper(Arguments("start"), KillAt(startStep)).killed;
            ++tally.killPoints;
            RunHelper(Arguments("start"), {});
            CheckOutcome(root_, Log(), SavedEntry(tag), tally);
            if (!killed)
                break;
        }
    }
    ExpectClean("start-up killed", tally);
}

// The run record of an entry that save_helper saved with RUN_RECORD: in the
// class folder only beside its entry and whole, in the local record file
// only when the entry is in the log; returns whether the class folder has
// it (a save killed after its append may lose the record, never the entry).
bool CheckRecord(const fs::path& root, const std::string& tag, bool inLog)
{
    std::string entryName;
    int records = 0;
    for (const fs::path& file : FilesIn(root / "class" / "new")) {
        if (!IsRecord(file)) {
            entryName = file.filename().string();
            continue;
        }
        ++records;
        const std::string stem = file.stem().string();
        EXPECT_TRUE(fs::exists(root / "class" / "new" / stem)) << "a record without its entry";
        EXPECT_EQ(ReadAll(file), "record " + tag + " " + stem + "\n");
    }
    EXPECT_LE(records, inLog ? 1 : 0);
    const std::string local = ReadAll(root / "work" / "rezultat-hod.jsonl");
    if (!inLog) {
        EXPECT_EQ(local, "") << "a record of a save that is not in the log";
    } else if (!local.empty()) {
        const std::string whole = "record " + tag + " " + entryName + "\n";
        EXPECT_TRUE(whole.starts_with(local)) << local;
    }
    return records == 1;
}

// The quiz's own saves, with a run record: killed before each step, then
// started again. The entries fare as without records, and no record ever
// stands anywhere without its entry.
TEST_F(InterruptedSaveStress, RecordsKilledAtEachStepOfASaveGoOnlyWithTheirEntries)
{
    Tally tally;
    int recordsDelivered = 0;
    for (int step = 1;; ++step) {
        Prepare();
        const std::string tag = "e" + std::to_string(step);
        const HelperRun save =
            RunHelper(Arguments("save", tag), KillAt(step, {{"RUN_RECORD", "1"}}));
        if (!save.killed) {
            EXPECT_TRUE(save.report.starts_with("saved " + tag)) << save.report;
            EXPECT_TRUE(CheckRecord(root_, tag, true));
            break;
        }
        ++tally.killPoints;
        RunHelper(Arguments("start"), {});
        CheckOutcome(root_, Log(), SavedEntry(tag), tally);
        const bool inLog = !EntriesOfLog(ReadAll(Log())).empty();
        recordsDelivered += CheckRecord(root_, tag, inLog);
    }
    std::printf("records: %d delivered after %d kill points\n", recordsDelivered, tally.killPoints);
    ExpectClean("save with a record killed", tally);
}

// The append fails (the log may not grow past its size) while the outbox
// has room: killed at any step or not, the failed save is never delivered.
TEST_F(InterruptedSaveStress, FailedLocalSaveIsNeverDeliveredWhereverItIsKilled)
{
    Tally tally;
    // Longer than an entry, so the outbox's copy fits under the limit.
    const std::string earlier = kEarlier + std::string(100, 'x');
    const Environment fullLog = {{"FSIZE", std::to_string(earlier.size() + 5)}};
    for (int step = 1;; ++step) {
        Prepare();
        WriteAll(Log(), earlier);
        const std::string tag = "e" + std::to_string(step);
        const HelperRun save = RunHelper(Arguments("save", tag), KillAt(step, fullLog));
        RunHelper(Arguments("start"), {});
        const std::map<std::string, int> delivered = Delivered(root_ / "class");
        if (!save.killed) {
            EXPECT_TRUE(save.report.starts_with("failed " + tag)) << save.report;
            EXPECT_TRUE(delivered.empty());
            break;
        }
        ++tally.killPoints;
        tally.deliveredNotInLog += !delivered.empty();
        const std::string log = ReadAll(Log());
        // Killed between the short write and cutting back, the log keeps
        // the part written: not an entry, and not delivered.
        EXPECT_TRUE(log == earlier || log == earlier + SavedEntry(tag).substr(0, 5)) << log;
    }
    ExpectClean("local save failing", tally);
}

// Eight pupils' working folders, two programs saving in a loop in each
// (sharing its log and outbox), killed and started again at random while
// the class folder comes and goes. After one more start in each folder,
// every entry of every log is in the class folder exactly once, and nothing
// else is.
TEST_F(InterruptedSaveStress, ManyProgramsKilledAtRandomDeliverEveryLoggedEntryOnce)
{
    constexpr int kFolders = 8;
    constexpr int kPerFolder = 2;
    fs::create_directories(root_ / "class" / "tmp");
    fs::create_directories(root_ / "class" / "new");
    const auto work = [&](int f) { return root_ / ("work" + std::to_string(f)); };
    const auto arguments = [&](int f, const std::string& mode, const std::string& tag) {
        std::vector<std::string> a{mode, (work(f) / "rezultat.txt").string(),
                                   (root_ / "class").string(), (work(f) / "outbox").string()};
        if (!tag.empty())
            a.push_back(tag);
        return a;
    };
    for (int f = 0; f < kFolders; ++f) {
        fs::create_directories(work(f));
        WriteAll(work(f) / "rezultat.txt", kEarlier);
    }
    const int devNull = open("/dev/null", O_WRONLY);
    std::vector<pid_t> programs(kFolders * kPerFolder);
    std::vector<int> starts(programs.size(), 0);
    const auto startProgram = [&](std::size_t p) {
        const std::string prefix = "p" + std::to_string(p) + "s" + std::to_string(starts[p]++);
        programs[p] =
            Start(arguments(static_cast<int>(p) / kPerFolder, "loop", prefix), {}, devNull);
    };
    for (std::size_t p = 0; p < programs.size(); ++p)
        startProgram(p);

    std::mt19937 random(12345);
    int kills = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 20));
        const std::size_t p = random() % programs.size();
        kill(programs[p], SIGKILL);
        waitpid(programs[p], nullptr, 0);
        ++kills;
        startProgram(p);
        if (round % 40 == 20)
            fs::rename(root_ / "class", root_ / "away");
        if (round % 40 == 30)
            fs::rename(root_ / "away", root_ / "class");
    }
    for (const pid_t pid : programs) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(devNull);
    if (fs::exists(root_ / "away"))
        fs::rename(root_ / "away", root_ / "class");
    for (int f = 0; f < kFolders; ++f)
        RunHelper(arguments(f, "start", {}), {});

    std::map<std::string, int> delivered = Delivered(root_ / "class");
    std::size_t logged = 0;
    int lost = 0;
    int twice = 0;
    for (int f = 0; f < kFolders; ++f) {
        for (const std::string& entry : EntriesOfLog(ReadAll(work(f) / "rezultat.txt"))) {
            ++logged;
            const int copies = delivered[entry];
            lost += copies == 0;
            twice += copies > 1;
            delivered.erase(entry);
        }
        EXPECT_TRUE(FilesIn(work(f) / "outbox" / "tmp").empty());
        EXPECT_TRUE(FilesIn(work(f) / "outbox" / "new").empty());
    }
    std::erase_if(delivered, [](const auto& item) { return item.second == 0; });
    std::printf("%d kills, %zu entries in the logs, %d lost, %d delivered twice, "
                "%zu delivered though in no log\n",
                kills, logged, lost, twice, delivered.size());
    EXPECT_GT(kills, 50);
    EXPECT_GT(logged, 200u);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(twice, 0);
    EXPECT_TRUE(delivered.empty()) << delivered.begin()->first;
}

} // namespace
