/*
 * Draws, scores and records one run of a test. DrawRun picks questions and options from a seed,
 * ScoreRun pairs the items with the pupil's responses by index, and ComposeTestRunRecord writes
 * both as one line of JSON that ParseTestRunRecord reads back within fixed bounds. All random
 * choices of a run come from one generator, so the same test and seed repeat a run only while the
 * order of those choices stays unchanged. A score is part of a record only if the run had the key.
 */
#include "testfile/testrun.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace {

using Generator = std::mt19937_64;

// The test switches shuffling on and a question may opt out; neither alone is enough. Ordering
// questions do not ask here and are shuffled regardless.
bool ShufflesOptions(const Test& test, const Question& question)
{
    return test.settings.shuffleOptions && question.shuffleAnswers;
}

// The question ids a run asks, in the test's order.
// The questions themselves, not their ids: looking each id up again would
// cost a walk through the test per question.
std::vector<const Question*> DrawnQuestions(const Test& test, Generator& generator)
{
    // Collects the ids that will not be asked. A question in no group never gets in and is
    // therefore asked every time.
    std::set<QString> left;
    for (const QuestionGroup& group : test.groups) {
        // A draw of 0, or of the whole group, leaves nothing out. Skipping the shuffle also leaves
        // the generator where it was, which later choices depend on.
        if (group.draw <= 0 || group.draw >= int(group.questions.size()))
            continue;
        std::vector<QString> order = group.questions;
        std::shuffle(order.begin(), order.end(), generator);
        // With five questions and a draw of 2, the first two of the shuffled ids stay in the run
        // and the other three go into left.
        left.insert(order.begin() + group.draw, order.end());
    }
    // The pointers lead into test.questions, so the test must neither change nor go away while
    // they are in use.
    std::vector<const Question*> drawn;
    // Walking the test's own list keeps its order, whatever order the shuffle gave the group.
    for (const Question& question : test.questions) {
        if (!left.contains(question.id))
            drawn.push_back(&question);
    }
    return drawn;
}

// With `prompts` set, answers without a prompt are skipped: they offer a text to choose but
// nothing to match it to.
std::vector<QString> Ids(const std::vector<Answer>& answers, bool prompts)
{
    std::vector<QString> ids;
    for (const Answer& answer : answers) {
        if (!prompts || !answer.prompt.empty())
            ids.push_back(answer.id);
    }
    return ids;
}

AskedItem Ask(const Test& test, const Question& question, Generator& generator)
{
    AskedItem item{question.id, {}, {}};
    switch (question.type) {
    case QuestionType::SingleChoice:
    case QuestionType::MultipleChoice:
        item.options = Ids(question.answers, false);
        if (ShufflesOptions(test, question))
            std::shuffle(item.options.begin(), item.options.end(), generator);
        break;
    case QuestionType::Matching: {
        item.options = Ids(question.answers, true);
        // The set offers a text shared by two answers just once. It also sorts the texts, so
        // without shuffling the choices follow their wording and not the order of the prompts.
        std::set<QString> texts;
        // A pupils' copy keeps its prompts apart from the texts, without one.
        for (const Answer& answer : question.answers) {
            if (!answer.text.text.isEmpty())
                texts.insert(answer.text.text);
        }
        item.choices.assign(texts.begin(), texts.end());
        if (ShufflesOptions(test, question)) {
            std::shuffle(item.options.begin(), item.options.end(), generator);
            std::shuffle(item.choices.begin(), item.choices.end(), generator);
        }
        break;
    }
    case QuestionType::Ordering: {
        // Kept for the comparison below. The size test there matters: a single item equals its
        // right order after every shuffle, and the loop would never end.
        const std::vector<QString> right = Ids(question.answers, false);
        item.options = right;
        std::shuffle(item.options.begin(), item.options.end(), generator);
        // With the key the items are listed in their right order, which the
        // pupil must not be shown; a copy without it has them in no order.
        while (!test.withoutKey && right.size() > 1 && item.options == right)
            std::shuffle(item.options.begin(), item.options.end(), generator);
        break;
    }
    case QuestionType::ShortAnswer:
    case QuestionType::Numerical:
    case QuestionType::Description: break;
    }
    return item;
}

QJsonArray StringArray(const std::vector<QString>& strings)
{
    QJsonArray array;
    for (const QString& each : strings)
        array.append(each);
    return array;
}

