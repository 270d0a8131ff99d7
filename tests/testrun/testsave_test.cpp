// The end of a teacher's test's run in a working folder with a class
// folder: the entry and its record through the quiz's own save, and for a
// pupils' copy the record alone, with no entry here or there.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>

#include "base/workingfolder.h"
#include "saving/classfoldersetting.h"
#include "saving/deliveryname.h"
#include "testfile/pupilcopy.h"
#include "testrun/testsave.h"
#include "files.h"

namespace fs = std::filesystem;

namespace {

// The whole test is one question: answer a1 carries full credit and a2 none, so a run that picks
// a1 comes out at 100%.
Test OneQuestion()
{
    Test test;
    test.id = QStringLiteral("drobi-7a");
    test.title = QStringLiteral("Дроби");
    Question question;
    question.id = QStringLiteral("q1");
    question.text = {TextFormat::Plain, QStringLiteral("1/2 + 1/2?")};
    question.answers = {
        {QStringLiteral("a1"), {TextFormat::Plain, QStringLiteral("1")}, {}, 0, 0, kFullCredit, {}},
        {QStringLiteral("a2"), {TextFormat::Plain, QStringLiteral("2/4")}, {}, 0, 0, 0, {}}};
    test.questions = {question};
    return test;
}

// Builds the record of a finished run that picked a1. There is one response because the test has
// one question. The withoutKey flag is copied from the test, so the same helper serves the full
// test and the pupils' copy.
TestRunRecord RecordOf(const Test& test)
{
    TestRunRecord record;
    record.testId = test.id;
    record.testTitle = test.title;
    record.testFileSha256 = Sha256Hex("file");
    record.withoutKey = test.withoutKey;
    record.items = DrawRun(test, 3);
    record.responses = {Response{{QStringLiteral("a1")}, {}, {}}};
    record.seconds = 42;
    record.version = QStringLiteral("1.0");
    return record;
}

class TestSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Remembered before the change of folder below, so that TearDown can go back.
        before_ = fs::current_path();
        fs::create_directories(folder_.path() / "class" / "tmp");
        fs::create_directories(folder_.path() / "class" / "new");
        fs::create_directories(folder_.path() / "work");
        // The log and the record are named without a folder, so they land in "work", beside the
        // class folder and not inside it.
        fs::current_path(folder_.path() / "work");
        // The log exists but is empty from the start: what a test later finds in it was written by
        // that test's own save.
        WriteAll(kResultLogFile, "");
        setenv(kClassFolderVariable, (folder_.path() / "class").c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv(kClassFolderVariable);
        // folder_ is destroyed only after TearDown, so the process has already left it by then.
        fs::current_path(before_);
    }

    // The order of a directory listing is unspecified, so a test that expects two files counts
    // them and finds the entry by name, not by position.
    std::vector<fs::path> Delivered() const
    {
        std::vector<fs::path> files;
        for (const auto& file : fs::directory_iterator(folder_.path() / "class" / "new"))
            files.push_back(file.path());
        return files;
    }

    TemporaryFolder folder_{"testsave"};
    fs::path before_;
};

} // namespace

TEST_F(TestSave, AResultGoesToTheLogAndTheClassFolderWithItsRecord)
{
    // Inside a fixture the plain name Test means the base class ::testing::Test, so the quiz's own
    // type needs the leading colons.
    const ::Test test = OneQuestion();
    const QString said = SaveTestRun(
        test, {QStringLiteral("Оля"), 12, QStringLiteral("19.12.2026")}, RecordOf(test));
    EXPECT_EQ(said, QStringLiteral(
                        "Ваш результат 100%, оценка 5. Результат сохранён в файл rezultat.txt."));
    EXPECT_FALSE(ReadAll(kResultLogFile).empty());
    const QJsonObject record =
        QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(kRunRecordFile))).object();
    EXPECT_EQ(record["score"]["percent"].toInt(), 100);
    // The hash of the whole log equals the hash of the entry because the log was empty before this
    // save.
    EXPECT_EQ(record["entry"]["sha256"].toString(),
              Sha256Hex(QByteArray::fromStdString(ReadAll(kResultLogFile))));
    const std::vector<fs::path> delivered = Delivered();
    // Two files: the entry and its record.
    ASSERT_EQ(delivered.size(), 2u);
    const std::string entryName = record["entry"]["name"].toString().toStdString();
    EXPECT_EQ(ParseDeliveryName(entryName)->teacherTest, "drobi-7a");
    EXPECT_EQ(ReadAll(folder_.path() / "class" / "new" / entryName), ReadAll(kResultLogFile));
}

TEST_F(TestSave, APupilsCopyLeavesItsRecordAloneAndNoEntry)
{
    const ::Test copy = PupilsCopy(OneQuestion());
    ASSERT_TRUE(copy.withoutKey);
    const QString said = SaveTestRun(
        copy, {QStringLiteral("Оля"), 12, QStringLiteral("19.12.2026")}, RecordOf(copy));
    EXPECT_EQ(said, QStringLiteral("Ответы приняты. Результат сообщит учитель"));
    EXPECT_TRUE(ReadAll(kResultLogFile).empty());
    const std::string line = ReadAll(kRunRecordFile);
    // A record that failed to parse would lack these keys too; the comparison of names below shows
    // that it was really read.
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    EXPECT_FALSE(record.contains("score"));
    EXPECT_FALSE(record["entry"].toObject().contains("sha256"));
    const std::vector<fs::path> delivered = Delivered();
    ASSERT_EQ(delivered.size(), 1u);
    // The only file delivered is the entry's name with ".run" added, so nothing lies under the
    // entry's name itself.
    EXPECT_EQ(delivered[0].filename().string(),
              record["entry"]["name"].toString().toStdString() + ".run");
    EXPECT_EQ(ReadAll(delivered[0]), line);
}
