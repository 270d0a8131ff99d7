// A class folder's runs of a teacher's test scored with the teacher's file:
// a pupils' copy's run gets its percent and its grade by the test's own
// thresholds, a keyed run whose record does not give its score is marked,
// and nothing changes where no key fits.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>

#include <unistd.h>

#include "core/classresults/columns.h"
#include "core/classresults/statistics.h"
#include "core/resultlog/logentry.h"
#include "platform/readonlyfile.h"
#include "qtfolder.h"
#include "saving/deliveryname.h"
#include "teachertest.h"
#include "testfile/testfiles.h"
#include "testresults/teacherscoring.h"

namespace {

const DateReading kRussianDates{DateOrder::DMY, U'.', 2026};

class ScoredFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* sub : {"tmp", "new", "tests"})
            ASSERT_TRUE(QDir(root_.path()).mkdir(QString::fromLatin1(sub)));
    }

    QString NameFor(std::int64_t seconds, const char* user)
    {
        DeliveryName name{seconds, 1, 77, "00112233aabbccdd", "pc-1", 0, user, "drobi-7"};
        return QString::fromStdString(ComposeDeliveryName(name));
    }

    void Write(const QString& relative, const QByteArray& bytes)
    {
        QFile file(root_.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A pupils' copy's run: its record alone.
    void DeliverCopyRun(std::int64_t seconds, const char* user,
                        const std::vector<const char*>& ticked, const ::Test& keyed)
    {
        const QString name = NameFor(seconds, user);
        Write(QStringLiteral("new/") + name + QLatin1String(kRunRecordSuffix),
              FractionsRecord(keyed, true, ticked, name));
    }

    // A run of the keyed test: its entry with `percent` and its record.
    void DeliverKeyedRun(std::int64_t seconds, const char* user, int percent,
                         const std::vector<const char*>& ticked)
    {
        const QString name = NameFor(seconds, user);
        Write(QStringLiteral("new/") + name,
              QByteArray::fromStdString(ComposeLogEntry("14.11.2026", user, 13, 120, percent)));
        Write(QStringLiteral("new/") + name + QLatin1String(kRunRecordSuffix),
              FractionsRecord(FractionsTest(), false, ticked, name));
    }

    ResultsReading ScoredReading(TeacherScoring& scoring)
    {
        ResultsReading reading = ReadResults(root_.path(), kRussianDates);
        scoring.score(reading, root_.path(), nullptr);
        return reading;
    }

    const ResultRow& RowOf(const ResultsReading& reading, const char* user)
    {
        for (const ResultRow& row : reading.log.entries) {
            if (row.name == QLatin1String(user))
                return row;
        }
        throw std::runtime_error(user);
    }

    QtTemporaryFolder root_{"scored"};
};

} // namespace

TEST_F(ScoredFolder, ACopysRunIsScoredByTheKeyInTheTestsFolder)
{
    const ::Test keyed = FractionsTest();
    // Three of four right: 75 %, a 5 by this test's thresholds (the
    // school's would give a 4); one of four: 25 %, a 3.
    DeliverCopyRun(1797000000, "ivanov", {"a", "a", "b", "a"}, keyed);
    DeliverCopyRun(1797000100, "petrova", {"b", "b", "b", "a"}, keyed);
    // One given out before the test was changed: no file fits it.
    DeliverCopyRun(1797000200, "sidorov", {"a", "a", "a", "a"}, ChangedFractionsTest());
    TeacherScoring scoring{QString(), QString()};
    {
        const ResultsReading reading = ScoredReading(scoring);
        EXPECT_TRUE(RowOf(reading, "ivanov").unscored) << "no key anywhere yet";
    }
    WriteTestFile(keyed, root_.filePath(QStringLiteral("tests/drobi.ztest")));
    const ResultsReading reading = ScoredReading(scoring);
    const ResultRow& ivanov = RowOf(reading, "ivanov");
    EXPECT_FALSE(ivanov.unscored);
    EXPECT_EQ(ivanov.percent, 75);
    EXPECT_EQ(ivanov.grade, 5);
    EXPECT_EQ(GradeOf(ivanov), 5);
    EXPECT_EQ(CellText(ivanov, Column::Score), QStringLiteral("75"));
    // After "сдано от имени другого пользователя": the files are this account's.
    EXPECT_TRUE(MarksText(ivanov).endsWith(
        QStringLiteral("; оценено по файлу учителя «drobi.ztest», оценка 5")))
        << MarksText(ivanov).toStdString();
    EXPECT_EQ(RowOf(reading, "petrova").percent, 25);
    EXPECT_EQ(RowOf(reading, "petrova").grade, 3);
    const ResultRow& sidorov = RowOf(reading, "sidorov");
    EXPECT_TRUE(sidorov.unscored);
    EXPECT_EQ(CellText(sidorov, Column::Score), QStringLiteral("не оценено"));
    EXPECT_FALSE(IsCounted(sidorov, false, false));
    EXPECT_TRUE(IsCounted(ivanov, false, false));
}