// An empty list gives an empty vector; nullopt stands for a wrong kind. One element that is not a
// string refuses the whole list.
std::optional<std::vector<QString>> ReadStrings(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<QString> strings;
    for (const QJsonValue& each : value.toArray()) {
        if (!each.isString())
            return std::nullopt;
        strings.push_back(each.toString());
    }
    return strings;
}

// The index has to be valid in both items and responses; ComposeTestRunRecord stops at the shorter
// of the two.
QJsonObject ItemObject(const Test& test, const TestRunRecord& record, std::size_t index)
{
    const AskedItem& item = record.items[index];
    const Response& response = record.responses[index];
    QJsonObject object{{"id", item.questionId}, {"answer", ResponseObject(response)}};
    // Empty lists are left out, and BoundedStrings reads a missing one back as empty.
    if (!item.options.empty())
        object.insert("options", StringArray(item.options));
    if (!item.choices.empty())
        object.insert("choices", StringArray(item.choices));
    const Question* question = FindQuestion(test, item.questionId);
    // Credit and weight are written together or not at all, which ReadRecordedItem insists on. An
    // item whose question is not in the test gets neither.
    if (!record.withoutKey && question != nullptr) {
        object.insert("credit", CreditText(QuestionCredit(*question, response)));
        object.insert("weight", question->weight);
    }
    return object;
}

// A whole number of `value` within [low, high]; nullopt otherwise.
std::optional<qint64> WholeNumber(const QJsonValue& value, qint64 low, qint64 high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bounds are tested before the cast, because converting a double that does not fit into
    // qint64 is undefined. 85.0 gives 85, while 85.5 is refused.
    if (number != std::floor(number) || number < double(low) || number > double(high))
        return std::nullopt;
    return qint64(number);
}

std::optional<std::uint64_t> SeedFromText(const QString& text)
{
    // Decimal digits only: toULongLong alone takes "+5" and " 5".
    if (text.isEmpty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    // Twenty digits are enough for the largest 64-bit value, 18446744073709551615, but not every
    // such number fits: 99999999999999999999 clears ok and gives nullopt.
    bool ok = false;
    const std::uint64_t seed = text.toULongLong(&ok);
    return ok ? std::optional(seed) : std::nullopt;
}

std::optional<std::vector<QString>> BoundedStrings(const QJsonObject& object, const char* key)
{
    // A missing list is normal and gives an empty vector. nullopt is kept for a list that is too
    // long or of the wrong kind.
    if (!object.contains(QLatin1String(key)))
        return std::vector<QString>{};
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray() || value.toArray().size() > kMaxRecordedOptions)
        return std::nullopt;
    return ReadStrings(value);
}

// An answer may only name what its question showed: ticked or ordered ids
// among the options, each once; a prompt matched among them, its text among
// the choices (or left empty).
bool AnswerFitsItem(const AskedItem& item, const Response& response)
{
    // Sets are used because std::includes needs both ranges sorted, and because they drop repeats.
    const std::set<QString> options(item.options.begin(), item.options.end());
    const std::set<QString> chosen(response.chosen.begin(), response.chosen.end());
    // A repeated id makes the set smaller than the list: a, b, a has three entries but two
    // members, so the answer is refused.
    if (chosen.size() != response.chosen.size() ||
        !std::includes(options.begin(), options.end(), chosen.begin(), chosen.end()))
        return false;
    // Only chosen and matched are tested against the item; typed text is not looked at.
    const std::set<QString> choices(item.choices.begin(), item.choices.end());
    return std::all_of(response.matched.begin(), response.matched.end(), [&](const auto& pair) {
        return options.contains(pair.first) &&
               (pair.second.isEmpty() || choices.contains(pair.second));
    });
}

struct ReadItem {
    AskedItem item;
    Response response;
    // Empty when the record gives no credit. ParseTestRunRecord stores the empty value too, so
    // that its three lists keep the same length.
    std::optional<RecordedCredit> credit;
};

