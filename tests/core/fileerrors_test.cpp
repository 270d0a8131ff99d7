// A failed Qt file operation is explained in Russian, from the system's
// reason where it left one.
#include "core/fileerrors.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

#include "qtfolder.h"

// Each case is opened in a way that must fail, and the Russian text is then matched exactly. The
// folder opened for writing shows that a path which exists has its own reason, different from a
// missing one.
TEST(FileErrors, AFailedOpenGivesTheSystemsReason)
{
    const QtTemporaryFolder folder;
    const struct {
        QString path;
        QIODevice::OpenMode mode;
        const char* text;
    } cases[] = {
        {folder.filePath(QStringLiteral("missing")), QIODevice::ReadOnly,
         "нет такого файла или папки"},
        {folder.path(), QIODevice::WriteOnly, "это папка, а не файл"},
        {folder.filePath(QStringLiteral("missing/file")), QIODevice::WriteOnly,
         "нет такого файла или папки"},
    };
    for (const auto& entry : cases) {
        QFile file(entry.path);
        // Cleared first, so a value left by an earlier call can't pass for the reason of this
        // open.
        errno = 0;
        ASSERT_FALSE(file.open(entry.mode)) << entry.path.toStdString();
        // Copied at once, because later library calls, even those building the text, may overwrite
        // errno.
        const int reason = errno;
        EXPECT_EQ(FileFailureText(file, reason), QString::fromUtf8(entry.text))
            << entry.path.toStdString();
    }
}

TEST(FileErrors, WithoutASystemReasonTheKindOfFailureIsSaid)
{
    QFile file(QStringLiteral("/nonexistent-folder-of-the-test/file"));
    ASSERT_FALSE(file.open(QIODevice::ReadOnly));
    // The open did fail, but passing 0 stands for a system that left no reason, so the text falls
    // back to the kind of error the file itself holds.
    EXPECT_EQ(FileFailureText(file, 0), QStringLiteral("файл не открывается"));
    // Never opened, so the file holds no error and there is neither a reason nor a kind to name.
    QFile unused;
    EXPECT_EQ(FileFailureText(unused, 0), QStringLiteral("неизвестная ошибка"));
}
