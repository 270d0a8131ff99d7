// A run of a teacher's test apart from its window: what is drawn and in
// which order for a seed, the run record, and the journal read back after
// the program died at any point.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

#include "testfile/pupilcopy.h"
#include "testfile/testrun.h"
#include "testfile/testrunjournal.h"
#include "testfixtures.h"

namespace {

std::vector<QString> QuestionIds(const std::vector<AskedItem>& items)
{
    std::vector<QString> ids;
    for (const AskedItem& item : items)
        ids.push_back(item.questionId);
    return ids;
}

const AskedItem& ItemOf(const std::vector<AskedItem>& items, const char* id)
{
    for (const AskedItem& item : items) {
        if (item.questionId == QLatin1String(id))
            return item;
    }
    throw std::runtime_error(id);
}

QJsonObject RecordObject(const std::string& line)
{
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

} // namespace

TEST(TestRunDraw, AGroupGivesItsNumberAndTheRestIsAlwaysAsked)
{
    // The sample's group draws one of q-single and q-multiple.
    const ::Test test = SampleTest();
    std::set<QString> drawnFromGroup;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        const std::vector<QString> ids = QuestionIds(DrawRun(test, seed));
        ASSERT_EQ(ids.size(), 6u) << seed;
        const std::set<QString> asked(ids.begin(), ids.end());
        EXPECT_EQ(asked.count("q-single") + asked.count("q-multiple"), 1u) << seed;
        for (const char* always : {"q-word", "q-number", "q-pairs", "q-order", "q-about"})
            EXPECT_TRUE(asked.contains(always)) << always << " " << seed;
        drawnFromGroup.insert(asked.contains("q-single") ? "q-single" : "q-multiple");
    }
    EXPECT_EQ(drawnFromGroup.size(), 2u) << "every seed drew the same question";
}

TEST(TestRunDraw, TheSameSeedGivesTheSameRunAndShufflingIsSwitchable)
{
    ::Test test = SampleTest();
    test.groups.clear();
    test.settings.shuffleQuestions = true;
    EXPECT_EQ(DrawRun(test, 7), DrawRun(test, 7));
    std::set<std::vector<QString>> orders;
    for (std::uint64_t seed = 0; seed < 10; ++seed)
        orders.insert(QuestionIds(DrawRun(test, seed)));
    EXPECT_GT(orders.size(), 1u);

    test.settings.shuffleQuestions = false;
    test.settings.shuffleOptions = false;
    const std::vector<QString> inOrder{"q-single", "q-multiple", "q-word", "q-number",
                                       "q-pairs",  "q-order",    "q-about"};
    const std::vector<QString> options{"b1", "b2", "b3", "b4"};
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        const std::vector<AskedItem> items = DrawRun(test, seed);
        EXPECT_EQ(QuestionIds(items), inOrder);
        EXPECT_EQ(ItemOf(items, "q-multiple").options, options);
    }

    // The test shuffles options, but this question keeps its own order.
    test.settings.shuffleOptions = true;
    test.questions[1].shuffleAnswers = false;
    std::set<std::vector<QString>> pairOrders;
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        const std::vector<AskedItem> items = DrawRun(test, seed);
        EXPECT_EQ(ItemOf(items, "q-multiple").options, options);
        pairOrders.insert(ItemOf(items, "q-pairs").choices);
    }
    EXPECT_GT(pairOrders.size(), 1u);
}

TEST(TestRunDraw, AnOrderingIsNeverLaidOutInItsRightOrder)
{
    const ::Test test = SampleTest();
    const std::vector<QString> right{"f1", "f2", "f3"};
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
        const std::vector<QString> shown = ItemOf(DrawRun(test, seed), "q-order").options;
        EXPECT_NE(shown, right) << seed;
        EXPECT_EQ(std::set<QString>(shown.begin(), shown.end()),
                  std::set<QString>(right.begin(), right.end()));
    }
}

