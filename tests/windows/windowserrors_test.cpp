// Windows' error codes read in Russian, as the POSIX error numbers do, and
// a code without a text of its own is named.
#include "platform/windowserrors.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(WindowsErrors, FileErrorsShareThePosixTexts)
{
    const struct {
        DWORD code;
        const char* text;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, "нет такого файла или папки"},
        {ERROR_PATH_NOT_FOUND, "нет такого файла или папки"},
        {ERROR_ACCESS_DENIED, "доступ запрещён"},
        {ERROR_DISK_FULL, "на диске нет места"},
        {ERROR_WRITE_PROTECT, "диск доступен только для чтения"},
        {ERROR_SHARING_VIOLATION, "устройство или файл заняты"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(WindowsErrorText(entry.code), entry.text) << entry.code;
    }
}

TEST(WindowsErrors, AnUnknownCodeIsNamed)
{
    EXPECT_EQ(WindowsErrorText(4242), "системная ошибка Windows № 4242");
}

TEST(WindowsErrors, AFailedOpenReadsInRussian)
{
    const HANDLE file = CreateFileW(L"C:\\nonexistent-folder-of-the-test\\file", GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WindowsErrorText(GetLastError()), "нет такого файла или папки");
}
