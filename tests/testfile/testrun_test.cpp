// A run of a teacher's test apart from its window: what is drawn and in
// which order for a seed, the run record, and the journal read back after
// the program died at any point.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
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

// The reference points into items. Callers that pass the result of DrawRun directly must copy what
// they need within the same expression, as the temporary is gone after it. An id that was not
// drawn throws, which fails the test with that id as the message.
const AskedItem& ItemOf(const std::vector<AskedItem>& items, const char* id)
{
    for (const AskedItem& item : items) {
        if (item.questionId == QLatin1String(id))
            return item;
    }
    throw std::runtime_error(id);
}

// The record must be one line: its first newline is also its last character. Text that is no JSON
// object gives an empty object here, so the callers' comparisons with stated values fail instead
// of crashing.
QJsonObject RecordObject(const std::string& line)
{
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

} // namespace

// The type is written ::Test because a TEST body belongs to a class derived from testing::Test,
// inside which a plain Test would name that base class.
TEST(TestRunDraw, AGroupGivesItsNumberAndTheRestIsAlwaysAsked)
{
    // The sample's group draws one of q-single and q-multiple.
    const ::Test test = SampleTest();
    std::set<QString> drawnFromGroup;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        const std::vector<QString> ids = QuestionIds(DrawRun(test, seed));
        // Seven questions, two of them in a group that gives one: 5 + 1 = 6.
        ASSERT_EQ(ids.size(), 6u) << seed;
        const std::set<QString> asked(ids.begin(), ids.end());
        EXPECT_EQ(asked.count("q-single") + asked.count("q-multiple"), 1u) << seed;
        for (const char* always : {"q-word", "q-number", "q-pairs", "q-order", "q-about"})
            EXPECT_TRUE(asked.contains(always)) << always << " " << seed;
        // Gathers which of the two each seed drew. Over the 40 seeds both must turn up, or the
        // draw would not depend on the seed.
        drawnFromGroup.insert(asked.contains("q-single") ? "q-single" : "q-multiple");
    }
    EXPECT_EQ(drawnFromGroup.size(), 2u) << "every seed drew the same question";
}

TEST(TestRunDraw, TheSameSeedGivesTheSameRunAndShufflingIsSwitchable)
{
    ::Test test = SampleTest();
    // Without groups each run asks the same seven questions, so lists of ids can differ by their
    // order alone. With the group left in, a different draw would pass for a shuffle.
    test.groups.clear();
    test.settings.shuffleQuestions = true;
    // Compares the items themselves, not just their ids, so the options and choices take part as
    // well.
    EXPECT_EQ(DrawRun(test, 7), DrawRun(test, 7));
    std::set<std::vector<QString>> orders;
    for (std::uint64_t seed = 0; seed < 10; ++seed)
        orders.insert(QuestionIds(DrawRun(test, seed)));
    // Asks for two different orders among ten seeds, not for a particular one, so the test does
    // not depend on which order a seed happens to give.
    EXPECT_GT(orders.size(), 1u);

    // Both switches are off now, so each seed must give the order of the file, for the questions
    // and for the options within them.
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
    // questions[1] is q-multiple. Its own flag must win over the test's switch, which is on again.
    test.questions[1].shuffleAnswers = false;
    std::set<std::vector<QString>> pairOrders;
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        const std::vector<AskedItem> items = DrawRun(test, seed);
        EXPECT_EQ(ItemOf(items, "q-multiple").options, options);
        // The counterpart: q-pairs leaves its flag alone, and its choices must vary. This shows
        // that the switch works, so the fixed order of q-multiple comes from its own flag.
        pairOrders.insert(ItemOf(items, "q-pairs").choices);
    }
    EXPECT_GT(pairOrders.size(), 1u);
}

TEST(TestRunDraw, AnOrderingIsNeverLaidOutInItsRightOrder)
{
    const ::Test test = SampleTest();
    const std::vector<QString> right{"f1", "f2", "f3"};
    // Three items have six orders, so a plain shuffle would hit the right one about once in six
    // seeds. A hundred seeds make it all but certain that a missing check against the right order
    // would show.
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
        const std::vector<QString> shown = ItemOf(DrawRun(test, seed), "q-order").options;
        EXPECT_NE(shown, right) << seed;
        // Avoiding the right order must not lose or replace an item: the same three ids are still
        // there.
        EXPECT_EQ(std::set<QString>(shown.begin(), shown.end()),
                  std::set<QString>(right.begin(), right.end()));
    }
}

