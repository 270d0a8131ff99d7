// The run record's text: written and read back, and every kind of line a
// reader must refuse.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>

#include "qtfolder.h"
#include "core/resultlog/logentry.h"
#include "core/resultlog/logreader.h"
#include "core/bank/questionbank.h"
#include "reading/classfolderreader.h"
#include "core/runrecord/runrecord.h"

namespace {

// Composes run records into their one-line JSON text, parses them back and checks both directions.
// SampleRecord is the shared starting point: it is read back whole, altered one field at a time to
// be refused, joined into a file with a torn line, and stored beside an entry in a class folder.
// kEntry is the entry whose hash the sample carries, which ties a record to its entry. The last
// test pins the exact bytes of a composed line, so a change of format shows up there.
const std::string kEntry = "15.01.2006\r\nимя - ученик возраст 22\r\n";

RunRecord SampleRecord()
{
    RunRecord record;
    record.testCode = 13;
    record.testName = QStringLiteral("excel, итоговый тест");
    // The second answer is the none-ticked case: option 0 goes with an empty option hash and
    // cannot be right.
    record.answers = {{1, TextHash("вопрос 1"), 3, TextHash("3. Всё"), true, 12},
                      {2, TextHash("вопрос 2"), 0, QString(), false, 0}};
    record.starts = {0, 40};
    record.seenBefore = {{1, TextHash("вопрос 1"), 1699990000},
                         {2, TextHash("вопрос 2"), 1699990020}};
    record.saves = 2;
    record.version = QStringLiteral("1.0");
    record.deliveryName = QStringLiteral("1700000000.M000001P42R0123456789abcdef.pc1.13.pupil");
    record.entrySha256 = EntryHash(kEntry);
    return record;
}

std::string Line(const char* json) { return json; }

} // namespace

TEST(RunRecordTest, HashesAreSha256InLowercaseHex)
{
    // A text hash is the first 8 hex digits of the SHA-256 that EntryHash gives in full, as the
    // two expectations for "abc" show.
    EXPECT_EQ(TextHash("abc"), QStringLiteral("ba7816bf"));
    EXPECT_EQ(EntryHash("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(RunRecordTest, IsOneLineReadBackWhole)
{
    for (const bool inClassFolder : {true, false}) {
        RunRecord record = SampleRecord();
        // Without a class folder there is no delivery name; the record must come back equal with
        // that field empty too.
        if (!inClassFolder)
            record.deliveryName.clear();
        const std::string line = ComposeRunRecord(record);
        ASSERT_FALSE(line.empty());
        // The first newline is also the last character, so records can be appended to a file and
        // split by line.
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        EXPECT_NE(line.find("\"format\":\"zachet-run/1\""), std::string::npos);
        EXPECT_NE(line.find("итоговый тест"), std::string::npos) << "UTF-8, not escaped";
        const auto back = ParseRunRecord(QByteArrayView(line.data(), qsizetype(line.size())));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, record);
    }
}

TEST(RunRecordTest, GoesWithItsOwnEntryOnly)
{
    const RunRecord record = SampleRecord();
    EXPECT_TRUE(BelongsTo(record, kEntry));
    // The hash covers the exact bytes of the entry, so even an extra line end makes it a different
    // one.
    EXPECT_FALSE(BelongsTo(record, kEntry + "\r\n"));
    EXPECT_FALSE(BelongsTo(record, ""));
}

// A sound line, then the same line with one thing wrong.
TEST(RunRecordTest, RefusesLinesThatAreNotWholeRecordsOfItsFormat)
{
    const std::string sound = ComposeRunRecord(SampleRecord());
    // The unaltered line must parse first; otherwise the refusals below would prove nothing about
    // the single change.
    ASSERT_TRUE(ParseRunRecord(QByteArrayView(sound.data(), qsizetype(sound.size()))));
    // Replaces the first occurrence only. The pattern has to be present, and the expectation
    // reports it when it is not: an empty string is refused as well, so a stale pattern would
    // otherwise pass unnoticed.
    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string line = sound;
        const std::size_t at = line.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? std::string() : line.replace(at, from.size(), to);
    };
    // The cases go from no record at all, through a cut line and another format number, to single
    // fields. Numbers must be whole, in range and not quoted: saves 0, 1.5 and option 4 all fail.
    // Hashes must be lowercase and of full length, so 7 digits instead of 8 or 63 instead of 64
    // are refused. Option 0 together with a hash contradicts itself. The patterns rely on the
    // composed key order, such as "at" directly before "n".
    const std::string refused[] = {
        "",
        "[]",
        "{}",
        sound.substr(0, sound.size() / 2), // cut off by a crash
        changed("zachet-run/1", "zachet-run/2"),
        changed("\"code\":13", "\"code\":14"),
        changed("\"code\":13", "\"code\":\"13\""),
        changed("\"saves\":2", "\"saves\":0"),
        changed("\"saves\":2", "\"saves\":1.5"),
        changed("\"n\":1", "\"n\":8"),
        changed("\"option\":3", "\"option\":4"),
        changed("\"option\":3", "\"option\":-1"),
        changed("\"seconds\":12", "\"seconds\":-12"),
        changed("\"right\":true", "\"right\":1"),
        changed("\"option\":0", "\"option\":0,\"optionHash\":\"00000000\""),
        changed(TextHash("вопрос 1").toStdString(), "ABCDEF01"),
        changed(TextHash("3. Всё").toStdString(), "1234567"),
        changed(EntryHash(kEntry).toStdString(), EntryHash(kEntry).left(63).toStdString()),
        changed("[0,40]", "[0,\"40\"]"),
        changed("\"version\":\"1.0\"", "\"version\":1"),
        changed("\"at\":1699990000", "\"at\":-1"),
        changed("\"at\":1699990000", "\"at\":\"1699990000\""),
        changed("\"at\":1699990020,\"n\":2", "\"at\":1699990020,\"n\":0"),
        changed("\"seenBefore\":[", "\"seenBefore\":[7,"),
        Line("{\"format\":\"zachet-run/1\"}"),
    };
    for (const std::string& line : refused) {
        EXPECT_FALSE(ParseRunRecord(QByteArrayView(line.data(), qsizetype(line.size())))) << line;
    }
}

TEST(RunRecordTest, AFileOfRecordsSkipsATornLine)
{
    RunRecord second = SampleRecord();
    second.saves = 3;
    const std::string first = ComposeRunRecord(SampleRecord());
    // The torn piece is 30 bytes closed by a newline, so the next record starts on a line of its
    // own. The composed second record already ends in a newline; the one added here leaves an
    // empty line.
    const std::string file = first + first.substr(0, 30) + "\n" + ComposeRunRecord(second) + "\n";
    const RunRecordsReading reading =
        ReadRunRecords(QByteArrayView(file.data(), qsizetype(file.size())));
    ASSERT_EQ(reading.records.size(), 2u);
    EXPECT_EQ(reading.records[0], SampleRecord());
    EXPECT_EQ(reading.records[1], second);
    // Just the torn line counts: the empty one at the end is not damage.
    EXPECT_EQ(reading.damagedLines, 1);
}

// The teacher's reader takes "<entry>.run" for neither an entry nor a
// damaged one.
TEST(RunRecordTest, TheClassFolderReaderPassesRecordsBy)
{
    const QtTemporaryFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("new")));
    const QString name = SampleRecord().deliveryName;
    // The lambda returns nothing, as ASSERT_TRUE requires; a failed open ends the lambda but not
    // the test.
    const auto write = [&](const QString& file, const std::string& bytes) {
        QFile out(folder.path() + QStringLiteral("/new/") + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.data(), qint64(bytes.size()));
    };
    write(name, ComposeLogEntry("15.01.2006", "ученик", 22, 95, 80));
    // The record shares the full delivery name of its entry and differs by the suffix alone, so
    // the reader has to tell them apart by .run.
    write(name + QStringLiteral(".run"), ComposeRunRecord(SampleRecord()));
    const RowsReading reading = ReadClassFolder(folder.path(), DateReading{});
    EXPECT_EQ(reading.entries.size(), 1u);
    EXPECT_TRUE(reading.damaged.empty());
}

