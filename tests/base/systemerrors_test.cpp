// Every report about a file speaks Russian: the system's error numbers map to
// our texts, and a number without one is named, never left in English.
#include "base/systemerrors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

namespace {

// Tests ASCII letters only. The bytes of Cyrillic in UTF-8 all lie above 0x7F, so they never
// match, whether char is signed or not.
bool HasLatinLetter(const std::string& text)
{
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            return true;
        }
    }
    return false;
}

// The reasons a save, a delivery or a read of the results meets.
const int kFileErrors[] = {ENOENT,       EACCES,  EPERM,   ENOSPC,    EDQUOT,       EROFS,
                           EIO,          EISDIR,  ENOTDIR, ELOOP,     ENAMETOOLONG, EEXIST,
                           EBUSY,        ETXTBSY, EMFILE,  ENFILE,    ENOMEM,       EFBIG,
                           EINTR,        EAGAIN,  ESTALE,  ETIMEDOUT, EHOSTDOWN,    EHOSTUNREACH,
                           ECONNREFUSED, ENOLCK,  EXDEV,   ENOTEMPTY, EINVAL};

} // namespace

TEST(SystemErrors, EveryFileErrorHasARussianTextOfItsOwn)
{
    for (const int number : kFileErrors) {
        const std::string text = SystemErrorText(number);
        // The checks below don't stop the loop, so the trace tells which number failed and with
        // what text.
        SCOPED_TRACE(std::to_string(number) + ": " + text);
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(HasLatinLetter(text));
        // The general text is neither empty nor Latin and would pass both checks above; its "№"
        // gives it away.
        EXPECT_EQ(text.find("№"), std::string::npos) << "fell back to the general text";
    }
}

TEST(SystemErrors, TheCommonReasonsSayWhatHappened)
{
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {ENOENT, "нет такого файла или папки"},
        {EACCES, "доступ запрещён"},
        {ENOSPC, "на диске нет места"},
        {EROFS, "диск доступен только для чтения"},
        {EISDIR, "это папка, а не файл"},
        {ELOOP, "слишком много символических ссылок в пути"},
    };
    for (const auto& entry : cases) {
        // Compares characters, not pointers: the wording must match byte for byte.
        EXPECT_EQ(SystemErrorText(entry.number), entry.text);
    }
}

TEST(SystemErrors, DistinctReasonsReadDifferently)
{
    std::set<std::string> texts;
    for (const int number :
         {ENOENT, EACCES, EPERM, ENOSPC, EDQUOT, EROFS, EIO, EISDIR, ENOTDIR, EEXIST}) {
        texts.insert(SystemErrorText(number));
    }
    // The set drops repeats, so two of the ten numbers sharing a text would leave 9.
    EXPECT_EQ(texts.size(), 10U);
}

TEST(SystemErrors, AnUnknownNumberIsNamed)
{
    // Zero and negative numbers take the general text too, sign included: -1 ends in "№ -1".
    for (const int number : {0, -1, 4242}) {
        EXPECT_EQ(SystemErrorText(number), "системная ошибка № " + std::to_string(number));
    }
}

TEST(SystemErrors, AFailedOpenReadsInRussian)
{
    // Cleared so that a number left by an earlier call can't pass for the one fopen sets.
    errno = 0;
    // Stops the test if the open succeeds, since errno would then say nothing about it.
    ASSERT_EQ(std::fopen("/nonexistent-folder-of-the-test/file", "r"), nullptr);
    EXPECT_EQ(SystemErrorText(errno), "нет такого файла или папки");
}
