/*
 * Exercises LoadPictureFile with real files on disk: what a loaded JpegPicture reports, and which
 * exception and message a refused name or file raises. The tests share a fixture that writes
 * samples from EncodeJpeg into a temporary working folder, then load them by relative name. File
 * trouble is expected as EFOpenError, while an unsuitable extension or size is expected as
 * EInvalidGraphic. Messages are matched by fragments, the file name in guillemets and the reason,
 * so their remaining wording is free to change.
 */
#include "childprocess.h"
#include "files.h"
#include "base/errors.h"
#include "jpegsamples.h"
#include "thrownmessage.h"
#include "core/picture/jpegpicture.h"
#include "reading/picturefile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh working directory, since picture names are
// relative to it.
class PictureFiles : public ::testing::Test {
protected:
    static void Write(const std::string& utf8Name, const std::vector<unsigned char>& bytes)
    {
        // A path built from a std::u8string is defined to be UTF-8, so the Cyrillic names do not
        // depend on the platform's narrow encoding.
        WriteFile(fs::path(std::u8string(utf8Name.begin(), utf8Name.end())), bytes);
    }

private:
    WorkingFolder folder_{"picture"};
};

bool Mentions(const std::string& message, const std::string& text)
{
    return message.find(text) != std::string::npos;
}

} // namespace

TEST_F(PictureFiles, TakesSizeFromHeaderOfFileInWorkingDirectory)
{
    // Width and height differ, so a header read with the two swapped would fail.
    JpegOptions options;
    options.width = 24;
    options.height = 10;
    Write("вопрос 1.jpg", EncodeJpeg(options));

    const JpegPicture picture = LoadPictureFile("вопрос 1.jpg");
    EXPECT_FALSE(picture.empty());
    EXPECT_EQ(picture.width(), 24);
    EXPECT_EQ(picture.height(), 10);
    EXPECT_EQ(picture.name(), "вопрос 1.jpg");
    EXPECT_EQ(picture.decode().rowsDecoded, 10);
}

// A file of no bytes is a valid, empty picture: loading it does not throw, and decoding it gives
// no pixels and no error.
TEST_F(PictureFiles, ZeroLengthFileIsEmptyPicture)
{
    Write("empty.jpg", {});
    const JpegPicture picture = LoadPictureFile("empty.jpg");
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
    const JpegPicture::Decoded decoded = picture.decode();
    EXPECT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.rgb.empty());
}

TEST_F(PictureFiles, FileThatCannotBeReadRaisesOpenErrorNamingIt)
{
    fs::create_directory("папка.jpg");
    // The link has an acceptable .jpg name but leads to a device, so the refusal has to come from
    // the kind of file behind the link.
    fs::create_symlink("/dev/zero", "бесконечный.jpg");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"нет такого.jpg", "не найден"},
        {"папка.jpg", "папка"},
        {"бесконечный.jpg", "не обычный файл"}, // reading it would never end
    };
    for (const auto& c : cases) {
        const std::string message = ThrownMessage<EFOpenError>([&] { LoadPictureFile(c.name); });
        EXPECT_TRUE(Mentions(message, std::string("«") + c.name + "»")) << message;
        EXPECT_TRUE(Mentions(message, c.reason)) << message;
    }
}

TEST_F(PictureFiles, OversizedFileIsRefusedUnread)
{
    // Sparse: the size is there without the bytes being written.
    Write("huge.jpg", EncodeJpeg({}));
    // One byte over the cap is the smallest size to refuse; picturefile_test.cpp loads pictures
    // stretched to exactly kMaxPictureFileBytes. The file still begins with a valid JPEG, so its
    // size is the only reason to refuse it.
    fs::resize_file("huge.jpg", kMaxPictureFileBytes + 1);
    const std::string message = ThrownMessage<EInvalidGraphic>([] { LoadPictureFile("huge.jpg"); });
    EXPECT_TRUE(Mentions(message, "«huge.jpg»")) << message;
    EXPECT_TRUE(Mentions(message, "слишком велик")) << message;
}

// Root reads files regardless of permissions (as in CI), so there the load is
// tried by a child that has become an ordinary user.
TEST_F(PictureFiles, FileWithoutReadPermissionRaisesOpenError)
{
    Write("closed.jpg", EncodeJpeg({}));
    fs::permissions("closed.jpg", fs::perms::none);
    // The folder must stay open to the user, so only the file's own
    // permissions can refuse it.
    fs::permissions(".", fs::perms::others_exec, fs::perm_options::add);
    // The message stays empty if the load succeeds, so a missing error counts as a failure just as
    // a wrong one does.
    const auto tryLoad = [] {
        std::string message;
        try {
            LoadPictureFile("closed.jpg");
        } catch (const EFOpenError& error) {
            message = error.what();
        }
        return Mentions(message, "«closed.jpg»") && Mentions(message, "нет доступа");
    };
    // The folder is checked first, in the child itself: if the user could not enter it, the load
    // would fail for the folder's sake and say nothing about the file's permissions.
    const UserCheck result = RunAsOrdinaryUser([&] { return access(".", X_OK) == 0 && tryLoad(); });
    EXPECT_EQ(result, UserCheck::Passed) << "a wrong error, none, or no ordinary user to be";
}

TEST_F(PictureFiles, OtherPictureKindIsRefusedBeforeFileIsOpened)
{
    // Real JPEGs under foreign names are refused too: only the name counts.
    Write("real.png", EncodeJpeg({}));
    Write("real.bmp", EncodeJpeg({}));
    // Three outcomes are told apart: an unknown extension, none at all, and a known kind that is
    // not supported. The upper-case ICO shows that case does not matter.
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.png", "Неизвестное расширение"},
        {"missing.txt", "Неизвестное расширение"},
        {"missing", "нет расширения"},
        {"real.png", "Неизвестное расширение"},
        {"missing.bmp", "не поддерживается"},
        {"missing.ICO", "не поддерживается"},
        {"missing.emf", "не поддерживается"},
        {"missing.wmf", "не поддерживается"},
        {"real.bmp", "не поддерживается"},
    };
    for (const auto& c : cases) {
        const std::string message =
            ThrownMessage<EInvalidGraphic>([&] { LoadPictureFile(c.name); });
        EXPECT_TRUE(Mentions(message, std::string("«") + c.name + "»")) << message;
        EXPECT_TRUE(Mentions(message, c.reason)) << message;
        // An absent .jpg is reported as "не найден", so a missing.* name without those words was
        // judged by its extension before the file was looked for.
        EXPECT_FALSE(Mentions(message, "не найден")) << message;
    }
}