TEST(TestRunRecord, NamesTheTestTheOrderSeenEachAnswerItsCreditAndTheSums)
{
    ::Test test = SampleTest();
    test.groups.clear();
    TestRunRecord record;
    record.testId = test.id;
    record.testTitle = test.title;
    record.testFileSha256 = Sha256Hex("file");
    record.seed = 42;
    record.items = DrawRun(test, 42);
    record.responses.resize(record.items.size());
    record.responses[0].chosen = {QStringLiteral("a1")}; // q-single, right
    record.responses[2].typed = QStringLiteral("Знаменатель!"); // q-word, right
    record.seconds = 75;
    record.continued = 1;
    record.awaySeconds = 300;
    record.version = QStringLiteral("1.0");
    record.deliveryName = QStringLiteral("1797000000.M000001P1R0123456789abcdef.pc.t-x.u");
    record.entrySha256 = Sha256Hex("entry");

    const QJsonObject object = RecordObject(ComposeTestRunRecord(test, record));
    EXPECT_EQ(object["format"].toString(), QStringLiteral("zachet-testrun/1"));
    EXPECT_EQ(object["test"]["id"].toString(), test.id);
    EXPECT_EQ(object["test"]["title"].toString(), test.title);
    EXPECT_EQ(object["test"]["sha256"].toString(), record.testFileSha256);
    EXPECT_EQ(object["seed"].toString(), QStringLiteral("42"));
    const QJsonArray questions = object["questions"].toArray();
    ASSERT_EQ(questions.size(), 7);
    EXPECT_EQ(questions[0]["id"].toString(), QStringLiteral("q-single"));
    EXPECT_EQ(questions[0]["answer"]["chosen"].toArray().first().toString(), QStringLiteral("a1"));
    EXPECT_EQ(questions[0]["credit"].toString(), QStringLiteral("100"));
    EXPECT_EQ(questions[0]["options"].toArray().size(), 2);
    EXPECT_EQ(questions[2]["answer"]["typed"].toString(), QStringLiteral("Знаменатель!"));
    EXPECT_EQ(questions[2]["credit"].toString(), QStringLiteral("100"));
    EXPECT_EQ(questions[3]["credit"].toString(), QStringLiteral("0"));
    // 2 of the 6 that count (the description does not): 33 %, grade 2.
    EXPECT_EQ(object["score"]["percent"].toInt(), 33);
    EXPECT_EQ(object["score"]["grade"].toInt(), 2);
    EXPECT_EQ(object["seconds"].toInt(), 75);
    EXPECT_EQ(object["continued"]["times"].toInt(), 1);
    EXPECT_EQ(object["continued"]["awaySeconds"].toInt(), 300);
    EXPECT_EQ(object["entry"]["name"].toString(), record.deliveryName);
    EXPECT_EQ(object["entry"]["sha256"].toString(), record.entrySha256);
}

TEST(TestRunDraw, APupilsCopyOffersTheSameChoicesAsItsTeachersTest)
{
    const ::Test test = SampleTest();
    const AskedItem own = ItemOf(DrawRun(test, 5), "q-pairs");
    const AskedItem copy = ItemOf(DrawRun(PupilsCopy(test), 5), "q-pairs");
    EXPECT_EQ(std::set<QString>(copy.choices.begin(), copy.choices.end()),
              std::set<QString>(own.choices.begin(), own.choices.end()));
    EXPECT_EQ(std::set<QString>(copy.options.begin(), copy.options.end()),
              std::set<QString>(own.options.begin(), own.options.end()));
    // The copy lists its ordering by id, which may be the right order: the
    // run shuffles it all the same.
    std::set<std::vector<QString>> orders;
    for (std::uint64_t seed = 0; seed < 10; ++seed)
        orders.insert(ItemOf(DrawRun(PupilsCopy(test), seed), "q-order").options);
    EXPECT_GT(orders.size(), 1u);
}

TEST(TestRunRecord, ARunWithoutTheKeyHasNoCreditsAndNoScore)
{
    ::Test test = SampleTest();
    test.withoutKey = true;
    TestRunRecord record;
    record.testId = test.id;
    record.withoutKey = true;
    record.items = DrawRun(test, 1);
    record.responses.resize(record.items.size());
    const QJsonObject object = RecordObject(ComposeTestRunRecord(test, record));
    EXPECT_FALSE(object.contains("score"));
    EXPECT_FALSE(object.contains("continued"));
    EXPECT_TRUE(object["test"]["withoutKey"].toBool());
    for (const QJsonValue question : object["questions"].toArray())
        EXPECT_FALSE(question.toObject().contains("credit"));
}

TEST(TestRunRecord, ASavedRunIsFoundAmongTheRecordsByItsTestAndSeed)
{
    const ::Test test = SampleTest();
    TestRunRecord record;
    record.testId = test.id;
    record.seed = 9;
    record.items = DrawRun(test, 9);
    record.responses.resize(record.items.size());
    const std::string line = ComposeTestRunRecord(test, record);
    const QByteArray others =
        "{\"format\":\"zachet-run/1\",\"seed\":\"9\"}\n{\"format\":\"zachet-tes";
    EXPECT_TRUE(HoldsRunRecord(others + "\n" + QByteArray::fromStdString(line), test.id, 9));
    EXPECT_FALSE(HoldsRunRecord(others, test.id, 9));
    EXPECT_FALSE(HoldsRunRecord(QByteArray::fromStdString(line), test.id, 10));
    EXPECT_FALSE(HoldsRunRecord(QByteArray::fromStdString(line), QStringLiteral("other"), 9));
    // A record cut off when the program died is no saved run.
    EXPECT_FALSE(HoldsRunRecord(QByteArray::fromStdString(line).chopped(3), test.id, 9));
}