TEST(TestRunRecord, NamesTheTestTheOrderSeenEachAnswerItsCreditAndTheSums)
{
    ::Test test = SampleTest();
    // All seven questions are asked, and in the order of the file since the test does not shuffle
    // questions. The indexes used below rely on this: 0 is q-single, 2 is q-word and 3 is
    // q-number.
    test.groups.clear();
    TestRunRecord record;
    record.testId = test.id;
    record.testTitle = test.title;
    record.testFileSha256 = Sha256Hex("file");
    record.seed = 42;
    record.items = DrawRun(test, 42);
    // Responses are matched to items by index, so there must be one for each item; those left as
    // they are stand for questions without an answer.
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
    // The seed is text because a 64-bit number need not survive as a JSON number, which many
    // readers hold as a double.
    EXPECT_EQ(object["seed"].toString(), QStringLiteral("42"));
    const QJsonArray questions = object["questions"].toArray();
    ASSERT_EQ(questions.size(), 7);
    EXPECT_EQ(questions[0]["id"].toString(), QStringLiteral("q-single"));
    EXPECT_EQ(questions[0]["answer"]["chosen"].toArray().first().toString(), QStringLiteral("a1"));
    EXPECT_EQ(questions[0]["credit"].toString(), QStringLiteral("100"));
    EXPECT_EQ(questions[0]["options"].toArray().size(), 2);
    // The text is recorded as the pupil typed it, capital and exclamation mark included, while the
    // credit below is full: the scoring looks past both.
    EXPECT_EQ(questions[2]["answer"]["typed"].toString(), QStringLiteral("Знаменатель!"));
    EXPECT_EQ(questions[2]["credit"].toString(), QStringLiteral("100"));
    // q-number was left without an answer. It still has a credit, stated as 0, and counts in the
    // percent.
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
    // Compared as sets because the copy may list its answers in another order, in which case the
    // same seed lays them out differently. What must agree is what is offered.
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
    // The flag is set on the test and on the record alike, while the answers stay in the test: the
    // flag, not a lack of answers, must keep the credits out.
    test.withoutKey = true;
    TestRunRecord record;
    record.testId = test.id;
    record.withoutKey = true;
    record.items = DrawRun(test, 1);
    record.responses.resize(record.items.size());
    const QJsonObject object = RecordObject(ComposeTestRunRecord(test, record));
    EXPECT_FALSE(object.contains("score"));
    // This run was not interrupted, so the part about going on is left out altogether.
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
    // Two near misses: a whole line with the right seed but another format, then the beginning of
    // a test run record torn off before its newline.
    const QByteArray others =
        "{\"format\":\"zachet-run/1\",\"seed\":\"9\"}\n{\"format\":\"zachet-tes";
    // The newline closes the torn line, so the real record starts on a line of its own and is
    // found in spite of what stands before it.
    EXPECT_TRUE(HoldsRunRecord(others + "\n" + QByteArray::fromStdString(line), test.id, 9));
    EXPECT_FALSE(HoldsRunRecord(others, test.id, 9));
    // The seed and the test's id must both agree; each is wrong once here and in the next check.
    EXPECT_FALSE(HoldsRunRecord(QByteArray::fromStdString(line), test.id, 10));
    EXPECT_FALSE(HoldsRunRecord(QByteArray::fromStdString(line), QStringLiteral("other"), 9));
    // A record cut off when the program died is no saved run.
    EXPECT_FALSE(HoldsRunRecord(QByteArray::fromStdString(line).chopped(3), test.id, 9));
}

