/*
 * Turns a path into a log reading plus an error or a notice for the teacher. ReadResults picks the
 * route: anything that is not a directory goes to ReadLogFile, a class folder to its own reader,
 * and another folder is searched for a log file. An error returns early with an empty log, while a
 * notice goes along with whatever was read.
 */
#include "results/resultsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "fileerrors.h"
#include "results/classfolderreader.h"

namespace {

constexpr qint64 kCountChunk = 1 << 20;

// Lines in the first `length` bytes of the open file.
int CountLines(QFile& file, qint64 length)
{
    int lines = 0;
    file.seek(0);
    while (length > 0) {
        const QByteArray chunk = file.read(std::min(length, kCountChunk));
        // An empty chunk means the end of the file or a failed read. Without this exit `length`
        // would stop shrinking and the loop would not end.
        if (chunk.isEmpty()) break;
        lines += int(chunk.count('\n'));
        length -= chunk.size();
    }
    return lines;
}

// Adding half a megabyte before the shift rounds to the nearest: 1572864 bytes (1.5 MB) give 2.
QString Megabytes(qint64 bytes) { return QString::number((bytes + (1 << 19)) >> 20); }

ResultsReading ReadLogFile(const QString& path, const DateReading& dates, qint64 maxBytes)
{
    ResultsReading result;
    QFile file(path);
    if (!file.exists()) {
        result.error = QStringLiteral("Файл %1 не найден").arg(QuotedPath(path));
        return result;
    }
    // Cleared first so that a code left by an earlier call is not taken for the cause, and copied
    // right after the failure, before other calls can overwrite it.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int reason = errno;
        result.error = QStringLiteral("Не удалось открыть файл %1: %2").arg(QuotedPath(path), FileFailureText(file, reason));
        return result;
    }
    const qint64 size = file.size();
    qint64 start = 0;
    int firstLine = 1;
    if (size > maxBytes) {
        // From the first whole line inside the last maxBytes.
        file.seek(size - maxBytes);
        const QByteArray probe = file.read(std::min<qint64>(maxBytes, kCountChunk));
        const qsizetype newline = probe.indexOf('\n');
        // With size 100, maxBytes 40 and a newline at index 4 of the probe, start is 60 + 5 = 65.
        // When the probe holds no newline, reading starts in the middle of a line.
        start = size - maxBytes + (newline < 0 ? 0 : newline + 1);
        // The newlines before `start` are the lines skipped, so the next line has that number plus
        // one.
        firstLine = CountLines(file, start) + 1;
        result.notice = QStringLiteral("Файл очень большой (%1 МБ): показаны записи из его последних %2 МБ, начиная со строки %3")
                            .arg(Megabytes(size), Megabytes(size - start)).arg(firstLine);
        file.seek(start);
    }
    const QByteArray bytes = file.readAll();
    result.log = ReadLog(std::string_view(bytes.constData(), std::size_t(bytes.size())), dates, firstLine);
    if (bytes.isEmpty() && start == 0) {
        result.notice = QStringLiteral("Файл %1 пуст: записей пока нет").arg(QuotedPath(path));
    } else if (result.log.entries.empty()) {
        result.notice = QStringLiteral("В файле %1 нет ни одной записи результатов: это не журнал результатов теста?")
                            .arg(QuotedPath(path));
    }
    return result;
}

}  // namespace

QString QuotedPath(const QString& path)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

ResultsReading ReadResults(const QString& path, const DateReading& dates, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.isDir()) return ReadLogFile(path, dates, maxBytes);
    if (!IsClassFolder(path)) {
        const QString log = QDir(path).filePath(QStringLiteral("rezultat.txt"));
        if (QFileInfo::exists(log)) return ReadLogFile(log, dates, maxBytes);
        ResultsReading result;
        result.error = QStringLiteral("В папке %1 нет ни журнала «rezultat.txt», ни папки класса (new/)").arg(QuotedPath(path));
        return result;
    }
    ResultsReading result;
    result.classFolder = true;
    result.log = ReadClassFolder(path, dates);
    // Damaged blocks alone are enough to suppress this notice: the folder is not empty then.
    if (result.log.entries.empty() && result.log.damaged.empty()) {
        result.notice = QStringLiteral("В папке класса %1 пока нет результатов").arg(QuotedPath(path));
    }
    return result;
}
