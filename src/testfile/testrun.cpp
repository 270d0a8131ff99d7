#include "testfile/testrun.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <random>
#include <set>

namespace {

using Generator = std::mt19937_64;

bool ShufflesOptions(const Test& test, const Question& question)
{
    return test.settings.shuffleOptions && question.shuffleAnswers;
}

// The question ids a run asks, in the test's order.
// The questions themselves, not their ids: looking each id up again would
// cost a walk through the test per question.
std::vector<const Question*> DrawnQuestions(const Test& test, Generator& generator)
{
    std::set<QString> left;
    for (const QuestionGroup& group : test.groups) {
        if (group.draw <= 0 || group.draw >= int(group.questions.size()))
            continue;
        std::vector<QString> order = group.questions;
        std::shuffle(order.begin(), order.end(), generator);
        left.insert(order.begin() + group.draw, order.end());
    }
    std::vector<const Question*> drawn;
    for (const Question& question : test.questions) {
        if (!left.contains(question.id))
            drawn.push_back(&question);
    }
    return drawn;
}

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

QJsonObject ItemObject(const Test& test, const TestRunRecord& record, std::size_t index)
{
    const AskedItem& item = record.items[index];
    const Response& response = record.responses[index];
    QJsonObject object{{"id", item.questionId}, {"answer", ResponseObject(response)}};
    if (!item.options.empty())
        object.insert("options", StringArray(item.options));
    if (!item.choices.empty())
        object.insert("choices", StringArray(item.choices));
    const Question* question = FindQuestion(test, item.questionId);
    if (!record.withoutKey && question != nullptr) {
        object.insert("credit", CreditText(QuestionCredit(*question, response)));
        object.insert("weight", question->weight);
    }
    return object;
}

} // namespace

std::vector<AskedItem> DrawRun(const Test& test, std::uint64_t seed)
{
    Generator generator(seed);
    std::vector<const Question*> order = DrawnQuestions(test, generator);
    if (test.settings.shuffleQuestions)
        std::shuffle(order.begin(), order.end(), generator);
    std::vector<AskedItem> items;
    for (const Question* question : order)
        items.push_back(Ask(test, *question, generator));
    return items;
}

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
    case QuestionType::Numerical: return !response.typed.trimmed().isEmpty();
    case QuestionType::Matching:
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
    for (std::size_t i = 0; i < items.size() && i < responses.size(); ++i) {
        if (const Question* question = FindQuestion(test, items[i].questionId))
            asked.push_back({question, responses[i]});
    }
    const int percent = TestScorePercent(asked);
    return {percent, GradeFor(percent, test.settings.thresholds)};
}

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
    object.insert("entry", entry);
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

bool HoldsRunRecord(const QByteArray& bytes, const QString& testId, std::uint64_t seed)
{
    const QString seedText = QString::number(seed);
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.contains(kTestRunFormat))
            continue;
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value("format").toString() == QLatin1String(kTestRunFormat) &&
            record.value("seed").toString() == seedText &&
            record.value("test").toObject().value("id").toString() == testId)
            return true;
    }
    return false;
}

QString Sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
