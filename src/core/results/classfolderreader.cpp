/*
 * Gathers a folder of separately delivered entry files into one LogReading. ReadClassFolder walks
 * the subfolders, passes over names that ParseDeliveryName rejects and hands the rest to ReadOne,
 * which parses the bytes with ReadLog and appends to the shared result. An unreadable file or
 * subfolder becomes a DamagedBlock and the reading goes on. Entries are sorted once at the end;
 * damage stays in the order met.
 */
#include "results/classfolderreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "classfolder/deliveryname.h"
#include "fileerrors.h"

namespace {

// A delivered entry is under 200 bytes; anything far bigger is not one and
// is not read whole.
constexpr qint64 kMaxEntryFile = 64 * 1024;

// Both line numbers stay 0, since the problem concerns the file or folder as a whole.
DamagedBlock FileProblem(const QString& file, const QString& reason)
{
    DamagedBlock block;
    block.file = file;
    block.reason = reason;
    return block;
}

void ReadOne(const QString& path, const QString& fileName, const DeliveryName& name,
             const DateReading& dates, LogReading& out)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        // Saved at once, because the exists() call below may overwrite errno.
        const int reason = errno;
        // Gone between listing and reading (moved to cur/ meanwhile) or not ours to read.
        if (file.exists()) out.damaged.push_back(FileProblem(fileName, QStringLiteral("файл не читается: ") + FileFailureText(file, reason)));
        return;
    }
    const QByteArray bytes = file.read(kMaxEntryFile);
    LogReading one = ReadLog(std::string_view(bytes.constData(), std::size_t(bytes.size())), dates);
    // ReadLog sees only bytes, so the file name is filled in here.
    for (DamagedBlock& block : one.damaged) {
        block.file = fileName;
        out.damaged.push_back(std::move(block));
    }
    if (one.entries.size() > 1) {
        out.damaged.push_back(FileProblem(fileName, QStringLiteral("в файле больше одной записи; показана первая")));
    }
    // An empty or blank file ends here without even a damage report.
    if (one.entries.empty()) return;
    ResultEntry entry = std::move(one.entries.front());
    entry.file = fileName;
    entry.testCode = name.testCode;
    entry.computer = QString::fromStdString(name.computer);
    entry.user = QString::fromStdString(name.user);
    entry.deliveredAt = name.seconds;
    out.entries.push_back(std::move(entry));
}

}  // namespace

const QStringList& DeliveredSubfolders()
{
    // "new" must come first: a file moved to "cur" after "new" was listed is still met when "cur"
    // is listed.
    static const QStringList subfolders = {QStringLiteral("new"), QStringLiteral("cur")};
    return subfolders;
}

bool IsClassFolder(const QString& folder)
{
    const QDir dir(folder);
    return std::any_of(DeliveredSubfolders().begin(), DeliveredSubfolders().end(),
                       [&](const QString& sub) { return dir.exists(sub); });
}

LogReading ReadClassFolder(const QString& folder, const DateReading& dates)
{
    LogReading reading;
    for (const QString& sub : DeliveredSubfolders()) {
        const QDir dir(QDir(folder).filePath(sub));
        // Without this check an unlistable folder would look like an empty one.
        if (dir.exists() && !QFileInfo(dir.path()).isReadable()) {
            // Pupils may not list it; the teacher's account must be able to.
            reading.damaged.push_back(FileProblem(sub + QLatin1Char('/'), QStringLiteral("нет прав на чтение списка папки")));
            continue;
        }
        for (const QString& fileName : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            const auto name = ParseDeliveryName(fileName.toStdString());
            if (!name) continue;
            ReadOne(dir.filePath(fileName), fileName, *name, dates, reading);
        }
    }
    // Names begin with the delivery time, but a plain name order would put
    // 1000000000 before 999999999.
    std::sort(reading.entries.begin(), reading.entries.end(),
              [](const ResultEntry& a, const ResultEntry& b) {
                  // Times compare as numbers; equal times fall back to the file name, whichever
                  // subfolder held the file.
                  return std::tie(a.deliveredAt, a.file) < std::tie(b.deliveredAt, b.file);
              });
    return reading;
}
