/*
 * Matches the runs of a class folder's reading to the teacher's keyed tests, scores or checks
 * them, and groups the matched runs for the question view. A reading goes through score(), which
 * refreshes the keys, hands rows to scoreRow and publishes the matches as one immutable map;
 * foundRuns() hands that map out and TeacherTestsOf joins it with the rows shown. The mutexes
 * cover just the opened files and the published map. The record cache, the keys and kept_ are used
 * without a lock, so two score() calls must not overlap.
 */
#include "testresults/teacherscoring.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>

#include "reading/wholefile.h"
#include "saving/classfoldersetting.h"

namespace {

// A message that begins with the file's name, without it: the damaged list
// names the file itself.
QString WithoutFileName(const QString& message, const QString& path)
{
    for (const QString& start : {QStringLiteral("Файл «%1»: "), QStringLiteral("Файл теста «%1»: "),
                                 QStringLiteral("Файл «%1» — ")}) {
        // Native separators, as ReadKeyFile writes the path in its own refusal; otherwise the
        // prefix would not match on Windows.
        const QString prefix = start.arg(QDir::toNativeSeparators(path));
        if (message.startsWith(prefix))
            return message.mid(prefix.size());
    }
    // A reason with none of these openings stays whole, such as the notice of a folder over the
    // cap.
    return message;
}

// Items, responses and recorded credits are matched by position, so the latter two must be at
// least as long as the items.
bool CreditsAgree(const Test& test, const TestRunRecord& record)
{
    for (std::size_t i = 0; i < record.items.size(); ++i) {
        const std::optional<RecordedCredit>& stated = record.recordedCredits[i];
        const Question* question = FindQuestion(test, record.items[i].questionId);
        // An item the key does not have agrees only when the record states no credit for it.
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
    // A file opened again moves to the end; of two opened files that fit the same run, the one
    // earlier in the list is found first.
    opened_.push_back(std::move(key));
}

std::shared_ptr<const TestRunRecord> TeacherScoring::record(const QString& path)
{
    const std::string name = path.toStdString();
    const std::optional<FileStamp> listed = StampOf(name);
    const auto known = records_.find(path);
    // A cached null counts as an answer too: a file that was no record is not parsed again while
    // its stamp stays the same.
    if (listed && known != records_.end() && known->second.stamp == *listed)
        return known->second.record;
    // Emptied before anything can fail, so that a file which no longer opens gives no record
    // instead of its old one.
    KnownRecord& read = records_[path];
    read = {};
    const ReadOnlyFile file(name, Links::Refuse);
    if (file.failure() != OpenFailure::None || file.size() > quint64(kMaxTestRunRecordBytes) + 1)
        return read.record;
    std::optional<QByteArray> contents = ReadOpenedFile(file);
    if (!contents)
        return read.record;
    // The stamp of the file actually opened, not the one listed above: if the file was replaced in
    // between, the stamp still belongs to the bytes parsed.
    read.stamp = file.stamp();
    if (std::optional<TestRunRecord> parsed = ParseTestRunRecord(*contents))
        read.record = std::make_shared<const TestRunRecord>(std::move(*parsed));
    return read.record;
}

std::shared_ptr<const KeyedTest> TeacherScoring::kept(const KeyedTest& key)
{
    // Keyed by the address inside keys_, which holds only until the keys are refreshed. The copy
    // lets the published runs outlive that refresh.
    std::shared_ptr<const KeyedTest>& copy = kept_[&key];
    if (copy == nullptr)
        copy = std::make_shared<const KeyedTest>(key);
    return copy;
}

void TeacherScoring::scoreRow(ResultRow& row, FoundTeacherRuns& found)
{
    const bool copy = row.unscored;
    const RunOf run = copy ? RunOf::PupilsCopy : RunOf::KeyedTest;
    // A cheap check on what the row already says, so a record is opened only where some key could
    // fit.
    if (!keys_.find(row.teacherTest, row.testSha256, run))
        return;
    // The record as it is now, not as the reading saw it.
    const std::shared_ptr<const TestRunRecord> recorded = record(row.runRecord);
    if (!recorded || recorded->testId != row.teacherTest || recorded->withoutKey != copy)
        return;
    // Looked up again by the record's own hash, which may differ from the row's if the file was
    // replaced since the reading.
    const KeyedTest* key = keys_.find(recorded->testId, recorded->testFileSha256, run);
    if (key == nullptr)
        return;
    const RunOutcome outcome = ScoreRun(key->test, recorded->items, recorded->responses);
    found.insert_or_assign(row.runRecord, FoundTeacherRun{recorded, kept(*key)});
    // Once unscored is cleared, a filled scoredBy is what still tells IsCopyRun that this was a
    // copy's run.
    if (copy) {
        row.percent = outcome.percent;
        row.grade = outcome.grade;
        row.unscored = false;
        row.scoredBy = key->shownName;
        return;
    }
    // A keyed run keeps its stated percent and is graded by it. If the row says 80 and the key
    // gives 60, the row stays at 80 with the grade for 80, and the mark below shows the
    // disagreement.
    row.grade = GradeFor(row.percent, key->test.settings.thresholds);
    // The credits are compared as well because totals can agree without them, for instance when
    // two questions of equal weight have their credits swapped.
    if (outcome.percent != row.percent || recorded->recordedScore != outcome ||
        !CreditsAgree(key->test, *recorded))
        row.marks |= kRecordDisagrees;
}

void TeacherScoring::score(ResultsReading& reading, const QString& source,
                           const std::atomic<bool>* stop)
{
    if (!reading.classFolder) {
        const std::lock_guard lock(foundMutex_);
        found_ = nullptr; // a log's rows have no records of their own
        return;
    }
    // A set, so thirty runs of one copy make lookInPublished look at one file.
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
        // keys_ gets its own copy of the list, so addOpened may change opened_ while the rows are
        // being scored.
        const std::lock_guard lock(openedMutex_);
        keys_.setOpened(opened_);
    }
    auto found = std::make_shared<FoundTeacherRuns>();
    kept_.clear();
    for (ResultRow& row : reading.log.entries) {
        // Stopping here leaves found_ as the previous reading set it and reports no refusals. It
        // also leaves kept_ filled, which is why that is cleared before the loop too.
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return;
        if (!row.teacherTest.isEmpty() && !row.runRecord.isEmpty())
            scoreRow(row, *found);
    }
    kept_.clear(); // the keys' files may be read again before the next reading
    {
        const std::lock_guard lock(foundMutex_);
        // Swapped in whole: a caller still holding the earlier map keeps it alive and unchanged.
        found_ = std::move(found);
    }
    for (const KeyRefusal& refused : keys_.refusals()) {
        DamagedBlock block;
        block.file = QDir::toNativeSeparators(refused.path);
        block.reason = QStringLiteral("файл теста учителя не прочитан: %1")
                           .arg(WithoutFileName(refused.reason, refused.path));
        reading.log.damaged.push_back(std::move(block));
    }
}

std::shared_ptr<const FoundTeacherRuns> TeacherScoring::foundRuns() const
{
    const std::lock_guard lock(foundMutex_);
    // An empty map stands in for none, so callers need no null check.
    return found_ != nullptr ? found_ : std::make_shared<const FoundTeacherRuns>();
}

std::vector<TeacherTestRuns> TeacherTestsOf(const FoundTeacherRuns& found,
                                            const std::vector<ShownTeacherRun>& shown)
{
    std::map<QString, TeacherTestRuns> byKey; // by the key's path
    std::set<QString> keyless;
    for (const ShownTeacherRun& run : shown) {
        const auto known = found.find(run.record);
        if (known == found.end()) {
            keyless.insert(run.title);
            continue;
        }
        const std::shared_ptr<const KeyedTest>& key = known->second.key;
        TeacherTestRuns& test = byKey[key->path];
        // The first run shown gives the title. The aliasing pointer points at the Test but keeps
        // the whole KeyedTest alive.
        if (test.test == nullptr)
            test = {run.title, key->path, std::shared_ptr<const Test>(key, &key->test), {}};
        test.runs.push_back(*known->second.record);
    }
    // Counted before any title is changed: two keys titled "A" in x.ztest and y.ztest become "A
    // («x.ztest»)" and "A («y.ztest»)".
    std::map<QString, int> titles;
    for (const auto& [path, test] : byKey)
        ++titles[test.title];
    std::vector<TeacherTestRuns> tests;
    for (auto& [path, test] : byKey) {
        if (titles[test.title] > 1)
            test.title += QStringLiteral(" («%1»)").arg(QFileInfo(path).fileName());
        tests.push_back(std::move(test));
    }
    for (const QString& title : keyless) {
        // A title that also has a key gets no second, empty entry, even if some of its runs found
        // none.
        if (titles.count(title) == 0)
            tests.push_back({title, QString(), nullptr, {}});
    }
    std::sort(tests.begin(), tests.end(), [](const TeacherTestRuns& a, const TeacherTestRuns& b) {
        return QString::localeAwareCompare(a.title, b.title) < 0;
    });
    return tests;
}

OpenedKeyVerdict JudgeOpenedKey(const KeyRead& read, const std::vector<ResultRow>& rows)
{
    if (!read.key)
        return {false, read.refusal};
    const KeyedTest& key = *read.key;
    const QString file = QDir::toNativeSeparators(key.path);
    // ofTest counts the rows by test id alone, the other two also by hash, so a test with no runs
    // here can be told from one whose runs came from different bytes.
    int ofTest = 0, copies = 0, keyed = 0;
    for (const ResultRow& row : rows) {
        if (row.teacherTest != key.test.id)
            continue;
        ++ofTest;
        // Copies scored earlier count as well, so opening the same key again is still accepted.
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