std::optional<ReadItem> ReadRecordedItem(const QJsonValue& value, bool withoutKey)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    auto options = BoundedStrings(object, "options");
    auto choices = BoundedStrings(object, "choices");
    auto response = ReadResponse(object.value(QLatin1String("answer")));
    if (!id.isString() || !IsValidId(id.toString()) || !options || !choices || !response ||
        response->matched.size() > std::size_t(kMaxRecordedOptions))
        return std::nullopt;
    ReadItem read{{id.toString(), std::move(*options), std::move(*choices)},
                  std::move(*response),
                  std::nullopt};
    if (!AnswerFitsItem(read.item, read.response))
        return std::nullopt;
    const bool hasCredit = object.contains(QLatin1String("credit"));
    // The comparison catches one field without the other. Both may be missing even in a record
    // with the key, as ItemObject leaves them out for a question it cannot find; in a record
    // without the key they must be.
    if (hasCredit != object.contains(QLatin1String("weight")) || (withoutKey && hasCredit))
        return std::nullopt;
    if (hasCredit) {
        const QJsonValue credit = object.value(QLatin1String("credit"));
        const QJsonValue weight = object.value(QLatin1String("weight"));
        // ItemObject writes the credit as text, so a JSON number in its place is refused. The
        // weight is a plain number.
        const auto amount = credit.isString() ? CreditFromText(credit.toString()) : std::nullopt;
        if (!amount || !weight.isDouble() || !(weight.toDouble() >= 0))
            return std::nullopt;
        read.credit = RecordedCredit{*amount, weight.toDouble()};
    }
    return read;
}

// The test's part of a record into `record`.
bool ReadRecordedTest(const QJsonValue& value, TestRunRecord& record)
{
    // toObject() of another kind is an empty object, so the fields can be fetched before
    // isObject() is tested below. The record is filled only after every check has passed.
    const QJsonObject test = value.toObject();
    const QJsonValue id = test.value(QLatin1String("id"));
    const QJsonValue title = test.value(QLatin1String("title"));
    const QJsonValue sha = test.value(QLatin1String("sha256"));
    const QJsonValue withoutKey = test.value(QLatin1String("withoutKey"));
    if (!value.isObject() || !id.isString() || !IsValidId(id.toString()) || !title.isString() ||
        !sha.isString() || !IsSha256Hex(sha.toString()) || !withoutKey.isBool())
        return false;
    record.testId = id.toString();
    record.testTitle = title.toString();
    record.testFileSha256 = sha.toString();
    record.withoutKey = withoutKey.toBool();
    return true;
}

bool ReadRecordedScore(const QJsonObject& object, TestRunRecord& record)
{
    // A missing score is right only for a run without the key. The test further down covers the
    // opposite case, a score in a record that says it had no key.
    if (!object.contains(QLatin1String("score")))
        return record.withoutKey;
    const QJsonObject score = object.value(QLatin1String("score")).toObject();
    const auto percent = WholeNumber(score.value(QLatin1String("percent")), 0, 100);
    const auto grade = WholeNumber(score.value(QLatin1String("grade")), 2, 5);
    if (record.withoutKey || !percent || !grade)
        return false;
    record.recordedScore = RunOutcome{int(*percent), int(*grade)};
    return true;
}

bool ReadRecordedTimes(const QJsonObject& object, TestRunRecord& record)
{
    constexpr qint64 kMaxSeconds = 100'000'000; // over three years: no run lasts so long
    const auto seconds = WholeNumber(object.value(QLatin1String("seconds")), 0, kMaxSeconds);
    const QJsonValue ranOut = object.value(QLatin1String("timeRanOut"));
    if (!seconds || !ranOut.isBool())
        return false;
    // The upper bound of 100000000 is well below 2147483647, so these casts to int lose nothing.
    record.seconds = int(*seconds);
    record.timeRanOut = ranOut.toBool();
    // Optional, because ComposeTestRunRecord writes it only for a count above 0. That is also why
    // the count read here starts at 1.
    if (!object.contains(QLatin1String("continued")))
        return true;
    const QJsonObject continued = object.value(QLatin1String("continued")).toObject();
    const auto times = WholeNumber(continued.value(QLatin1String("times")), 1, kMaxSeconds);
    const auto away = WholeNumber(continued.value(QLatin1String("awaySeconds")), 0, kMaxSeconds);
    if (!times || !away)
        return false;
    record.continued = int(*times);
    record.awaySeconds = int(*away);
    return true;
}

bool ReadRecordedEntry(const QJsonValue& value, TestRunRecord& record)
{
    // The object itself is required, though both of its fields may be missing.
    const QJsonObject entry = value.toObject();
    const QJsonValue name = entry.value(QLatin1String("name"));
    const QJsonValue sha = entry.value(QLatin1String("sha256"));
    if (!value.isObject() || (entry.contains(QLatin1String("name")) && !name.isString()) ||
        (entry.contains(QLatin1String("sha256")) &&
         (!sha.isString() || !IsSha256Hex(sha.toString()))))
        return false;
    // A missing field gives an empty string, which ComposeTestRunRecord in turn leaves out.
    record.deliveryName = name.toString();
    record.entrySha256 = sha.toString();
    return true;
}

} // namespace