namespace {

JournalStart SampleStart()
{
    return {QStringLiteral("test-1"),     Sha256Hex("file"),      QStringLiteral("Оля"),  12,
            QStringLiteral("19.12.2026"), QStringLiteral("olya"), 18446744073709551615ULL};
}

Response Typed(const char* text)
{
    Response response;
    response.typed = QString::fromUtf8(text);
    return response;
}

QByteArray SampleJournal()
{
    Response chosen;
    chosen.chosen = {QStringLiteral("a1"), QStringLiteral("a2")};
    chosen.matched[QStringLiteral("e1")] = QStringLiteral("0,5");
    return QByteArray::fromStdString(
        JournalStartLine(SampleStart(), 1000) + JournalAnswerLine(0, chosen, 5, 1005) +
        JournalAnswerLine(2, Typed("да"), 9, 1009) + JournalTimeLine(14, 1014) +
        JournalResumedLine(600, 1614) + JournalAnswerLine(2, Typed("нет"), 20, 1620));
}

} // namespace

TEST(TestRunJournal, ReadsBackTheStartTheAnswersTheTimeAndTheBreaks)
{
    const auto state = ReadJournal(SampleJournal());
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->start, SampleStart());
    ASSERT_EQ(state->answers.size(), 3u);
    EXPECT_EQ(state->answers[0].first, 0);
    EXPECT_EQ(state->answers[0].second.chosen.size(), 2u);
    EXPECT_EQ(state->answers[0].second.matched.at("e1"), QStringLiteral("0,5"));
    EXPECT_EQ(state->answers[2].second.typed, QStringLiteral("нет"));
    EXPECT_EQ(state->secondsUsed, 20);
    EXPECT_EQ(state->lastAt, 1620);
    EXPECT_EQ(state->continued, 1);
    EXPECT_EQ(state->awaySeconds, 600);
    EXPECT_FALSE(state->saving);
    const auto ended =
        ReadJournal(SampleJournal() + QByteArray::fromStdString(JournalSavingLine(1700)));
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->saving);
}

TEST(TestRunJournal, KeepsWhatWasWholeWhereverTheProgramDied)
{
    const QByteArray whole = SampleJournal();
    // Every cut: a journal of whole lines up to it, or none before the start.
    const qsizetype firstLine = whole.indexOf('\n') + 1;
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const auto state = ReadJournal(whole.left(cut));
        EXPECT_EQ(state.has_value(), cut >= firstLine) << cut;
    }
    // A torn line the next run wrote after, as the append leaves it.
    const qsizetype secondEnd = whole.indexOf('\n', firstLine) + 1;
    QByteArray torn = whole.left(secondEnd + 10) + "\n" + whole.mid(secondEnd);
    const auto state = ReadJournal(torn);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->answers.size(), 3u);
}

TEST(TestRunJournal, RefusesAJournalThatIsNotOneItWrote)
{
    const std::string start = JournalStartLine(SampleStart(), 1000);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no start first", JournalTimeLine(3, 1000) + start},
        {"a start without a seed", "{\"start\":{\"test\":\"t\",\"sha256\":\"" +
                                       std::string(64, 'a') + "\",\"age\":1},\"at\":1}\n"},
        {"time going below zero", start + "{\"used\":-5,\"at\":1001}\n"},
        {"an answer that is no response", start + "{\"n\":0,\"answer\":[1],\"used\":1,\"at\":1}\n"},
        {"an item that is no number", start + "{\"n\":\"x\",\"answer\":{},\"used\":1,\"at\":1}\n"},
        {"a line without its time", start + "{\"used\":5}\n"},
        {"a save that is no flag", start + "{\"saving\":1,\"at\":1}\n"},
        {"other bytes", "\x89PNG\r\n\x1A\n"},
    };
    for (const auto& each : cases)
        EXPECT_FALSE(ReadJournal(QByteArray::fromStdString(each.bytes)).has_value()) << each.what;
}

TEST(TestRunJournal, EachTestAndNameHasAJournalOfItsOwn)
{
    const QString path = JournalPath(QStringLiteral("t1"), QStringLiteral("Оля"));
    EXPECT_TRUE(path.startsWith(QStringLiteral("testruns/")));
    EXPECT_NE(path, JournalPath(QStringLiteral("t1"), QStringLiteral("Оля ")));
    EXPECT_NE(path, JournalPath(QStringLiteral("t2"), QStringLiteral("Оля")));
    EXPECT_EQ(path, JournalPath(QStringLiteral("t1"), QStringLiteral("Оля")));
    EXPECT_FALSE(JournalPath(QStringLiteral("../x"), QStringLiteral("/")).contains(".."));
}