namespace {

// The seed is 2^64 − 1, the largest there is, so that a journal that loses digits of it fails the
// comparison of the starts.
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

// The last argument of each line is the clock and the number before it the seconds used so far.
// The first sitting ends with 14 used at 1014; the break lasts 600, up to 1614; six seconds later,
// at 1620, the count is 20. Time away therefore does not run against the pupil. Item 2 is answered
// twice, before and after the break.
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
    // Three entries for two items: the journal gives back each answer in the order written, and
    // the later one for item 2 stands last.
    ASSERT_EQ(state->answers.size(), 3u);
    EXPECT_EQ(state->answers[0].first, 0);
    EXPECT_EQ(state->answers[0].second.chosen.size(), 2u);
    EXPECT_EQ(state->answers[0].second.matched.at("e1"), QStringLiteral("0,5"));
    EXPECT_EQ(state->answers[2].second.typed, QStringLiteral("нет"));
    // The figure of the last line, not a sum over the lines, as each states the total so far.
    EXPECT_EQ(state->secondsUsed, 20);
    EXPECT_EQ(state->lastAt, 1620);
    EXPECT_EQ(state->continued, 1);
    EXPECT_EQ(state->awaySeconds, 600);
    EXPECT_FALSE(state->saving);
    // The line written when saving begins sets the flag. A journal that ends without it, as above,
    // is of a run still going on.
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
    // Ten bytes of the third line, a newline, and then the journal from that same third line on.
    // The scrap must be passed over and the whole line after it read, so there are still three
    // answers.
    QByteArray torn = whole.left(secondEnd + 10) + "\n" + whole.mid(secondEnd);
    const auto state = ReadJournal(torn);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->answers.size(), 3u);
}

TEST(TestRunJournal, RefusesAJournalThatIsNotOneItWrote)
{
    // A good start to put before the bad lines, so that a refusal is due to the line after it.
    const std::string start = JournalStartLine(SampleStart(), 1000);
    // Apart from the last case these are whole lines of JSON that say something a journal does
    // not: a wrong order, a wrong kind of value or a part left out. Unlike the torn line of the
    // test before, one such line has the whole journal refused.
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
    // The names differ by one space at the end, and even so each has a file of its own.
    EXPECT_NE(path, JournalPath(QStringLiteral("t1"), QStringLiteral("Оля ")));
    EXPECT_NE(path, JournalPath(QStringLiteral("t2"), QStringLiteral("Оля")));
    // The same test and name must give the same path each time, or a program started again could
    // not find the journal it left.
    EXPECT_EQ(path, JournalPath(QStringLiteral("t1"), QStringLiteral("Оля")));
    // Neither an id with dots nor a name that is a slash may lead out of the folder, so the path
    // is not made of them as they stand.
    EXPECT_FALSE(JournalPath(QStringLiteral("../x"), QStringLiteral("/")).contains(".."));
}