std::optional<TestRunRecord> ParseTestRunRecord(QByteArrayView line)
{
    // One newline at the end, as ComposeTestRunRecord adds it, is dropped. Another one anywhere
    // means more than a single record and is refused below.
    if (line.endsWith('\n'))
        line.chop(1);
    // The size is checked before parsing, so an overlong line costs no JSON tree.
    if (line.size() > kMaxTestRunRecordBytes || line.contains('\n'))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    // A line that is not JSON gives an empty object here and then fails the format comparison.
    const QJsonObject object = document.object();
    TestRunRecord record;
    const auto seed = SeedFromText(object.value(QLatin1String("seed")).toString());
    const QJsonValue questions = object.value(QLatin1String("questions"));
    const QJsonValue version = object.value(QLatin1String("version"));
    // The order of the conditions matters: ReadRecordedTest sets record.withoutKey, which
    // ReadRecordedScore reads, and || evaluates from left to right.
    if (object.value(QLatin1String("format")).toString() != QLatin1String(kTestRunFormat) ||
        !ReadRecordedTest(object.value(QLatin1String("test")), record) || !seed ||
        !questions.isArray() || questions.toArray().size() > kMaxRecordedQuestions ||
        !version.isString() || !ReadRecordedScore(object, record) ||
        !ReadRecordedTimes(object, record) ||
        !ReadRecordedEntry(object.value(QLatin1String("entry")), record))
        return std::nullopt;
    record.seed = *seed;
    record.version = version.toString();
    for (const QJsonValue each : questions.toArray()) {
        auto item = ReadRecordedItem(each, record.withoutKey);
        if (!item)
            return std::nullopt;
        record.items.push_back(std::move(item->item));
        record.responses.push_back(std::move(item->response));
        // All three lists grow together, so one index means the same question in each. The credits
        // are taken as recorded; there is no test here to work them out again.
        record.recordedCredits.push_back(item->credit);
    }
    return record;
}

std::vector<AskedItem> DrawRun(const Test& test, std::uint64_t seed)
{
    // The engine yields the same numbers for a seed on every platform, but how std::shuffle uses
    // them is up to the standard library. Adding, dropping or moving a random step changes what an
    // old seed draws.
    Generator generator(seed);
    std::vector<const Question*> order = DrawnQuestions(test, generator);
    // Has to come before the loop, since each call of Ask may advance the shared generator and so
    // depends on the questions before it.
    if (test.settings.shuffleQuestions)
        std::shuffle(order.begin(), order.end(), generator);
    std::vector<AskedItem> items;
    for (const Question* question : order)
        items.push_back(Ask(test, *question, generator));
    return items;
}

// The result points into test.questions and is nullptr for an unknown id, which callers must
// expect. It is a linear search that stops at the first match.
const Question* FindQuestion(const Test& test, const QString& id)
{
    const auto it = std::find_if(test.questions.begin(), test.questions.end(),
                                 [&](const Question& question) { return question.id == id; });
    return it == test.questions.end() ? nullptr : &*it;
}

bool IsAnswered(const Question& question, const Response& response)
{
    switch (question.type) {
    case QuestionType::SingleChoice:
    case QuestionType::MultipleChoice: return !response.chosen.empty();
    case QuestionType::ShortAnswer:
    // Spaces alone do not count as an answer.
    case QuestionType::Numerical: return !response.typed.trimmed().isEmpty();
    case QuestionType::Matching:
        // One filled prompt is enough: with two prompts, one of them left empty, the question
        // counts as answered.
        return std::any_of(response.matched.begin(), response.matched.end(),
                           [](const auto& pair) { return !pair.second.isEmpty(); });
    // An order is always there: the one the pupil left.
    case QuestionType::Ordering:
    case QuestionType::Description: return true;
    }
    return true;
}

RunOutcome ScoreRun(const Test& test, const std::vector<AskedItem>& items,
                    const std::vector<Response>& responses)
{
    std::vector<AskedQuestion> asked;
    // Items and responses belong together by index; whatever the longer list has beyond the
    // shorter one is ignored.
    for (std::size_t i = 0; i < items.size() && i < responses.size(); ++i) {
        // An item whose question is not in the test drops out of the score altogether, instead of
        // counting as a wrong answer.
        if (const Question* question = FindQuestion(test, items[i].questionId))
            asked.push_back({question, responses[i]});
    }
    const int percent = TestScorePercent(asked);
    return {percent, GradeFor(percent, test.settings.thresholds)};
}

