// A save with a class folder and a run record (the append, the outbox, the
// delivery and the record beside the log), run in the test's own process
// on every system, with its file calls failing or stopping (as a killed
// program stops) at each step in turn, through faultyfiles.h; then the
// program starts again and delivers what waits. Whatever the step, the
// entry is in the log whole or not at all, and in the class folder exactly
// once if it is in the log and never if it is not. The same test runs
// under wine for the Windows build.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/appenderrors.h"
#include "base/errors.h"
#include "base/systemerrors.h"
#include "base/workingfolder.h"
#include "faultyfiles.h"
#include "files.h"
#include "saving/classfolder.h"
#include "savedentry.h"

namespace fs = std::filesystem;

namespace {

const std::string kEarlier = "earlier\r\n\r\n";
// What a save says when neither the outbox nor the class folder took the
// entry.
const std::string kOnlyInTheLog = "в папку класса он не попадёт";

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::vector<fs::path> FilesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(dir, error))
        files.push_back(file.path());
    return files;
}

bool IsRecord(const fs::path& file) { return Utf8(file.filename()).ends_with(kRunRecordSuffix); }

std::string RecordOf(const std::string& tag, const std::string& name)
{
    return "record " + tag + " " + name + "\n";
}

FileError DiskFull() { return {FileErrorKind::Failed, SystemErrorText(ENOSPC)}; }

FileError Forbidden() { return {FileErrorKind::AccessDenied, SystemErrorText(EACCES)}; }

std::string Describe(const FaultyFiles::Made& call)
{
    return std::string(NameOf(call.call)) + " " + call.path;
}

// What the runs of one table found, added up.
struct Tally {
    int steps = 0;
    int inLog = 0;
    int onlyInTheLog = 0;
    int lost = 0;
    int twice = 0;
    int deliveredNotInLog = 0;
};

void ExpectClean(const char* table, const Tally& tally)
{
    std::printf("%s: %d steps, %d entries in the log (%d said to stay there only), %d lost, "
                "%d delivered twice, %d delivered though not in the log\n",
                table, tally.steps, tally.inLog, tally.onlyInTheLog, tally.lost, tally.twice,
                tally.deliveredNotInLog);
    EXPECT_GT(tally.steps, 30) << "a save makes more calls than that";
    EXPECT_GT(tally.inLog, 0);
    EXPECT_LT(tally.inLog, tally.steps);
    EXPECT_EQ(tally.lost, 0);
    EXPECT_EQ(tally.twice, 0);
    EXPECT_EQ(tally.deliveredNotInLog, 0);
}

class SaveFaultTest : public ::testing::Test {
protected:
    void SetUp() override { root_ = temp_.path(); }

    fs::path Work() const { return root_ / "work"; }
    fs::path Class() const { return root_ / "class"; }
    std::string Log() const { return Utf8(Work() / "rezultat.txt"); }

    // A pupil's working folder with its log and no outbox yet, and the
    // class folder.
    void Prepare() const
    {
        fs::remove_all(Work());
        fs::remove_all(Class());
        fs::create_directories(Work());
        fs::create_directories(Class() / "tmp");
        fs::create_directories(Class() / "new");
        WriteAll(Work() / "rezultat.txt", kEarlier);
    }

    ClassFolder FolderThrough(FileSystem& files) const
    {
        return ClassFolder(Utf8(Class()), Utf8(Work() / "outbox"), files);
    }

    // What a save said, and the delivery name it gave the run record.
    struct SaveRun {
        bool saved = false;
        std::string message;
        std::string name;
    };

    // The quiz's save of the entry `tag` with its run record, through
    // `files`; the class folder is out of reach meanwhile when `away`.
    SaveRun Save(FileSystem& files, const std::string& tag, bool away = false) const
    {
        if (away)
            fs::rename(Class(), root_ / "away");
        SaveRun run;
        try {
            FolderThrough(files).Save(Log(), SavedEntry(tag), 13,
                                      [&tag, &run](const std::string& name) {
                                          run.name = name;
                                          return RecordOf(tag, name);
                                      });
            run.saved = true;
        } catch (const Exception& e) {
            run.message = e.what();
        }
        if (away)
            fs::rename(root_ / "away", Class());
        return run;
    }

    // The next start of the program: what waits goes out.
    void Start(FileSystem& files) const { FolderThrough(files).DeliverWaiting(Log()); }

