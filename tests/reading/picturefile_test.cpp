// Picture files are opened once, without waiting, and only the part of them
// that decoding needs is ever held.
#include "reading/picturefile.h"
#include "files.h"
#include "base/errors.h"
#include "jpegsamples.h"
#include "core/picture/jpegpicture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Set by a test: the next open of `target` first moves `replacement` into its
// place, as someone racing the program could between a check and the open.
struct Swap {
    std::string target;
    std::string replacement;
    bool done = false;
} swap;

} // namespace

// Stands in for the C library's open in this test program; everything else
// goes on to the real one.
extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (!swap.target.empty() && swap.target == path) {
        swap.done = std::rename(swap.replacement.c_str(), path) == 0;
        swap.target.clear();
    }
    using Open = int (*)(const char*, int, ...);
    static const auto realOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    return realOpen(path, flags, mode);
}

namespace {

class PictureFile : public ::testing::Test {
protected:
private:
    WorkingFolder folder_{"picturefile"};
};

// Runs `load` in a child that the alarm ends if it blocks. True when the
// child finished and `load` said yes.
template <class Load>
::testing::AssertionResult FinishesAndHolds(Load load)
{
    const pid_t child = fork();
    if (child < 0)
        return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        alarm(10);
        _exit(load() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "blocked: ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "finished, but not as expected";
    return ::testing::AssertionSuccess();
}

bool RefusedAsNotARegularFile(const std::string& name)
{
    try {
        LoadPictureFile(name);
    } catch (const EFOpenError& error) {
        const std::string message = error.what();
        return message.find("«" + name + "»") != std::string::npos &&
               message.find("это не обычный файл") != std::string::npos;
    }
    return false;
}

long long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

// A 40 × 40 picture with `headerPadding` bytes of application markers before
// its frame, and the file stretched to the size cap after its end.
void WritePaddedPicture(const std::string& name, std::size_t headerPadding)
{
    JpegOptions options;
    options.width = 40;
    options.height = 40;
    std::vector<unsigned char> jpeg = EncodeJpeg(options);
    std::vector<unsigned char> markers;
    for (std::size_t added = 0; added < headerPadding; added += 65535 + 2) {
        markers.insert(markers.end(), {0xFF, 0xE9, 0xFF, 0xFF});
        markers.resize(markers.size() + 65533, 0x5A);
    }
    jpeg.insert(jpeg.begin() + 2, markers.begin(), markers.end());
    WriteFile(name, jpeg);
    fs::resize_file(name, kMaxPictureFileBytes);
}

} // namespace

TEST_F(PictureFile, AFifoUnderThePictureNameIsRefusedWithoutWaitingForAWriter)
{
    ASSERT_EQ(mkfifo("труба.jpg", 0600), 0);
    EXPECT_TRUE(FinishesAndHolds([] { return RefusedAsNotARegularFile("труба.jpg"); }));
}

TEST_F(PictureFile, AFifoSwappedInJustBeforeTheOpenIsRefusedWithoutWaiting)
{
    WriteFile("ответ.jpg", EncodeJpeg({}));
    ASSERT_EQ(mkfifo("подмена", 0600), 0);
    EXPECT_TRUE(FinishesAndHolds([] {
        swap = {"ответ.jpg", "подмена", false};
        return RefusedAsNotARegularFile("ответ.jpg") && swap.done;
    }));
}

TEST_F(PictureFile, ThreePaddedPicturesHoldOnlyWhatDecodingNeeds)
{
    const char* names[] = {"1.jpg", "2.jpg", "3.jpg"};
    for (const char* name : names)
        WritePaddedPicture(name, 4 * 1024 * 1024);

    const long long before = PeakResidentKiB();
    ASSERT_GT(before, 0);
    std::vector<JpegPicture> pictures;
    for (const char* name : names)
        pictures.push_back(LoadPictureFile(name));
    for (const JpegPicture& picture : pictures) {
        const JpegPicture::Decoded decoded = picture.decode();
        EXPECT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.rowsDecoded, 40);
    }
    // Holding the files would take 3 × 48 MB; reading them a chunk at a time
    // takes a few hundred kilobytes.
    EXPECT_LT(PeakResidentKiB() - before, 8 * 1024);
}

TEST_F(PictureFile, TheDecodeReadsTheFileOpenedAtLoadNotTheName)
{
    JpegOptions red;
    red.colour = {250, 0, 0, 0};
    JpegOptions blue = red;
    blue.colour = {0, 0, 250, 0};
    WriteFile("вопрос.jpg", EncodeJpeg(red));
    WriteFile("другой.jpg", EncodeJpeg(blue));
    const JpegPicture picture = LoadPictureFile("вопрос.jpg");
    fs::rename("другой.jpg", "вопрос.jpg");

    const JpegPicture::Decoded decoded = picture.decode();
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.rowsDecoded, red.height);
    EXPECT_GT(decoded.rgb[0], 240);
    EXPECT_LT(decoded.rgb[2], 10);
}