// The teacher's classroom settings may name the tests folder elsewhere.
TEST_F(ScoredFolder, TheSettingsTestsFolderIsTheOneLookedIn)
{
    QtTemporaryFolder shared("shared-tests");
    WriteTestFile(FractionsTest(), shared.filePath(QStringLiteral("drobi.ztest")));
    const QString settings = root_.filePath(QStringLiteral("classroom.conf"));
    Write(QStringLiteral("classroom.conf"), "tests_folder = " + shared.path().toUtf8() + "\n");
    DeliverCopyRun(1797000000, "ivanov", {"a", "a", "b", "a"}, FractionsTest());
    TeacherScoring scoring(settings, QString());
    EXPECT_EQ(RowOf(ScoredReading(scoring), "ivanov").percent, 75);
}

// A keyed run is checked against the file: a record whose credits or score
// are not the file's is marked, as a built-in test's is; its grade follows
// the test's thresholds.
TEST_F(ScoredFolder, AKeyedRunsRecordIsCheckedAgainstTheFile)
{
    DeliverKeyedRun(1797000000, "ivanov", 75, {"a", "a", "b", "a"});
    // The entry says 100 where the answers give 75.
    DeliverKeyedRun(1797000100, "petrova", 100, {"a", "a", "b", "a"});
    // Credits rewritten in the record to look better.
    DeliverKeyedRun(1797000200, "sidorov", 25, {"b", "b", "b", "a"});
    const QString sidorov =
        QStringLiteral("new/") + NameFor(1797000200, "sidorov") + QLatin1String(kRunRecordSuffix);
    {
        QFile file(root_.filePath(sidorov));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        bytes.replace("\"credit\":\"0\"", "\"credit\":\"100\"");
        file.close();
        Write(sidorov, bytes);
    }
    WriteTestFile(FractionsTest(), root_.filePath(QStringLiteral("tests/drobi.ztest")));
    TeacherScoring scoring{QString(), QString()};
    const ResultsReading reading = ScoredReading(scoring);
    EXPECT_EQ(RowOf(reading, "ivanov").marks & kRecordDisagrees, 0u);
    EXPECT_EQ(RowOf(reading, "ivanov").grade, 5);
    EXPECT_NE(RowOf(reading, "petrova").marks & kRecordDisagrees, 0u);
    EXPECT_NE(RowOf(reading, "sidorov").marks & kRecordDisagrees, 0u);
    EXPECT_EQ(RowOf(reading, "ivanov").scoredBy, QString()) << "its score is its entry's";
}

// A record turned into a link or a FIFO after the reading saw it scores
// nothing; a key file that is a link is listed among the damaged.
TEST_F(ScoredFolder, ARecordOrKeySwappedForALinkScoresNothing)
{
    DeliverCopyRun(1797000000, "ivanov", {"a", "a", "b", "a"}, FractionsTest());
    QtTemporaryFolder elsewhere("key-target");
    const QString target = elsewhere.filePath(QStringLiteral("drobi.ztest"));
    WriteTestFile(FractionsTest(), target);
    ASSERT_TRUE(QFile::link(target, root_.filePath(QStringLiteral("tests/drobi.ztest"))));
    TeacherScoring scoring{QString(), QString()};
    ResultsReading reading = ScoredReading(scoring);
    EXPECT_TRUE(RowOf(reading, "ivanov").unscored);
    ASSERT_FALSE(reading.log.damaged.empty());
    EXPECT_EQ(
        reading.log.damaged.back().reason,
        QStringLiteral("файл теста учителя не прочитан: это символическая ссылка, а не файл"));

    QFile::remove(root_.filePath(QStringLiteral("tests/drobi.ztest")));
    WriteTestFile(FractionsTest(), root_.filePath(QStringLiteral("tests/drobi.ztest")));
    reading = ReadResults(root_.path(), kRussianDates);
    const QString record = RowOf(reading, "ivanov").runRecord;
    ASSERT_FALSE(record.isEmpty());
    QFile::rename(record, record + QStringLiteral(".real"));
    ASSERT_TRUE(QFile::link(record + QStringLiteral(".real"), record));
    scoring.score(reading, root_.path(), nullptr);
    EXPECT_TRUE(RowOf(reading, "ivanov").unscored);
}