    // The log, the class folder, the outbox and the record file agree about
    // the entry `tag` of `save` after the last start. An entry the save
    // said would stay in the log only (neither the outbox nor the class
    // folder took it) is not counted lost.
    void CheckOutcome(const std::string& tag, const SaveRun& save, Tally& tally) const
    {
        const std::string entry = SavedEntry(tag);
        const std::string log = ReadAll(Work() / "rezultat.txt");
        ASSERT_TRUE(log == kEarlier || log == kEarlier + entry) << "the log: " << log;
        const bool inLog = log != kEarlier;
        int copies = 0;
        std::string deliveredName;
        for (const fs::path& file : FilesIn(Class() / "new")) {
            if (IsRecord(file))
                continue;
            EXPECT_EQ(ReadAll(file), entry) << "an entry nobody saved arrived";
            deliveredName = Utf8(file.filename());
            ++copies;
        }
        for (const fs::path& file : FilesIn(Class() / "new")) {
            if (!IsRecord(file))
                continue;
            const std::string stem = Utf8(file.stem());
            EXPECT_EQ(stem, deliveredName) << "a record without its entry";
            EXPECT_EQ(ReadAll(file), RecordOf(tag, stem));
        }
        // Named only once the entry was in the log and the save went on.
        if (copies > 0 && !save.name.empty()) {
            EXPECT_EQ(deliveredName, save.name);
        }
        const std::string local = ReadAll(Work() / kRunRecordFile);
        if (!inLog) {
            EXPECT_EQ(local, "") << "a record of a save that is not in the log";
        } else if (!local.empty()) {
            EXPECT_EQ(local, RecordOf(tag, save.name));
        }
        const bool onlyInTheLog = save.message.find(kOnlyInTheLog) != std::string::npos;
        EXPECT_TRUE(FilesIn(Work() / "outbox" / "tmp").empty()) << "left in the outbox";
        EXPECT_TRUE(FilesIn(Work() / "outbox" / "new").empty()) << "left in the outbox";
        ++tally.steps;
        tally.inLog += inLog;
        tally.onlyInTheLog += inLog && copies == 0 && onlyInTheLog;
        tally.lost += inLog && copies == 0 && !onlyInTheLog;
        tally.twice += copies > 1;
        tally.deliveredNotInLog += !inLog && copies > 0;
    }

    // The calls of a save that nothing disturbs.
    std::vector<FaultyFiles::Made> CallsOfASave(bool away) const
    {
        Prepare();
        FaultyFiles watching;
        EXPECT_EQ(Save(watching, "clean", away).saved, !away);
        return watching.made();
    }

    TemporaryFolder temp_{"savefault"};
    fs::path root_;
};

// Every call of a save, in turn, fails with a full disk, fails as forbidden,
// or stops the program; with the class folder there and out of reach. A
// save that says it saved has the entry in the log.
TEST_F(SaveFaultTest, SaveFailingOrStoppedAtEachStepIsDeliveredOnceIfLogged)
{
    struct Fault {
        const char* label;
        FilePlan::Action action;
        FileError error;
    };
    const Fault faults[] = {{"stopped", FilePlan::Action::Stop, {}},
                            {"disk full", FilePlan::Action::Fail, DiskFull()},
                            {"forbidden", FilePlan::Action::Fail, Forbidden()}};
    for (const bool away : {false, true}) {
        const std::vector<FaultyFiles::Made> calls = CallsOfASave(away);
        for (const Fault& fault : faults) {
            const std::string table =
                std::string(fault.label) + (away ? ", class folder away" : ", class folder there");
            SCOPED_TRACE(table);
            Tally tally;
            for (std::size_t n = 1; n <= calls.size(); ++n) {
                SCOPED_TRACE("at call " + std::to_string(n) + ": " + Describe(calls[n - 1]));
                Prepare();
                const std::string tag = "e" + std::to_string(n);
                FaultyFiles faulty({fault.action, FileCall::Any, static_cast<int>(n), fault.error});
                const SaveRun save = Save(faulty, tag, away);
                EXPECT_TRUE(faulty.faulted()) << "the save took another way";
                FaultyFiles next;
                Start(next);
                CheckOutcome(tag, save, tally);
                if (save.saved) {
                    EXPECT_EQ(ReadAll(Work() / "rezultat.txt"), kEarlier + SavedEntry(tag));
                }
                if (HasFatalFailure())
                    return;
            }
            ExpectClean(table.c_str(), tally);
        }
    }
}