namespace {

// A run of the sample test with an answer of every kind, as the quiz
// records it with the key or (from the pupils' copy) without.
TestRunRecord AnsweredRun(const ::Test& test)
{
    TestRunRecord record;
    record.testId = test.id;
    record.testTitle = test.title;
    record.testFileSha256 = Sha256Hex("file");
    record.withoutKey = test.withoutKey;
    record.seed = 18'446'744'073'709'551'615ull; // the largest seed survives as text
    record.items = DrawRun(test, record.seed);
    record.responses.resize(record.items.size());
    // Answers are given by question id, not by index, since the group may have drawn q-multiple in
    // place of q-single. For the ordering and the pairs they are taken from what this run shows,
    // as the parser refuses options that were not shown.
    for (std::size_t i = 0; i < record.items.size(); ++i) {
        const AskedItem& item = record.items[i];
        Response& response = record.responses[i];
        if (item.questionId == QLatin1String("q-single"))
            response.chosen = {QStringLiteral("a1")};
        else if (item.questionId == QLatin1String("q-word"))
            response.typed = QStringLiteral("знаменатель");
        else if (item.questionId == QLatin1String("q-order"))
            response.chosen = item.options;
        else if (item.questionId == QLatin1String("q-pairs"))
            response.matched[item.options.front()] = item.choices.back();
    }
    record.seconds = 75;
    record.timeRanOut = true;
    record.continued = 2;
    record.awaySeconds = 30;
    record.version = QStringLiteral("1.0");
    record.deliveryName = QStringLiteral("1797000000.M000001P1R0123456789abcdef.pc.t-x.u");
    // The entry's hash is set with the key alone, so between the two kinds of run the record is
    // read back both with it and without it.
    if (!test.withoutKey)
        record.entrySha256 = Sha256Hex("entry");
    return record;
}

// Unlike the lines ComposeTestRunRecord makes, this one has no newline at its end. The parser
// takes both.
QByteArray Line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Everything a record holds comes back as it went in, with the key's
// credits, weights and score as stated; without the key, none of them.
TEST(TestRunRecordParse, ReadsBackEverythingComposed)
{
    for (const bool withoutKey : {false, true}) {
        const ::Test test = withoutKey ? PupilsCopy(SampleTest()) : SampleTest();
        TestRunRecord record = AnsweredRun(test);
        const std::string line = ComposeTestRunRecord(test, record);
        const std::optional<TestRunRecord> back =
            ParseTestRunRecord(QByteArray::fromStdString(line));
        ASSERT_TRUE(back) << line;
        // The record that was composed holds no credits or score: the composer works them out as
        // it writes. They are filled in here, after composing, with the same scoring functions, to
        // be what the parser should have read.
        if (!withoutKey) {
            record.recordedScore = ScoreRun(test, record.items, record.responses);
            for (std::size_t i = 0; i < record.items.size(); ++i) {
                const Question& question = *FindQuestion(test, record.items[i].questionId);
                record.recordedCredits.push_back(
                    RecordedCredit{QuestionCredit(question, record.responses[i]), question.weight});
            }
        } else {
            // Without the key there is still one entry for each item, an empty one, not an empty
            // list.
            record.recordedCredits.assign(record.items.size(), std::nullopt);
        }
        EXPECT_EQ(*back, record) << line;
    }
}

// A line that is not such a record, cut, or changed in any part is
// refused whole.
TEST(TestRunRecordParse, RefusesAnyLineNotComposedSo)
{
    const ::Test test = SampleTest();
    const QJsonObject good =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(ComposeTestRunRecord(test, AnsweredRun(test))))
            .object();
    // The unchanged object must parse, or the refusals below would prove nothing.
    ASSERT_TRUE(ParseTestRunRecord(Line(good)));
    using Change = std::function<void(QJsonObject&)>;
    // Makes a change that runs later, so it holds copies of the key and the value. toObject()
    // gives a copy as well, which is why the altered part is put back.
    const auto inTest = [](const char* key, QJsonValue value) {
        return [=](QJsonObject& o) {
            QJsonObject part = o["test"].toObject();
            part[QLatin1String(key)] = value;
            o["test"] = part;
        };
    };
    // The same for one question, two levels deep: the question goes back into the array and the
    // array into the record. An undefined value stands for taking the key out.
    const auto inQuestion = [](int n, const char* key, QJsonValue value) {
        return [=](QJsonObject& o) {
            QJsonArray questions = o["questions"].toArray();
            QJsonObject question = questions[n].toObject();
            if (value.isUndefined())
                question.remove(QLatin1String(key));
            else
                question[QLatin1String(key)] = value;
            questions[n] = question;
            o["questions"] = questions;
        };
    };
    // The loop runs up to and including the bound, so there is one question too many; the options
    // below are made the same way.
    QJsonArray tooMany;
    for (int i = 0; i <= kMaxRecordedQuestions; ++i)
        tooMany.append(QJsonObject{{"id", "q"}, {"answer", QJsonObject{}}});
    QJsonArray manyOptions;
    for (int i = 0; i <= kMaxRecordedOptions; ++i)
        manyOptions.append(QStringLiteral("o%1").arg(i));
    const std::vector<std::pair<const char*, Change>> changes = {
        {"another format", [](QJsonObject& o) { o["format"] = "zachet-run/1"; }},
        {"no format", [](QJsonObject& o) { o.remove("format"); }},
        {"no test", [](QJsonObject& o) { o.remove("test"); }},
        {"a test id that is none", inTest("id", "../x")},
        {"a title as a number", inTest("title", 5)},
        {"a short file hash", inTest("sha256", "abc")},
        {"withoutKey as text", inTest("withoutKey", "false")},
        {"a seed as a number", [](QJsonObject& o) { o["seed"] = 42; }},
        {"a seed with a sign", [](QJsonObject& o) { o["seed"] = "+42"; }},
        {"a seed past 64 bits", [](QJsonObject& o) { o["seed"] = "18446744073709551616"; }},
        {"a seed of letters", [](QJsonObject& o) { o["seed"] = "4x"; }},
        {"questions as an object", [](QJsonObject& o) { o["questions"] = QJsonObject{}; }},
        {"too many questions", [=](QJsonObject& o) { o["questions"] = tooMany; }},
        {"a question without its answer", inQuestion(0, "answer", QJsonValue::Undefined)},
        {"a question without its id", inQuestion(0, "id", QJsonValue::Undefined)},
        {"an answer as text", inQuestion(0, "answer", "a1")},
        {"an option not shown",
         inQuestion(0, "answer", QJsonObject{{"chosen", QJsonArray{"elsewhere"}}})},
        {"an option ticked twice",
         inQuestion(0, "answer", QJsonObject{{"chosen", QJsonArray{"a1", "a1"}}})},
        {"matched as a list", inQuestion(0, "answer", QJsonObject{{"matched", QJsonArray{}}})},
        {"too many options", inQuestion(0, "options", manyOptions)},
        {"options as text", inQuestion(0, "options", "a1")},
        {"a credit as a number", inQuestion(0, "credit", 100)},
        {"a credit without its weight", inQuestion(0, "weight", QJsonValue::Undefined)},
        {"a weight below zero", inQuestion(0, "weight", -1)},
        {"credits without the key", inTest("withoutKey", true)},
        {"a score past 100",
         [](QJsonObject& o) {
             o["score"] = QJsonObject{{"percent", 101}, {"grade", 5}};
         }},
        {"a grade of 1",
         [](QJsonObject& o) {
             // The percent is within its range here, unlike in the case before, so the refusal
             // rests on the grade.
             o["score"] = QJsonObject{{"percent", 1}, {"grade", 1}};
         }},
        {"no score with the key", [](QJsonObject& o) { o.remove("score"); }},
        {"seconds below zero", [](QJsonObject& o) { o["seconds"] = -1; }},
        {"seconds with a fraction", [](QJsonObject& o) { o["seconds"] = 1.5; }},
        {"timeRanOut as a number", [](QJsonObject& o) { o["timeRanOut"] = 0; }},
        {"continued without times",
         [](QJsonObject& o) {
             o["continued"] = QJsonObject{{"awaySeconds", 3}};
         }},
        {"no version", [](QJsonObject& o) { o.remove("version"); }},
        {"an entry hash that is none",
         [](QJsonObject& o) {
             o["entry"] = QJsonObject{{"sha256", "zz"}};
         }},
        {"an entry name as a number",
         [](QJsonObject& o) {
             o["entry"] = QJsonObject{{"name", 7}};
         }},
    };
    for (const auto& [what, change] : changes) {
        // Each case starts again from the good record, so changes do not add up and a failure
        // names the one at fault.
        QJsonObject hostile = good;
        change(hostile);
        EXPECT_FALSE(ParseTestRunRecord(Line(hostile))) << what;
    }
    const QByteArray line = Line(good);
    // There is no newline to lose, so this takes away the closing brace.
    EXPECT_FALSE(ParseTestRunRecord(line.chopped(1))) << "cut short";
    EXPECT_FALSE(ParseTestRunRecord(line + "\n" + line)) << "two lines";
    EXPECT_FALSE(ParseTestRunRecord("[]"));
    EXPECT_FALSE(ParseTestRunRecord(""));
    QByteArray huge = line;
    // Put in right after the opening brace, the padding leaves the line valid JSON. It is as long
    // as the bound by itself, so the line as a whole is over it.
    huge.insert(1, "\"pad\":\"" + QByteArray(kMaxTestRunRecordBytes, 'x') + "\",");
    EXPECT_FALSE(ParseTestRunRecord(huge)) << "over the line's bound";
}
