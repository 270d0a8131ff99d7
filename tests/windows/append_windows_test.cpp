// The Windows saving code, run under wine: appending to the result log with
// the whole-file lock, programs saving at once and waiting for each other,
// the refusals, and delivery into a class folder.
#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "saving/deliveryname.h"
#include "saving/classfolder.h"
#include "base/errors.h"
#include "saving/logappend.h"
#include "base/appenderrors.h"
#include "windowsentry.h"

namespace fs = std::filesystem;

namespace {

const std::string kEarlier = std::string("old\r\n\0\xFF\xE8\r\n", 10) + std::string(90, 'x');

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

bool IsMessage(const std::string& what, AppendFailure failure, const std::string& path)
{
    return what.rfind(AppendErrorText(failure, path), 0) == 0;
}

fs::path HelperProgram()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).replace_filename(L"append_windows_helper.exe");
}

// A running append_windows_helper whose report comes through a pipe.
struct Helper {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
};

std::wstring Quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

// The helper with `arguments` (see append_windows_helper.cpp).
Helper StartHelper(const std::wstring& arguments)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    Helper helper;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return helper;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = Quoted(HelperProgram()) + L" " + arguments;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &helper.process)) {
        helper.output = readEnd;
    } else {
        CloseHandle(readEnd);
    }
    CloseHandle(writeEnd);
    return helper;
}

// A program saving `count` entries <prefix>-<n> once the file `go` exists.
Helper StartSaver(const fs::path& log, const std::wstring& prefix, int count, const fs::path& go)
{
    return StartHelper(Quoted(log) + L" " + prefix + L" " + std::to_wstring(count) + L" " +
                       Quoted(go));
}

// A program saving the entry `name`, which makes the file `ready` once it
// holds the lock and keeps it `milliseconds` more before it writes.
Helper StartSlowSaver(const fs::path& log, const std::wstring& name, int milliseconds,
                      const fs::path& ready)
{
    return StartHelper(L"hold " + Quoted(log) + L" " + name + L" " + std::to_wstring(milliseconds) +
                       L" " + Quoted(ready));
}

