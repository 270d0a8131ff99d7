/*
 * Turns a failed file operation into text, taking the errno value first and the QFileDevice error
 * kind only when that value is 0.
 */
#include "core/fileerrors.h"

#include "base/systemerrors.h"

namespace {

QString KindText(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::ReadError: return QStringLiteral("ошибка чтения");
    case QFileDevice::WriteError: return QStringLiteral("ошибка записи");
    case QFileDevice::ResourceError: return QStringLiteral("не хватает ресурсов системы");
    case QFileDevice::OpenError: return QStringLiteral("файл не открывается");
    case QFileDevice::AbortError: return QStringLiteral("операция прервана");
    case QFileDevice::TimeOutError: return QStringLiteral("истекло время ожидания");
    case QFileDevice::RemoveError: return QStringLiteral("файл не удаляется");
    case QFileDevice::RenameError: return QStringLiteral("файл не переименовывается");
    case QFileDevice::PositionError: return QStringLiteral("ошибка перемещения в файле");
    case QFileDevice::ResizeError: return QStringLiteral("размер файла не меняется");
    case QFileDevice::PermissionsError: return QStringLiteral("права доступа не меняются");
    case QFileDevice::CopyError: return QStringLiteral("файл не копируется");
    // NoError, FatalError and UnspecifiedError have no case of their own and end here, so the
    // caller gets a non-empty text for them too.
    default: return QStringLiteral("неизвестная ошибка");
    }
}

} // namespace

QString FileFailureText(const QFileDevice& file, int errorNumber)
{
    if (errorNumber != 0) {
        return QString::fromStdString(SystemErrorText(errorNumber));
    }
    // QFileDevice keeps only its latest error, and later operations can clear or replace it, so
    // ask for the text before using `file` again.
    return KindText(file.error());
}
