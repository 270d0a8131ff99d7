/*
 * Moves tests between disk and memory. A read opens the path once, refuses links and files above
 * the limit before any buffer is allocated, and hands the bytes to the container reader. A write
 * goes the other way: the container is built in memory first and then replaces the file as a
 * whole. Failures noticed here leave as ETestFileError.
 */
#include "testfile/testfiles.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include "base/errors.h"
#include "core/fileerrors.h"
#include "saving/delivery.h"
#include "platform/readonlyfile.h"
#include "testfile/testcontainer.h"
#include "testfile/testfileerror.h"

namespace {

[[noreturn]] void Refuse(const QString& path, const QString& why)
{
    throw ETestFileError(QStringLiteral("Файл «%1»: %2").arg(path, why).toStdString());
}

QString OpenFailureText(OpenFailure failure)
{
    switch (failure) {
    case OpenFailure::NotFound: return QStringLiteral("файл не найден");
    case OpenFailure::AccessDenied: return QStringLiteral("нет доступа");
    case OpenFailure::Directory: return QStringLiteral("это папка, а не файл");
    case OpenFailure::SymbolicLink: return QStringLiteral("это символическая ссылка, а не файл");
    case OpenFailure::NotRegularFile: return QStringLiteral("это не обычный файл");
    case OpenFailure::None:
    case OpenFailure::Other: break;
    }
    return QStringLiteral("файл недоступен");
}

} // namespace

QByteArray ReadBoundedFile(const QString& path, std::int64_t maxBytes)
{
    const ReadOnlyFile file(path.toStdString(), Links::Refuse);
    if (file.failure() != OpenFailure::None)
        Refuse(path, OpenFailureText(file.failure()));
    // The shift turns the limit into whole MiB for the message: 67108864 bytes are shown as 64.
    if (file.size() > std::uint64_t(maxBytes))
        Refuse(path,
               QStringLiteral("файл больше %1 МиБ (%2 байт)").arg(maxBytes >> 20).arg(file.size()));
    QByteArray bytes(qsizetype(file.size()), Qt::Uninitialized);
    std::uint64_t done = 0;
    // A read may deliver less than was asked for, so each pass goes on at offset done with what
    // remains.
    while (done < file.size()) {
        const std::optional<std::size_t> read = file.ReadAt(
            done, reinterpret_cast<unsigned char*>(bytes.data()) + done, file.size() - done);
        if (!read)
            Refuse(path, QStringLiteral("ошибка чтения"));
        if (*read == 0)
            break; // cut short while being read: what is there is all there is
        done += *read;
    }
    // The buffer was allocated uninitialized at the full size, so a tail that was never filled
    // must be cut off.
    bytes.truncate(qsizetype(done));
    return bytes;
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Cleared so that an errno seen after a failure does not come from an earlier call.
    errno = 0;
    // Unbuffered, so a full disk fails the write itself: through Qt's buffer
    // a small file's failed flush went unseen and left it empty.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Refuse(path, FileFailureText(file, errno));
    errno = 0;
    // After a short write commit() is not called, and QSaveFile drops its temporary file, leaving
    // the old one in place.
    if (file.write(bytes) != bytes.size() || !file.commit())
        Refuse(path, FileFailureText(file, errno));
    // The new file is already in place here, so an error means only that the folder could not be
    // flushed.
    try {
        SyncFolder(QFileInfo(path).absolutePath().toStdString());
    } catch (const EInOutError& error) {
        throw ETestFileError(error.what());
    }
}

Test ReadTestFile(const QString& path)
{
    return ReadTestContainer(ReadBoundedFile(path, kMaxTestFileBytes), path);
}

void WriteTestFile(const Test& test, const QString& path)
{
    WriteFileAtomically(path, WriteTestContainer(test, path));
}