// Empty parts are left out, so a response without any gives an empty object, which ReadResponse
// accepts.
QJsonObject ResponseObject(const Response& response)
{
    QJsonObject object;
    if (!response.chosen.empty())
        object.insert("chosen", StringArray(response.chosen));
    if (!response.typed.isEmpty())
        object.insert("typed", response.typed);
    if (!response.matched.empty()) {
        QJsonObject matched;
        for (const auto& [prompt, text] : response.matched)
            matched.insert(prompt, text);
        object.insert("matched", matched);
    }
    return object;
}

// Each part may be missing and then stays empty, but a part of the wrong kind refuses the whole
// response.
std::optional<Response> ReadResponse(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Response response;
    if (object.contains("chosen")) {
        auto chosen = ReadStrings(object.value("chosen"));
        if (!chosen)
            return std::nullopt;
        response.chosen = std::move(*chosen);
    }
    if (object.contains("typed")) {
        if (!object.value("typed").isString())
            return std::nullopt;
        response.typed = object.value("typed").toString();
    }
    // Tested first because toObject() would turn a wrong kind into an empty object, and the
    // mistake would pass as no matches.
    if (object.contains("matched") && !object.value("matched").isObject())
        return std::nullopt;
    const QJsonObject matched = object.value("matched").toObject();
    for (auto it = matched.begin(); it != matched.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        response.matched[it.key()] = it.value().toString();
    }
    return response;
}

std::string ComposeTestRunRecord(const Test& test, const TestRunRecord& record)
{
    QJsonArray questions;
    for (std::size_t i = 0; i < record.items.size() && i < record.responses.size(); ++i)
        questions.append(ItemObject(test, record, i));
    // The seed is written as text: a JSON number held as a double is exact only up to
    // 9007199254740992, while a seed may use all 64 bits.
    QJsonObject object{{"format", kTestRunFormat},
                       {"test", QJsonObject{{"id", record.testId},
                                            {"title", record.testTitle},
                                            {"sha256", record.testFileSha256},
                                            {"withoutKey", record.withoutKey}}},
                       {"seed", QString::number(record.seed)},
                       {"questions", questions},
                       {"seconds", record.seconds},
                       {"timeRanOut", record.timeRanOut},
                       {"version", record.version}};
    if (!record.withoutKey) {
        // Worked out afresh from the items and responses; record.recordedScore is not what gets
        // written.
        const RunOutcome outcome = ScoreRun(test, record.items, record.responses);
        object.insert("score", QJsonObject{{"percent", outcome.percent}, {"grade", outcome.grade}});
    }
    if (record.continued > 0) {
        object.insert("continued", QJsonObject{{"times", record.continued},
                                               {"awaySeconds", record.awaySeconds}});
    }
    QJsonObject entry;
    if (!record.deliveryName.isEmpty())
        entry.insert("name", record.deliveryName);
    if (!record.entrySha256.isEmpty())
        entry.insert("sha256", record.entrySha256);
    // Written even when empty, because ReadRecordedEntry refuses a record without this object.
    object.insert("entry", entry);
    // Compact JSON escapes newlines inside strings, so the one added here is the only one. Records
    // can thus stand one after another and be split by line, as HoldsRunRecord does.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

bool HoldsRunRecord(const QByteArray& bytes, const QString& testId, std::uint64_t seed)
{
    const QString seedText = QString::number(seed);
    for (const QByteArray& line : bytes.split('\n')) {
        // A cheap text search that spares parsing lines which cannot match. It is not proof, since
        // the format name may also occur in a title, so the fields are compared after parsing.
        if (!line.contains(kTestRunFormat))
            continue;
        // A damaged line gives an empty object, matches nothing and is passed over, so the lines
        // after it are still searched.
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value("format").toString() == QLatin1String(kTestRunFormat) &&
            record.value("seed").toString() == seedText &&
            record.value("test").toObject().value("id").toString() == testId)
            return true;
    }
    return false;
}

// toHex() gives 64 lower-case digits, the form that IsSha256Hex asks for.
QString Sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool IsSha256Hex(const QString& text)
{
    // Upper-case digits are refused, so equal hashes are also equal as strings.
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}