std::string FinishHelper(const Helper& helper)
{
    std::string report;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(helper.output, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        report.append(buffer, got);
    }
    CloseHandle(helper.output);
    WaitForSingleObject(helper.process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(helper.process.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(helper.process.hProcess);
    CloseHandle(helper.process.hThread);
    return report;
}

class WindowsSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir_ = fs::path(temp) / (L"zachet-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(GetTickCount64()));
        // A Cyrillic folder name: paths reach the system as UTF-16.
        dir_ /= L"\u0440\u0435\u0437\u0443\u043B\u044C\u0442\u0430\u0442\u044B";
        fs::create_directories(dir_);
        log_ = dir_ / L"rezultat.txt";
        WriteAll(log_, kEarlier);
    }
    void TearDown() override
    {
        SetFileAttributesW(log_.c_str(), FILE_ATTRIBUTE_NORMAL);
        std::error_code ignored;
        fs::remove_all(dir_.parent_path(), ignored);
    }

    // The log as another program holds it: opened with `share` and locked
    // whole; INVALID_HANDLE_VALUE (and a failure) when that did not work.
    HANDLE LockedByAnotherProgram(DWORD share) const
    {
        const HANDLE other = CreateFileW(log_.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED whole{};
        if (other != INVALID_HANDLE_VALUE &&
            !LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
            ADD_FAILURE() << "LockFileEx failed: " << GetLastError();
            CloseHandle(other);
            return INVALID_HANDLE_VALUE;
        }
        EXPECT_NE(other, INVALID_HANDLE_VALUE);
        return other;
    }

    fs::path dir_;
    fs::path log_;
};

TEST_F(WindowsSaveTest, TwoAppendsKeepEarlierBytesAndAddTheEntryTwice)
{
    AppendToExistingFile(Utf8(log_), EntryBytes("one"));
    AppendToExistingFile(Utf8(log_), EntryBytes("one"));
    EXPECT_EQ(ReadAll(log_), kEarlier + EntryBytes("one") + EntryBytes("one"));
}

TEST_F(WindowsSaveTest, MissingFileIsReportedAndNotCreated)
{
    for (const fs::path& path : {dir_ / L"none.txt", dir_ / L"no-dir" / L"rezultat.txt"}) {
        try {
            AppendToExistingFile(Utf8(path), EntryBytes("one"));
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_TRUE(IsMessage(e.what(), AppendFailure::NotFound, Utf8(path))) << e.what();
        }
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(WindowsSaveTest, ReadOnlyFileIsRefusedAndUnchanged)
{
    ASSERT_TRUE(SetFileAttributesW(log_.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        AppendToExistingFile(Utf8(log_), EntryBytes("one"));
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(IsMessage(e.what(), AppendFailure::AccessDenied, Utf8(log_))) << e.what();
    }
    EXPECT_EQ(ReadAll(log_), kEarlier);
}

TEST_F(WindowsSaveTest, DirectoryOfThatNameIsRefused)
{
    const fs::path path = dir_ / L"folder.txt";
    fs::create_directory(path);
    try {
        AppendToExistingFile(Utf8(path), EntryBytes("one"));
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(IsMessage(e.what(), AppendFailure::NotRegularFile, Utf8(path))) << e.what();
    }
}

// Programs saving into one log at the same moment share the file; the
// lock, not a sharing refusal, takes turns, and those waiting queue for it,
// so every save succeeds and each entry stands whole once.
struct Crowd {
    int programs;
    int savesEach;
};

void PrintTo(const Crowd& crowd, std::ostream* out)
{
    *out << crowd.programs << " programs x " << crowd.savesEach << " saves";
}

class ProgramsSavingAtOnceTest : public WindowsSaveTest,
                                 public ::testing::WithParamInterface<Crowd> {};

TEST_P(ProgramsSavingAtOnceTest, EveryoneGetsEveryEntryInWhole)
{
    const Crowd crowd = GetParam();
    const fs::path go = dir_ / L"go";
    std::vector<Helper> savers;
    for (int p = 0; p < crowd.programs; ++p) {
        savers.push_back(StartSaver(log_, L"p" + std::to_wstring(p), crowd.savesEach, go));
        ASSERT_NE(savers.back().output, nullptr);
    }
    WriteAll(go, "");
    std::string reports;
    for (const Helper& saver : savers)
        reports += FinishHelper(saver);
    EXPECT_EQ(reports.find("failed"), std::string::npos) << reports;

    std::map<std::string, int> left;
    for (int p = 0; p < crowd.programs; ++p) {
        for (int n = 0; n < crowd.savesEach; ++n) {
            ++left[EntryBytes("p" + std::to_string(p) + "-" + std::to_string(n))];
        }
    }
    const std::string log = ReadAll(log_);
    ASSERT_EQ(log.rfind(kEarlier, 0), 0u) << "earlier content changed";
    std::size_t at = kEarlier.size();
    while (at < log.size()) {
        const std::size_t end = log.find("\r\n\r\n", at);
        ASSERT_NE(end, std::string::npos) << "torn bytes at " << at;
        const std::string entry = log.substr(at, end + 4 - at);
        ASSERT_EQ(left[entry], 1) << "unknown or repeated: " << entry;
        --left[entry];
        at = end + 4;
    }
    for (const auto& [entry, count] : left)
        EXPECT_EQ(count, 0) << "missing: " << entry;
}

// Two programs taking turns closely, and a class of 32: every program but one
// waits in the queue at any moment.
INSTANTIATE_TEST_SUITE_P(Crowds, ProgramsSavingAtOnceTest,
                         ::testing::Values(Crowd{2, 100}, Crowd{32, 25}),
                         [](const ::testing::TestParamInfo<Crowd>& crowd) {
                             return std::to_string(crowd.param.programs) + "Programs";
                         });

// Another program holding the log too long, by its lock or by an open that
// the save cannot share, makes the save report the file busy after the
// wait and write nothing; once it lets go, the save goes in.
TEST_F(WindowsSaveTest, FileHeldTooLongIsReportedThenSavedOnceFree)
{
    struct Holder {
        const char* kind;
        std::function<HANDLE()> hold; // closing the handle lets go
    };
    const Holder holders[] = {
        {"locked", [&] { return LockedByAnotherProgram(FILE_SHARE_READ | FILE_SHARE_WRITE); }},
        {"opened unshared",
         [&] {
             return CreateFileW(log_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         }},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.kind);
        WriteAll(log_, kEarlier);
        const HANDLE other = holder.hold();
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        try {
            AppendToExistingFile(Utf8(log_), EntryBytes("waiting"));
            ADD_FAILURE() << "saved into a file held by another program";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.what(), AppendErrorText(AppendFailure::Busy, Utf8(log_)));
        }
        CloseHandle(other);
        EXPECT_EQ(ReadAll(log_), kEarlier);
        AppendToExistingFile(Utf8(log_), EntryBytes("after"));
        EXPECT_EQ(ReadAll(log_), kEarlier + EntryBytes("after"));
    }
}

// A save that gave up leaves nothing behind once the holder lets go: its
// request, still waiting where the system cannot cancel it, takes the lock,
// lets it go and closes its handle, so the log can be renamed (an open
// handle, not shared for deletion, would refuse that).
TEST_F(WindowsSaveTest, SaveThatGaveUpLeavesTheFileFreeOnceTheHolderLetsGo)
{
    const HANDLE other =
        LockedByAnotherProgram(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_THROW(AppendToExistingFile(Utf8(log_), EntryBytes("waiting")), EFOpenError);
    OVERLAPPED again{};
    UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &again);
    CloseHandle(other);

    const fs::path moved = dir_ / L"moved.txt";
    bool renamed = false;
    for (int i = 0; i < 10000 && !renamed; ++i) {
        renamed = MoveFileExW(log_.c_str(), moved.c_str(), 0);
        if (!renamed)
            Sleep(1);
    }
    EXPECT_TRUE(renamed) << "the log stays open";
    EXPECT_EQ(ReadAll(moved), kEarlier);
}

// A program ends normally while the request of its save that gave up still
// waits for the lock.
TEST_F(WindowsSaveTest, ProgramEndsWhileItsGivenUpRequestStillWaits)
{
    const HANDLE other = LockedByAnotherProgram(FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    const fs::path go = dir_ / L"go";
    WriteAll(go, "");
    const Helper saver = StartSaver(log_, L"late", 1, go);
    ASSERT_NE(saver.output, nullptr);
    // Returns once the program has ended.
    const std::string report = FinishHelper(saver);
    EXPECT_NE(report.find("failed late-0: " + AppendErrorText(AppendFailure::Busy, Utf8(log_))),
              std::string::npos)
        << report;
    OVERLAPPED again{};
    UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &again);
    CloseHandle(other);
    EXPECT_EQ(ReadAll(log_), kEarlier);
}

// Another program's save holds the log for half a second before it writes;
// a save or a reader that comes meanwhile waits for it in the queue and
// goes after it: the save's entry stands behind the other's, the reader
// sees it.
TEST_F(WindowsSaveTest, SaveAndReaderWaitForAnotherProgramsSaveAndGoAfterIt)
{
    struct Waiter {
        const char* kind;
        std::function<std::string()> wait; // returns what is in the log after
        std::string expected;
    };
    const std::string held = kEarlier + EntryBytes("held");
    const Waiter waiters[] = {
        {"save",
         [&] {
             AppendToExistingFile(Utf8(log_), EntryBytes("waiting"));
             return ReadAll(log_);
         },
         held + EntryBytes("waiting")},
        {"reader",
         [&] {
             const LockedLogReader reader(Utf8(log_));
             return reader.ReadAt(0, 1 << 20);
         },
         held},
    };
    for (const Waiter& waiter : waiters) {
        SCOPED_TRACE(waiter.kind);
        WriteAll(log_, kEarlier);
        const fs::path ready = dir_ / L"ready";
        fs::remove(ready);
        const Helper holder = StartSlowSaver(log_, L"held", 500, ready);
        ASSERT_NE(holder.output, nullptr);
        for (int i = 0; i < 10000 && !fs::exists(ready); ++i)
            Sleep(1);
        ASSERT_TRUE(fs::exists(ready)) << "the other program never took the lock";
        try {
            EXPECT_EQ(waiter.wait(), waiter.expected);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(FinishHelper(holder).rfind("saved held", 0), 0u);
    }
}

// The log cannot be replaced under a save: while the save waits for the
// lock its own handle, not shared for deletion, keeps any rename onto the
// log's name from succeeding, so the entry goes into the file at the path.
TEST_F(WindowsSaveTest, LogCannotBeReplacedWhileASaveWaitsForIt)
{
    // The other program shares the file for deletion too, so only the
    // save's own handle can stand in the way of a rename.
    const HANDLE other =
        LockedByAnotherProgram(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    std::string failure;
    std::thread save([&] {
        try {
            AppendToExistingFile(Utf8(log_), EntryBytes("waiting"));
        } catch (const Exception& e) {
            failure = e.what();
        }
    });
    // The save has the file open once opening it for deletion is refused.
    bool saverHasIt = false;
    for (int i = 0; i < 2000 && !saverHasIt; ++i) {
        const HANDLE probe = CreateFileW(log_.c_str(), DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) {
            saverHasIt = GetLastError() == ERROR_SHARING_VIOLATION;
        } else {
            CloseHandle(probe);
            Sleep(1);
        }
    }
    EXPECT_TRUE(saverHasIt) << "the save never opened the log";
    const fs::path replacement = dir_ / L"replacement.txt";
    WriteAll(replacement, "replacement\r\n");
    EXPECT_FALSE(MoveFileExW(replacement.c_str(), log_.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(MoveFileExW(log_.c_str(), (dir_ / L"moved.txt").c_str(), 0));

    OVERLAPPED again{};
    UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &again);
    CloseHandle(other);
    save.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(ReadAll(log_), kEarlier + EntryBytes("waiting"));
}

TEST_F(WindowsSaveTest, ClassFolderGetsEachEntryAndTheOutboxKeepsItWhileTheFolderIsMissing)
{
    const fs::path folder = dir_ / L"class";
    const ClassFolder classFolder(Utf8(folder), Utf8(dir_ / L"outbox"));
    EXPECT_THROW(classFolder.Save(Utf8(log_), EntryBytes("kept"), 13), EInOutError);
    EXPECT_FALSE(fs::is_empty(dir_ / L"outbox" / L"new"));

    fs::create_directories(folder / L"tmp");
    fs::create_directories(folder / L"new");
    classFolder.Save(Utf8(log_), EntryBytes("sent"), 23);

    std::map<std::string, int> tests;
    for (const auto& file : fs::directory_iterator(folder / L"new")) {
        const auto name = ParseDeliveryName(Utf8(file.path().filename()));
        ASSERT_TRUE(name) << Utf8(file.path());
        ++tests[ReadAll(file.path())];
        EXPECT_TRUE(name->testCode == 13 || name->testCode == 23);
        EXPECT_EQ(name->process, static_cast<long long>(GetCurrentProcessId()));
    }
    EXPECT_EQ(tests,
              (std::map<std::string, int>{{EntryBytes("kept"), 1}, {EntryBytes("sent"), 1}}));
    EXPECT_TRUE(fs::is_empty(folder / L"tmp"));
    EXPECT_TRUE(fs::is_empty(dir_ / L"outbox" / L"new"));
    EXPECT_TRUE(fs::is_empty(dir_ / L"outbox" / L"tmp"));
    EXPECT_EQ(ReadAll(log_), kEarlier + EntryBytes("kept") + EntryBytes("sent"));
}

// The run record: a line beside the log (after a torn one, on a line of its
// own) and "<name>.run" beside the entry in the class folder; a record file
// that is a directory leaves the save as it was.
TEST_F(WindowsSaveTest, RunRecordGoesBesideTheLogAndTheDeliveredEntry)
{
    const fs::path folder = dir_ / L"class";
    fs::create_directories(folder / L"tmp");
    fs::create_directories(folder / L"new");
    const fs::path records = dir_ / L"rezultat-hod.jsonl";
    WriteAll(records, "torn");
    const ClassFolder classFolder(Utf8(folder), Utf8(dir_ / L"outbox"));
    std::string name;
    classFolder.Save(Utf8(log_), EntryBytes("recorded"), 13, [&name](const std::string& given) {
        name = given;
        return "record " + given + "\n";
    });
    ASSERT_TRUE(ParseDeliveryName(name));
    EXPECT_EQ(ReadAll(records), "torn\nrecord " + name + "\n");
    EXPECT_EQ(ReadAll(folder / L"new" / fs::u8path(name)), EntryBytes("recorded"));
    EXPECT_EQ(ReadAll(folder / L"new" / fs::u8path(name + ".run")), "record " + name + "\n");
    EXPECT_TRUE(fs::is_empty(dir_ / L"outbox" / L"new"));

    fs::remove(records);
    fs::create_directories(records);
    EXPECT_NO_THROW(classFolder.Save(Utf8(log_), EntryBytes("unrecorded"), 13,
                                     [](const std::string& given) { return given + "\n"; }));
    EXPECT_EQ(ReadAll(log_), kEarlier + EntryBytes("recorded") + EntryBytes("unrecorded"));
}

} // namespace
