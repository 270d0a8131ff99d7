#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "files.h"
#include "childprocess.h"
#include "base/errors.h"
#include "platform/startup.h"
#include "saving/logappend.h"
#include "base/appenderrors.h"
#include "core/resultlog/logentry.h"

namespace fs = std::filesystem;

namespace {

const std::string kEntry = ComposeLogEntry("15.01.2006", "ученик", 22, 95, 80);
// Earlier content with bytes a careless rewrite would spoil.
const std::string kEarlier = std::string("old\r\n\0\xFF\xE8\r\n", 10) + std::string(90, 'x');

// True when `what` is the message for `failure` on `path`, with or without
// the system's reason after it.
bool IsMessage(const std::string& what, AppendFailure failure, const std::string& path)
{
    return what.starts_with(AppendErrorText(failure, path));
}

// Exit codes of a forked child that tries an append which must fail.
enum ChildOutcome {
    kRightError = 0,
    kNoError = 10,
    kWrongMessage = 11,
    kWrongErrorClass = 12,
    kSetupFailed = 13,
};

template <class Expected>
int TryFailingAppend(const std::string& path, AppendFailure failure)
{
    try {
        AppendToExistingFile(path, kEntry);
        return kNoError;
    } catch (const Expected& e) {
        return IsMessage(e.what(), failure, path) ? kRightError : kWrongMessage;
    } catch (...) {
        return kWrongErrorClass;
    }
}

// The child leaves with _exit, so it never runs the parent's test machinery.
void ExpectChildReportedRightError(int code)
{
    EXPECT_EQ(code, kRightError)
        << "-1 ended by a signal, 10 no error, 11 wrong message, 12 wrong error class, "
           "13 setup failed";
}

class AppendToExistingFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = temp_.path();
        // Reachable by the unprivileged user of the read-only case.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec |
                                  fs::perms::others_exec | fs::perms::group_read |
                                  fs::perms::others_read);
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    TemporaryFolder temp_{"resultlog"};
    fs::path dir_;
};

TEST_F(AppendToExistingFileTest, TwoAppendsKeepEarlierBytesAndAddTheEntryTwice)
{
    const std::string path = PathOf("rezultat.txt");
    WriteAll(path, kEarlier);

    AppendToExistingFile(path, kEntry);
    EXPECT_EQ(ReadAll(path), kEarlier + kEntry);
    AppendToExistingFile(path, kEntry);
    EXPECT_EQ(ReadAll(path), kEarlier + kEntry + kEntry);
}

TEST_F(AppendToExistingFileTest, MissingFileIsReportedAndNotCreated)
{
    WriteAll(PathOf("plain"), "x");
    for (const char* name : {"rezultat.txt", "no-such-dir/rezultat.txt", "plain/rezultat.txt"}) {
        const std::string path = PathOf(name);
        try {
            AppendToExistingFile(path, kEntry);
            ADD_FAILURE() << name << ": no error";
        } catch (const EFOpenError& e) {
            EXPECT_TRUE(IsMessage(e.what(), AppendFailure::NotFound, path)) << e.what();
        }
        EXPECT_FALSE(fs::exists(path)) << name;
    }
}

TEST_F(AppendToExistingFileTest, DirectoryOfThatNameIsRefusedAndLeftEmpty)
{
    const std::string path = PathOf("rezultat.txt");
    fs::create_directory(path);
    try {
        AppendToExistingFile(path, kEntry);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(IsMessage(e.what(), AppendFailure::NotRegularFile, path)) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_empty(path));
}

// Without a reader the open itself must fail rather than wait; with a reader
// the file kind must be checked before anything is written.
TEST_F(AppendToExistingFileTest, FifoOfThatNameIsRefusedWithoutWaitingOrWriting)
{
    const std::string path = PathOf("rezultat.txt");
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "with reader" : "without reader");
        const int reader = withReader ? open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        ASSERT_EQ(withReader, reader >= 0);

        // In a child, so an open that waits for a reader is ended by the
        // alarm instead of hanging the suite.
        const int code = RunInChild([&path] {
            alarm(60);
            return TryFailingAppend<EFOpenError>(path, AppendFailure::NotRegularFile);
        });
        ExpectChildReportedRightError(code);

        if (withReader) {
            char byte = 0;
            EXPECT_LE(read(reader, &byte, 1), 0) << "bytes reached the FIFO";
            close(reader);
        }
    }
}

// CI runs as root, for whom permissions do not stop a write, so the attempt
// is made by a child that has become an ordinary user.
TEST_F(AppendToExistingFileTest, ReadOnlyFileIsRefusedAndUnchanged)
{
    const std::string path = PathOf("rezultat.txt");
    WriteAll(path, kEarlier);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const int code = RunInChild([&path] {
        if (geteuid() == 0 && !BecomeUser(65534, 65534)) {
            return int{kSetupFailed};
        }
        // If the file cannot even be read, the refusal would prove nothing.
        if (access(path.c_str(), R_OK) != 0) {
            return int{kSetupFailed};
        }
        return TryFailingAppend<EFOpenError>(path, AppendFailure::AccessDenied);
    });

    ExpectChildReportedRightError(code);
    EXPECT_EQ(ReadAll(path), kEarlier);
}

// A file-size limit is the one failure the kernel lets a test cause in the
// middle of a write: the limit falls inside the entry, or the file is
// already at it. Each runs in a child so the limit stays there.
TEST_F(AppendToExistingFileTest, FileSizeLimitLeavesTheFileAsItWas)
{
    struct LimitCase {
        const char* label;
        rlim_t roomLeft;
    };
    ASSERT_GT(kEntry.size(), 10u);
    for (const LimitCase& c : {LimitCase{"inside_entry", 10}, LimitCase{"at_limit", 0}}) {
        SCOPED_TRACE(c.label);
        const std::string path = PathOf(std::string(c.label) + ".txt");
        WriteAll(path, kEarlier);

        const int code = RunInChild([&path, &c] {
            PlatformInit();
            rlimit limit{};
            if (getrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return int{kSetupFailed};
            }
            limit.rlim_cur = kEarlier.size() + c.roomLeft;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return int{kSetupFailed};
            }
            return TryFailingAppend<EInOutError>(path, AppendFailure::WriteFailed);
        });

        ExpectChildReportedRightError(code);
        EXPECT_EQ(ReadAll(path), kEarlier);
    }
}

} // namespace