// The example in the README, composed from test 13 of the bank and its entry.
TEST(RunRecordTest, TheDocumentedExampleIsWhatIsWritten)
{
    test t;
    LoadTest(t, 13);
    RunRecord record;
    record.testCode = 13;
    record.testName = QStringLiteral("excel, итоговый тест");
    // Test 13's right answers are 3, 1, 1, 3, 2, so questions 1, 2 and 4 are right: 3 of 5, the 60
    // passed to ComposeLogEntry below.
    const int options[] = {3, 1, 2, 3, 3};
    const int seconds[] = {2, 1, 0, 4, 0};
    for (int k = 1; k <= 5; ++k) {
        const vopros& q = t.questions[k];
        // There is no slot for "none ticked" here, hence option - 1; the options above must stay
        // within 1 to 3.
        const std::string* texts[] = {&q.answer1, &q.answer2, &q.answer3};
        const int option = options[k - 1];
        record.answers.push_back({k, TextHash(q.text), option, TextHash(*texts[option - 1]),
                                  option == q.right, seconds[k - 1]});
    }
    // The last start at 3 plus the answers' 2 + 1 + 0 + 4 + 0 = 7 seconds makes 10, the time given
    // to the entry below.
    record.starts = {0, 3};
    record.saves = 1;
    record.version = QStringLiteral("1.0");
    record.deliveryName = QStringLiteral("1765815000.M123456P4242R0123456789abcdef.pc07.13.ivanov");
    record.entrySha256 = EntryHash(ComposeLogEntry("15.01.2006", "ученик", 22, 10, 60));
    // Keys come out in alphabetical order without spaces. seenBefore was left empty in this record
    // and does not appear in the line at all.
    EXPECT_EQ(
        ComposeRunRecord(record),
        R"({"answers":[{"n":1,"option":3,"optionHash":"fa0f931e","question":"fb1d8ada","right":true,"seconds":2},)"
        R"({"n":2,"option":1,"optionHash":"69a9d38d","question":"5fc22ed7","right":true,"seconds":1},)"
        R"({"n":3,"option":2,"optionHash":"7b2ca3c7","question":"13c3f6ec","right":false,"seconds":0},)"
        R"({"n":4,"option":3,"optionHash":"9f32c3eb","question":"07e44487","right":true,"seconds":4},)"
        R"({"n":5,"option":3,"optionHash":"e3b0c442","question":"ddbd7554","right":false,"seconds":0}],)"
        R"("entry":{"name":"1765815000.M123456P4242R0123456789abcdef.pc07.13.ivanov",)"
        R"("sha256":"68649efc01bca0422f14575e4c60e2c204d8e48d92aaa87e06c35451bca18384"},)"
        R"("format":"zachet-run/1","saves":1,"starts":[0,3],)"
        R"("test":{"code":13,"name":"excel, итоговый тест"},"version":"1.0"})"
        "\n");
}