// A save stopped at each of its steps, then the next start stopped at each
// of its own, then started again: nothing the first start left half-done
// is lost or doubled.
TEST_F(SaveFaultTest, StartUpStoppedAtEachStepAfterAStoppedSave)
{
    const std::size_t saveCalls = CallsOfASave(false).size();
    const fs::path saved = root_ / "saved";
    Tally tally;
    for (std::size_t s = 1; s <= saveCalls; ++s) {
        Prepare();
        const std::string tag = "e" + std::to_string(s);
        FaultyFiles stopping({FilePlan::Action::Stop, FileCall::Any, static_cast<int>(s), {}});
        const SaveRun save = Save(stopping, tag);
        fs::remove_all(saved);
        fs::create_directories(saved);
        fs::copy(Work(), saved / "work", fs::copy_options::recursive);
        fs::copy(Class(), saved / "class", fs::copy_options::recursive);
        for (int k = 1;; ++k) {
            SCOPED_TRACE("save stopped at " + std::to_string(s) + ", start at " +
                         std::to_string(k));
            fs::remove_all(Work());
            fs::remove_all(Class());
            fs::copy(saved / "work", Work(), fs::copy_options::recursive);
            fs::copy(saved / "class", Class(), fs::copy_options::recursive);
            FaultyFiles startStopping({FilePlan::Action::Stop, FileCall::Any, k, {}});
            Start(startStopping);
            FaultyFiles next;
            Start(next);
            CheckOutcome(tag, save, tally);
            if (HasFatalFailure())
                return;
            if (!startStopping.faulted())
                break;
        }
    }
    std::printf("start-up stopped after a stopped save: %d runs, %d lost, %d delivered twice, "
                "%d delivered though not in the log\n",
                tally.steps, tally.lost, tally.twice, tally.deliveredNotInLog);
    EXPECT_EQ(tally.lost, 0);
    EXPECT_EQ(tally.twice, 0);
    EXPECT_EQ(tally.deliveredNotInLog, 0);
}

// One failing call of a chosen kind and what the pupil reads, in Russian,
// naming the file or folder; where the entry is then, and after the next
// start. The calls are counted in a save without a run record: the first
// CreateNew, WriteAtEnd, Flush and Close are the outbox's copy of the
// entry, the second WriteAtEnd, Flush and Close the log's, the second
// CreateNew the delivery's into the class folder.
TEST_F(SaveFaultTest, AFailingCallIsReportedAndTheEntryEndsWhereTheLogSays)
{
    struct Case {
        const char* label;
        FileCall call;
        int nth;
        FileError error;
        std::function<std::string(const std::string& log, const std::string& folder)> message;
        bool inLog;
        bool deliveredAtOnce;
    };
    const std::string forbidden = SystemErrorText(EACCES);
    const std::string full = SystemErrorText(ENOSPC);
    const std::string kept = ". Результат сохранён на этом компьютере и будет отправлен туда";
    const std::vector<Case> cases = {
        {"the log cannot be opened", FileCall::Open, 1, Forbidden(),
         [&](auto& log, auto&) {
             return AppendErrorText(AppendFailure::AccessDenied, log, forbidden);
         },
         false, false},
        {"the log stays locked by another program",
         FileCall::Lock,
         1,
         {FileErrorKind::Busy, {}},
         [](auto& log, auto&) { return AppendErrorText(AppendFailure::Busy, log); },
         false,
         false},
        {"the log's write fails", FileCall::WriteAtEnd, 2, DiskFull(),
         [&](auto& log, auto&) { return AppendErrorText(AppendFailure::WriteFailed, log, full); },
         false, false},
        {"the log's flush fails", FileCall::Flush, 2, DiskFull(),
         [&](auto& log, auto&) { return AppendErrorText(AppendFailure::FlushFailed, log, full); },
         false, false},
        {"the log's close fails after the whole entry", FileCall::Close, 2, DiskFull(),
         [&](auto& log, auto&) { return AppendErrorText(AppendFailure::CloseFailed, log, full); },
         true, false},
        {"the outbox cannot take the entry", FileCall::CreateNew, 1, DiskFull(),
         [](auto&, auto&) { return std::string(); }, true, true},
        {"the class folder refuses the delivery", FileCall::CreateNew, 2, Forbidden(),
         [&](auto&, auto& folder) {
             return DeliveryErrorText(folder, "файл в «tmp» не создаётся: " + forbidden) + kept;
         },
         true, false},
        {"the delivery cannot be put into new", FileCall::LinkWithoutReplacing, 1, DiskFull(),
         [&](auto&, auto& folder) {
             return DeliveryErrorText(folder, "перенос в «new» не удался: " + full) + kept;
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Prepare();
        FaultyFiles faulty({FilePlan::Action::Fail, c.call, c.nth, c.error});
        std::string message;
        try {
            FolderThrough(faulty).Save(Log(), SavedEntry("one"), 13);
        } catch (const Exception& e) {
            message = e.what();
        }
        EXPECT_TRUE(faulty.faulted());
        const std::string expected = c.message(Log(), Utf8(Class()));
        EXPECT_EQ(message.substr(0, expected.size()), expected);
        EXPECT_EQ(message.empty(), expected.empty()) << message;
        EXPECT_EQ(ReadAll(Work() / "rezultat.txt"), kEarlier + (c.inLog ? SavedEntry("one") : ""));
        EXPECT_EQ(FilesIn(Class() / "new").size(), c.deliveredAtOnce ? 1u : 0u);
        FaultyFiles next;
        Start(next);
        EXPECT_EQ(FilesIn(Class() / "new").size(), c.inLog ? 1u : 0u);
        EXPECT_TRUE(FilesIn(Work() / "outbox" / "new").empty());
        EXPECT_TRUE(FilesIn(Work() / "outbox" / "tmp").empty());
    }
}

} // namespace
