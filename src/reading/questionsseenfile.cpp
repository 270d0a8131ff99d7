#include "reading/questionsseenfile.h"

#include <QByteArray>
#include <QFile>

#include "core/privatefile.h"
#include "platform/readonlyfile.h"

QuestionsSeen ReadQuestionsSeen(const QString& path)
{
    const ReadOnlyFile file(path.toStdString(), Links::Refuse);
    if (file.failure() != OpenFailure::None || file.size() > quint64(kMaxQuestionsSeenFile))
        return {};
    QByteArray bytes(qsizetype(file.size()), Qt::Uninitialized);
    const auto got =
        file.ReadAt(0, reinterpret_cast<unsigned char*>(bytes.data()), std::size_t(bytes.size()));
    if (!got)
        return {};
    bytes.truncate(qsizetype(*got));
    return QuestionsSeen::Parse(bytes);
}

void KeepQuestionsSeen(const QString& path, QuestionsSeen& seen)
{
    seen.Merge(ReadQuestionsSeen(path));
    // A file saved over keeps its name by a rename, which would write
    // through a link or fail on a FIFO: whatever is there that is not a
    // regular file goes first.
    const auto stamp = StampOf(path.toStdString());
    if (stamp && stamp->kind != FileKind::Regular && !QFile::remove(path))
        return;
    SavePrivateFile(path, seen.Compose());
}