// What the window says of a file the teacher opens.
TEST_F(ScoredFolder, AFileOpenedIsTakenOnlyWhereItFitsTheRows)
{
    const ::Test keyed = FractionsTest();
    DeliverCopyRun(1797000000, "ivanov", {"a", "a", "b", "a"}, keyed);
    DeliverKeyedRun(1797000100, "petrova", 75, {"a", "a", "b", "a"});
    const ResultsReading reading = ReadResults(root_.path(), kRussianDates);
    const auto verdictFor = [&](const ::Test& test, const char* file) {
        const QString path = root_.filePath(QString::fromLatin1(file));
        WriteTestFile(test, path);
        return std::pair(JudgeOpenedKey(ReadKeyFile(path), reading.log.entries), path);
    };
    const auto [fits, fitsPath] = verdictFor(keyed, "drobi.ztest");
    EXPECT_TRUE(fits.taken);
    EXPECT_EQ(fits.message,
              QStringLiteral("По файлу «%1» оценено записей: 1; проверено записей теста с "
                             "ответами: 1")
                  .arg(fitsPath));
    const auto [changed, changedPath] = verdictFor(ChangedFractionsTest(), "changed.ztest");
    EXPECT_FALSE(changed.taken);
    EXPECT_EQ(changed.message,
              QStringLiteral("Файл «%1» не подходит к записям теста «Дроби, 7 класс»: тест "
                             "изменён после того, как его дали ученикам. Их ответы остаются «не "
                             "оценено».")
                  .arg(changedPath));
    ::Test other = keyed;
    other.id = QStringLiteral("geometria");
    const auto [none, nonePath] = verdictFor(other, "geometria.ztest");
    EXPECT_FALSE(none.taken);
    EXPECT_EQ(
        none.message,
        QStringLiteral("Файл «%1»: записей теста «Дроби, 7 класс» здесь нет, оценивать нечего")
            .arg(nonePath));
    const auto [copy, copyPath] = verdictFor(PupilsCopy(keyed), "copy.ztest");
    EXPECT_FALSE(copy.taken);
    EXPECT_TRUE(copy.message.endsWith(
        QStringLiteral("копия для учеников без ключа: откройте файл теста с ответами")));
}

// What the question view is given: each key with the runs it scores, a
// title whose runs no key fits alone and without runs, two keys of one
// title told apart by their files.
TEST_F(ScoredFolder, TheRunsFoundGoToTheQuestionViewByTheirKey)
{
    DeliverCopyRun(1797000000, "ivanov", {"a", "a", "b", "a"}, FractionsTest());
    DeliverCopyRun(1797000100, "petrova", {"b", "b", "b", "a"}, FractionsTest());
    DeliverCopyRun(1797000200, "sidorov", {"a", "a", "a", "a"}, ChangedFractionsTest());
    WriteTestFile(FractionsTest(), root_.filePath(QStringLiteral("tests/drobi.ztest")));
    TeacherScoring scoring{QString(), QString()};
    const auto shownOf = [](const ResultsReading& reading) {
        std::vector<ShownTeacherRun> shown;
        for (const ResultRow& row : reading.log.entries)
            shown.push_back({ShownTestName(row), row.runRecord});
        shown.push_back({QStringLiteral("Алгебра"), QString()});
        return shown;
    };
    const QString title = FractionsTest().title;
    std::vector<TeacherTestRuns> tests =
        TeacherTestsOf(*scoring.foundRuns(), shownOf(ScoredReading(scoring)));
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[0].title, QStringLiteral("Алгебра"));
    EXPECT_EQ(tests[0].test, nullptr);
    EXPECT_TRUE(tests[0].runs.empty());
    // Sidorov's run of the changed test fits no key: the title is listed
    // once, with the key that fits the others.
    EXPECT_EQ(tests[1].title, title);
    ASSERT_NE(tests[1].test, nullptr);
    EXPECT_EQ(tests[1].test->id, FractionsTest().id);
    EXPECT_TRUE(tests[1].path.endsWith(QStringLiteral("/tests/drobi.ztest")));
    ASSERT_EQ(tests[1].runs.size(), 2u);
    EXPECT_EQ(tests[1].runs[0].responses.size(), FractionsTest().questions.size());

    WriteTestFile(ChangedFractionsTest(), root_.filePath(QStringLiteral("tests/drobi-old.ztest")));
    tests = TeacherTestsOf(*scoring.foundRuns(), shownOf(ScoredReading(scoring)));
    std::map<QString, std::size_t> runsByTitle;
    for (const TeacherTestRuns& test : tests)
        runsByTitle[test.title] = test.runs.size();
    EXPECT_EQ(runsByTitle, (std::map<QString, std::size_t>{
                               {QStringLiteral("Алгебра"), 0},
                               {title + QStringLiteral(" («drobi.ztest»)"), 2},
                               {title + QStringLiteral(" («drobi-old.ztest»)"), 1}}));
}
