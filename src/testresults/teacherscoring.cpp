#include "testresults/teacherscoring.h"

#include <QDir>
#include <QFileInfo>

#include <set>

#include "saving/classfoldersetting.h"

namespace {

// A message that begins with the file's name, without it: the damaged list
// names the file itself.
QString WithoutFileName(const QString& message, const QString& path)
{
    for (const QString& start : {QStringLiteral("Файл «%1»: "), QStringLiteral("Файл теста «%1»: "),
                                 QStringLiteral("Файл «%1» — ")}) {
        const QString prefix = start.arg(QDir::toNativeSeparators(path));
        if (message.startsWith(prefix))
            return message.mid(prefix.size());
    }
    return message;
}

bool CreditsAgree(const Test& test, const TestRunRecord& record)
{
    for (std::size_t i = 0; i < record.items.size(); ++i) {
        const std::optional<RecordedCredit>& stated = record.recordedCredits[i];
        const Question* question = FindQuestion(test, record.items[i].questionId);
        if (question == nullptr) {
            if (stated)
                return false;
            continue;
        }
        if (!stated || *stated != RecordedCredit{QuestionCredit(*question, record.responses[i]),
                                                 question->weight})
            return false;
    }
    return true;
}

// The run of a pupils' copy, scored or not.
bool IsCopyRun(const ResultRow& row) { return row.unscored || !row.scoredBy.isEmpty(); }

} // namespace

TeacherScoring::TeacherScoring(QString settingsPath, QString published)
    : settingsPath_(std::move(settingsPath)), published_(std::move(published))
{}

void TeacherScoring::addOpened(KeyedTest key)
{
    const std::lock_guard lock(openedMutex_);
    // A file opened again is the one it is now.
    std::erase_if(opened_, [&key](const KeyedTest& known) { return known.path == key.path; });
    opened_.push_back(std::move(key));
}

const std::optional<TestRunRecord>& TeacherScoring::record(const QString& path)
{
    const std::string name = path.toStdString();
    const std::optional<FileStamp> listed = StampOf(name);
    const auto known = records_.find(path);
    if (listed && known != records_.end() && known->second.stamp == *listed)
        return known->second.record;
    KnownRecord& read = records_[path];
    read = {};
    const ReadOnlyFile file(name, Links::Refuse);
    if (file.failure() != OpenFailure::None || file.size() > quint64(kMaxTestRunRecordBytes) + 1)
        return read.record;
    QByteArray bytes(qsizetype(file.size()), Qt::Uninitialized);
    const auto got =
        file.ReadAt(0, reinterpret_cast<unsigned char*>(bytes.data()), std::size_t(bytes.size()));
    if (!got)
        return read.record;
    bytes.truncate(qsizetype(*got));
    read.stamp = file.stamp();
    read.record = ParseTestRunRecord(bytes);
    return read.record;
}

void TeacherScoring::scoreRow(ResultRow& row)
{
    const bool copy = row.unscored;
    const RunOf run = copy ? RunOf::PupilsCopy : RunOf::KeyedTest;
    if (!keys_.find(row.teacherTest, row.testSha256, run))
        return;
    // The record as it is now, not as the reading saw it.
    const std::optional<TestRunRecord>& recorded = record(row.runRecord);
    if (!recorded || recorded->testId != row.teacherTest || recorded->withoutKey != copy)
        return;
    const KeyedTest* key = keys_.find(recorded->testId, recorded->testFileSha256, run);
    if (key == nullptr)
        return;
    const RunOutcome outcome = ScoreRun(key->test, recorded->items, recorded->responses);
    if (copy) {
        row.percent = outcome.percent;
        row.grade = outcome.grade;
        row.unscored = false;
        row.scoredBy = key->shownName;
        return;
    }
    row.grade = GradeFor(row.percent, key->test.settings.thresholds);
    if (outcome.percent != row.percent || recorded->recordedScore != outcome ||
        !CreditsAgree(key->test, *recorded))
        row.marks |= kRecordDisagrees;
}

void TeacherScoring::score(ResultsReading& reading, const QString& source,
                           const std::atomic<bool>* stop)
{
    if (!reading.classFolder)
        return;
    std::set<QString> copies;
    for (const ResultRow& row : reading.log.entries) {
        if (row.unscored)
            copies.insert(row.testSha256);
    }
    const QString tests =
        QString::fromStdString(ClassTestsFolder(settingsPath_.toStdString(), source.toStdString()));
    if (!tests.isEmpty())
        keys_.lookIn(tests);
    if (!published_.isEmpty())
        keys_.lookInPublished(published_, copies);
    {
        const std::lock_guard lock(openedMutex_);
        keys_.setOpened(opened_);
    }
    for (ResultRow& row : reading.log.entries) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return;
        if (!row.teacherTest.isEmpty() && !row.runRecord.isEmpty())
            scoreRow(row);
    }
    for (const KeyRefusal& refused : keys_.refusals()) {
        DamagedBlock block;
        block.file = QDir::toNativeSeparators(refused.path);
        block.reason = QStringLiteral("файл теста учителя не прочитан: %1")
                           .arg(WithoutFileName(refused.reason, refused.path));
        reading.log.damaged.push_back(std::move(block));
    }
}

OpenedKeyVerdict JudgeOpenedKey(const KeyRead& read, const std::vector<ResultRow>& rows)
{
    if (!read.key)
        return {false, read.refusal};
    const KeyedTest& key = *read.key;
    const QString file = QDir::toNativeSeparators(key.path);
    int ofTest = 0, copies = 0, keyed = 0;
    for (const ResultRow& row : rows) {
        if (row.teacherTest != key.test.id)
            continue;
        ++ofTest;
        if (IsCopyRun(row) && row.testSha256 == key.copySha256)
            ++copies;
        else if (!IsCopyRun(row) && row.testSha256 == key.ownSha256)
            ++keyed;
    }
    if (ofTest == 0) {
        return {false, QStringLiteral("Файл «%1»: записей теста «%2» здесь нет, оценивать нечего")
                           .arg(file, key.test.title)};
    }
    if (copies + keyed == 0) {
        return {false,
                QStringLiteral("Файл «%1» не подходит к записям теста «%2»: тест изменён после "
                               "того, как его дали ученикам. Их ответы остаются «не оценено».")
                    .arg(file, key.test.title)};
    }
    QString message = QStringLiteral("По файлу «%1» оценено записей: %2").arg(file).arg(copies);
    if (keyed > 0)
        message += QStringLiteral("; проверено записей теста с ответами: %1").arg(keyed);
    return {true, message};
}
