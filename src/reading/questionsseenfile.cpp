#include "reading/questionsseenfile.h"

#include <QByteArray>
#include <QFile>

#include <filesystem>
#include <system_error>

#include "platform/readonlyfile.h"
#include "reading/wholefile.h"

namespace {

std::filesystem::path Native(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Puts `bytes` at `path` at once: written whole under a name of its own,
// then renamed over whatever is there (a link or a FIFO is replaced, not
// followed or opened). Not flushed to the disk, as it is written at every
// question: a killed program loses nothing the system has taken, a power
// cut at worst the memory.
void ReplaceWith(const QString& path, const QByteArray& bytes)
{
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh); // left by a program killed here, or put there
    QFile file(fresh);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return;
    }
    file.close();
    std::error_code error;
    std::filesystem::rename(Native(fresh), Native(path), error);
    if (error)
        QFile::remove(fresh);
}

} // namespace

QuestionsSeen ReadQuestionsSeen(const QString& path)
{
    const ReadOnlyFile file(path.toStdString(), Links::Refuse);
    if (file.failure() != OpenFailure::None || file.size() > quint64(kMaxQuestionsSeenFile))
        return {};
    std::optional<QByteArray> contents = ReadOpenedFile(file);
    if (!contents)
        return {};
    return QuestionsSeen::Parse(*contents);
}

void KeepQuestionsSeen(const QString& path, QuestionsSeen& seen)
{
    seen.Merge(ReadQuestionsSeen(path));
    ReplaceWith(path, seen.Compose());
}
