/*
 * Turns a test into compact JSON and back, and checks the rules that span several fields. Writing
 * builds Qt JSON values and leaves out many fields that equal the reader's fallbacks. Reading
 * wraps JSON objects in Fields, which checks kinds and ranges, refuses unknown keys and throws at
 * the first error. TestFromJson then runs Checker, which gathers every problem it finds instead of
 * stopping, while DraftFromJson skips that step. The name tables serve both directions, so the
 * writer and the reader share one spelling.
 */
#include "testfile/testjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "testfile/safehtml.h"
#include "testfile/testfileerror.h"

namespace {

// clang-format off
const std::pair<QuestionType, const char*> kTypeNames[] = {
    {QuestionType::SingleChoice, "single"}, {QuestionType::MultipleChoice, "multiple"},
    {QuestionType::ShortAnswer, "short"},   {QuestionType::Numerical, "number"},
    {QuestionType::Matching, "matching"},   {QuestionType::Ordering, "ordering"},
    {QuestionType::Description, "description"}};
// These strings are part of the file format. EnumFrom compares them exactly, so changing one makes
// files already written with it unreadable.
const std::pair<EndView, const char*> kEndNames[] = {
    {EndView::Nothing, "nothing"}, {EndView::ScoreAndGrade, "score"}, {EndView::Answers, "answers"}};
// clang-format on

constexpr int kMaxTimeLimitSeconds = 24 * 60 * 60;

// A value that is missing from the table comes out as a null string without any error, so a new
// enumerator needs its own row.
template <class Enum, std::size_t N>
QString NameOf(const std::pair<Enum, const char*> (&names)[N], Enum value)
{
    for (const auto& [each, name] : names) {
        if (each == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// --- writing ---

QJsonValue RichTextJson(const RichText& text)
{
    // Plain text becomes a bare string, the other formats an object whose single key names the
    // format. Fields::text tells them apart by that shape, so both must change together.
    switch (text.format) {
    case TextFormat::Plain: return text.text;
    case TextFormat::Html: return QJsonObject{{QStringLiteral("html"), text.text}};
    case TextFormat::Markdown: return QJsonObject{{QStringLiteral("markdown"), text.text}};
    }
    // Reached only by a value outside the three enumerators; it becomes a JSON null, which
    // Fields::text refuses.
    return {};
}

// Empty text is left out, and Fields::text reads the missing key back as a default RichText.
void PutText(QJsonObject& object, const char* key, const RichText& text)
{
    if (!text.empty())
        object.insert(QLatin1String(key), RichTextJson(text));
}

// The fields left out here are those that AnswerFrom fills with an empty string, an empty text or
// zero. A fallback changed there must change here too.
QJsonObject AnswerJson(const Answer& answer)
{
    QJsonObject object;
    if (!answer.id.isEmpty())
        object.insert(QStringLiteral("id"), answer.id);
    PutText(object, "text", answer.text);
    PutText(object, "prompt", answer.prompt);
    if (answer.value != 0)
        object.insert(QStringLiteral("value"), answer.value);
    if (answer.tolerance != 0)
        object.insert(QStringLiteral("tolerance"), answer.tolerance);
    // The file holds a percentage, memory an integer scaled by kCreditScale. Both operands are
    // made double so that a fraction of a percent survives the division; AnswerFrom converts back
    // with CreditFromPercent.
    if (answer.credit != 0)
        object.insert(QStringLiteral("credit"), double(answer.credit) / double(kCreditScale));
    PutText(object, "feedback", answer.feedback);
    return object;
}

QJsonObject QuestionJson(const Question& question)
{
    QJsonObject object{{QStringLiteral("id"), question.id},
                       {QStringLiteral("type"), NameOf(kTypeNames, question.type)}};
    if (!question.name.isEmpty())
        object.insert(QStringLiteral("name"), question.name);
    if (!question.category.isEmpty())
        object.insert(QStringLiteral("category"), question.category);
    // Written even when empty, unlike the other texts, because QuestionFrom refuses a question
    // that lacks this field.
    object.insert(QStringLiteral("text"), RichTextJson(question.text));
    PutText(object, "textAfter", question.textAfter);
    PutText(object, "feedback", question.feedback);
    // The fallback is 1 and not 0, so a question of weight 0 is stored explicitly.
    if (question.weight != 1)
        object.insert(QStringLiteral("weight"), question.weight);
    if (question.trueFalse)
        object.insert(QStringLiteral("trueFalse"), true);
    // Shuffling is on unless the file says otherwise, so only the false case is stored.
    if (!question.shuffleAnswers)
        object.insert(QStringLiteral("shuffle"), false);
    if (question.caseSensitive)
        object.insert(QStringLiteral("caseSensitive"), true);
    QJsonArray answers;
    for (const Answer& answer : question.answers)
        answers.append(AnswerJson(answer));
    if (!answers.isEmpty())
        object.insert(QStringLiteral("answers"), answers);
    return object;
}

// Settings are written in full, defaults included, so a later change of the reader's fallbacks
// does not alter the files written here.
QJsonObject SettingsJson(const TestSettings& settings)
{
    return {
        {QStringLiteral("shuffleQuestions"), settings.shuffleQuestions},
        {QStringLiteral("shuffleOptions"), settings.shuffleOptions},
        {QStringLiteral("timeLimit"), settings.timeLimitSeconds},
        {QStringLiteral("grades"), QJsonObject{{QStringLiteral("5"), settings.thresholds.five},
                                               {QStringLiteral("4"), settings.thresholds.four},
                                               {QStringLiteral("3"), settings.thresholds.three}}},
        {QStringLiteral("end"), NameOf(kEndNames, settings.endView)}};
}

QJsonArray StringsJson(const std::vector<QString>& strings)
{
    QJsonArray array;
    for (const QString& each : strings)
        array.append(each);
    return array;
}

QJsonArray GroupsJson(const std::vector<QuestionGroup>& groups)
{
    QJsonArray array;
    for (const QuestionGroup& group : groups) {
        QJsonObject object{{QStringLiteral("id"), group.id},
                           {QStringLiteral("draw"), group.draw},
                           {QStringLiteral("questions"), StringsJson(group.questions)}};
        if (!group.title.isEmpty())
            object.insert(QStringLiteral("title"), group.title);
        array.append(object);
    }
    return array;
}

// --- reading ---

[[noreturn]] void Fail(const QString& where, const QString& what)
{
    // An empty place gives the bare message without a leading colon.
    throw ETestFileError(
        (where.isEmpty() ? what : where + QStringLiteral(": ") + what).toStdString());
}

// One JSON object being read: every field is taken at most once, and
// Finish() refuses any left over, so a misspelt field is never ignored.
class Fields {
public:
    // An undefined value, which is what a missing field yields, fails here like any other kind
    // that is not an object. Callers with an optional object must test for it first.
    Fields(const QJsonValue& value, QString where) : where_(std::move(where))
    {
        if (!value.isObject())
            Fail(where_, QStringLiteral("ожидается объект JSON"));
        object_ = value.toObject();
    }

    const QString& where() const { return where_; }
    // Does not mark the key as taken, so a field that was only tested this way still counts as
    // unknown in Finish().
    bool has(const char* key) const { return object_.contains(QLatin1String(key)); }

    // The getters all go through here. An absent key gives an undefined value, which they treat as
    // missing; an explicit null is not undefined and is refused as a wrong kind.
    QJsonValue take(const char* key)
    {
        // Only a view of the key is kept, so the characters must outlive this object, as string
        // literals do.
        taken_.push_back(QLatin1String(key));
        return object_.value(QLatin1String(key));
    }

    // With `required` a missing field gives the same error as a wrong kind. An empty string that
    // is present passes either way; rules about content are left to Checker.
    QString string(const char* key, bool required = false)
    {
        const QJsonValue value = take(key);
        if (value.isUndefined() && !required)
            return {};
        if (!value.isString())
            Fail(where_, QStringLiteral("поле «%1» должно быть строкой").arg(QLatin1String(key)));
        return value.toString();
    }

    bool boolean(const char* key, bool fallback)
    {
        const QJsonValue value = take(key);
        if (value.isUndefined())
            return fallback;
        if (!value.isBool())
            Fail(where_,
                 QStringLiteral("поле «%1» должно быть true или false").arg(QLatin1String(key)));
        return value.toBool();
    }

    // Both bounds are inclusive. The fallback is returned as it is, without being held against
    // them.
    double number(const char* key, double fallback, double low, double high)
    {
        const QJsonValue value = take(key);
        if (value.isUndefined())
            return fallback;
        // The range test is a negated conjunction, so a NaN, for which both comparisons are false,
        // would be refused as well.
        if (!value.isDouble() || !(value.toDouble() >= low && value.toDouble() <= high))
            Fail(where_, QStringLiteral("поле «%1» должно быть числом от %2 до %3")
                             .arg(QLatin1String(key), QString::number(low), QString::number(high)));
        return value.toDouble();
    }

    // number() checks the range first, which keeps the cast within int. For a whole number 90 and
    // 90.0 both pass, while 90.5 differs from its floor of 90 and is refused.
    int integer(const char* key, int fallback, int low, int high)
    {
        const double value = number(key, fallback, low, high);
        if (value != std::floor(value))
            Fail(where_, QStringLiteral("поле «%1» должно быть целым").arg(QLatin1String(key)));
        return static_cast<int>(value);
    }

    RichText text(const char* key)
    {
        const QJsonValue value = take(key);
        if (value.isUndefined())
            return {};
        if (value.isString())
            return {TextFormat::Plain, value.toString()};
        // toObject() of anything but an object is empty, so a number, a list or null falls through
        // to the error below. The size check refuses an object that has both html and markdown, or
        // a further key beside one of them.
        const QJsonObject object = value.toObject();
        if (object.size() == 1 && object.value(QStringLiteral("html")).isString())
            return {TextFormat::Html, object.value(QStringLiteral("html")).toString()};
        if (object.size() == 1 && object.value(QStringLiteral("markdown")).isString())
            return {TextFormat::Markdown, object.value(QStringLiteral("markdown")).toString()};
        Fail(where_, QStringLiteral("поле «%1» должно быть строкой или объектом {\"html\": …} "
                                    "или {\"markdown\": …}")
                         .arg(QLatin1String(key)));
    }

    // A missing list is read as an empty one, which lets the writer leave empty lists out.
    QJsonArray array(const char* key)
    {
        const QJsonValue value = take(key);
        if (value.isUndefined())
            return {};
        if (!value.isArray())
            Fail(where_, QStringLiteral("поле «%1» должно быть списком").arg(QLatin1String(key)));
        return value.toArray();
    }

    // Call this after the last getter, since a key not yet taken counts as unknown. A known field
    // with a bad value is reported first, because its getter has thrown by then.
    void Finish() const
    {
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (std::find(taken_.begin(), taken_.end(), it.key()) == taken_.end())
                Fail(where_, QStringLiteral("неизвестное поле «%1»").arg(it.key()));
        }
    }

private:
    QJsonObject object_;
    QString where_;
    // The keys are the reader's own literals: a few for each object, looked
    // through rather than copied into a set for each of thousands of fields.
    std::vector<QLatin1String> taken_;
};

// Matching is case-sensitive: "single" is found, "Single" ends in the error.
template <class Enum, std::size_t N>
Enum EnumFrom(const std::pair<Enum, const char*> (&names)[N], const QString& name,
              const QString& where, const char* field)
{
    for (const auto& [each, text] : names) {
        if (name == QLatin1String(text))
            return each;
    }
    Fail(where,
         QStringLiteral("неизвестное значение «%1» поля «%2»").arg(name, QLatin1String(field)));
}

Answer AnswerFrom(const QJsonValue& value, const QString& where)
{
    Fields fields(value, where);
    Answer answer;
    answer.id = fields.string("id");
    answer.text = fields.text("text");
    answer.prompt = fields.text("prompt");
    // The limits leave room for arithmetic: a value and a tolerance of 1e300 each add up to 2e300,
    // still well below the double maximum of about 1.8e308.
    answer.value = fields.number("value", 0, -1e300, 1e300);
    answer.tolerance = fields.number("tolerance", 0, 0, 1e300);
    // The range is checked in percent, before the conversion to the scaled integer. Negative
    // credit is allowed, down to -100.
    answer.credit = CreditFromPercent(fields.number("credit", 0, -100, 100));
    answer.feedback = fields.text("feedback");
    fields.Finish();
    return answer;
}

Question QuestionFrom(const QJsonValue& value, const QString& where)
{
    Fields fields(value, where);
    Question question;
    question.id = fields.string("id", true);
    question.type = EnumFrom(kTypeNames, fields.string("type", true), where, "type");
    question.name = fields.string("name");
    question.category = fields.string("category");
    // Fields::text would quietly turn a missing text into an empty one, so presence is tested
    // separately. An empty string that is present is accepted.
    if (!fields.has("text"))
        Fail(where, QStringLiteral("нет поля «text»"));
    question.text = fields.text("text");
    question.textAfter = fields.text("textAfter");
    question.feedback = fields.text("feedback");
    question.weight = fields.number("weight", 1, 0, 1000);
    question.trueFalse = fields.boolean("trueFalse", false);
    question.shuffleAnswers = fields.boolean("shuffle", true);
    question.caseSensitive = fields.boolean("caseSensitive", false);
    const QJsonArray answers = fields.array("answers");
    // Places in messages count from 1: the first answer of the third question is reported as
    // «вопрос 3, ответ 1».
    for (qsizetype i = 0; i < answers.size(); ++i)
        question.answers.push_back(
            AnswerFrom(answers[i], where + QStringLiteral(", ответ %1").arg(i + 1)));
    fields.Finish();
    return question;
}

TestSettings SettingsFrom(const QJsonValue& value)
{
    TestSettings settings;
    // Without the field the test keeps the initial values of TestSettings, not the fallbacks
    // listed below. A new default therefore has to be set in both places.
    if (value.isUndefined())
        return settings;
    Fields fields(value, QStringLiteral("настройки"));
    settings.shuffleQuestions = fields.boolean("shuffleQuestions", false);
    settings.shuffleOptions = fields.boolean("shuffleOptions", false);
    settings.timeLimitSeconds = fields.integer("timeLimit", 0, 0, kMaxTimeLimitSeconds);
    // Fields would refuse a missing object, hence the test. Once the object is there each grade
    // falls back alone: {"5": 90} gives 90, 71 and 51. The order of the three is left to
    // CheckThresholds.
    if (fields.has("grades")) {
        Fields grades(fields.take("grades"), QStringLiteral("настройки, оценки"));
        settings.thresholds.five = grades.integer("5", 86, 0, 100);
        settings.thresholds.four = grades.integer("4", 71, 0, 100);
        settings.thresholds.three = grades.integer("3", 51, 0, 100);
        grades.Finish();
    }
    // An empty string counts as a missing one here and keeps the default view.
    const QString end = fields.string("end");
    if (!end.isEmpty())
        settings.endView = EnumFrom(kEndNames, end, fields.where(), "end");
    fields.Finish();
    return settings;
}

// Order and duplicates are kept. ParseTestJson refuses a repeated picture name, and CheckGroups
// reports a repeated question id.
std::vector<QString> StringsFrom(const QJsonArray& array, const QString& where)
{
    std::vector<QString> strings;
    for (const QJsonValue& each : array) {
        if (!each.isString())
            Fail(where, QStringLiteral("в списке должны быть строки"));
        strings.push_back(each.toString());
    }
    return strings;
}

std::vector<QuestionGroup> GroupsFrom(const QJsonArray& array)
{
    std::vector<QuestionGroup> groups;
    for (qsizetype i = 0; i < array.size(); ++i) {
        Fields fields(array[i], QStringLiteral("группа %1").arg(i + 1));
        QuestionGroup group;
        group.id = fields.string("id", true);
        group.title = fields.string("title");
        // A coarse bound only; whether the group has that many questions is tested in CheckGroups.
        // With 0, DrawRun leaves no question of the group out.
        group.draw = fields.integer("draw", 0, 0, 1'000'000);
        group.questions = StringsFrom(fields.array("questions"), fields.where());
        fields.Finish();
        groups.push_back(std::move(group));
    }
    return groups;
}

// --- checking ---

class Checker {
public:
    // Only a reference is kept, so the test must outlive the checker; TestProblems creates and
    // uses it within one expression.
    explicit Checker(const Test& test) : test_(test) {}

    // Adds to problems_ without clearing it first, so a second call on the same object would list
    // everything twice.
    QStringList Run()
    {
        if (!IsValidId(test_.id))
            problems_ << QStringLiteral(
                             "id теста «%1» не годится: нужны от 1 до 40 латинских букв, "
                             "цифр и «-»")
                             .arg(test_.id);
        if (test_.title.trimmed().isEmpty())
            problems_ << QStringLiteral("у теста нет названия");
        CheckThresholds();
        for (const auto& [name, bytes] : test_.pictures) {
            if (!IsValidPictureName(name))
                problems_ << QStringLiteral("имя рисунка «%1» не годится").arg(name);
        }
        // Filled by CheckQuestion and then read by CheckGroups, so the questions have to be
        // checked before the groups.
        std::set<QString> ids;
        for (std::size_t i = 0; i < test_.questions.size(); ++i)
            CheckQuestion(test_.questions[i], QStringLiteral("вопрос %1").arg(i + 1), ids);
        CheckGroups(ids);
        return problems_;
    }

private:
    void CheckThresholds()
    {
        const auto& t = test_.settings.thresholds;
        // The reader bounds each threshold alone, so their order is tested here. Equal neighbours
        // pass: 51, 51 and 86 for three, four and five are accepted, while four at 71 with five at
        // 70 is not.
        if (!(0 <= t.three && t.three <= t.four && t.four <= t.five && t.five <= 100))
            problems_ << QStringLiteral("пороги оценок должны идти так: 0 ≤ «3» ≤ «4» ≤ «5» ≤ 100");
    }

    void CheckText(const RichText& text, const QString& where)
    {
        if (text.format != TextFormat::Html)
            return;
        // CleanHtml serves as a test here: what it would remove becomes a problem, while the text
        // in the test stays as it was.
        const CleanedHtml cleaned = CleanHtml(text.text);
        for (const QString& removed : cleaned.removed)
            problems_ << where + QStringLiteral(": недопустимый HTML: ") + removed;
        for (const QString& picture : cleaned.pictures) {
            // Only the name is looked up. ParseTestJson enters pictures with empty bytes, so their
            // content need not be there yet.
            if (test_.pictures.count(picture) == 0)
                problems_ << where + QStringLiteral(": рисунка «%1» нет в тесте").arg(picture);
        }
    }

    void CheckQuestion(const ::Question& question, const QString& where, std::set<QString>& ids)
    {
        // An id that is not valid never enters the set, so a group that lists it is reported as
        // well.
        if (!IsValidId(question.id))
            problems_ << where + QStringLiteral(": id «%1» не годится").arg(question.id);
        else if (!ids.insert(question.id).second)
            problems_
                << where + QStringLiteral(": id «%1» уже есть у другого вопроса").arg(question.id);
        CheckText(question.text, where);
        CheckText(question.textAfter, where);
        CheckText(question.feedback, where);
        // Made anew for each question: answer ids have to differ within one question, not across
        // the test.
        std::set<QString> answerIds;
        for (std::size_t i = 0; i < question.answers.size(); ++i) {
            const Answer& answer = question.answers[i];
            const QString place = where + QStringLiteral(", ответ %1").arg(i + 1);
            // In a copy without the key a matching question holds texts that belong to no prompt,
            // and such an entry may come without an id. If it does have one, the id is checked
            // like the others.
            const bool mayLackId = test_.withoutKey && question.type == QuestionType::Matching &&
                                   answer.prompt.empty();
            if (!(mayLackId && answer.id.isEmpty()) &&
                (!IsValidId(answer.id) || !answerIds.insert(answer.id).second))
                problems_ << place + QStringLiteral(": id «%1» не годится или повторяется")
                                         .arg(answer.id);
            // AnswerFrom has bounded this already, but TestProblems also takes tests that never
            // went through the reader.
            if (answer.credit < -kFullCredit || answer.credit > kFullCredit)
                problems_ << place + QStringLiteral(": оценка ответа вне −100…100 %");
            CheckText(answer.text, place);
            CheckText(answer.prompt, place);
            CheckText(answer.feedback, place);
        }
        AnswerCount(question, where);
    }

    void AnswerCount(const ::Question& question, const QString& where)
    {
        const std::size_t count = question.answers.size();
        const bool key = !test_.withoutKey;
        std::size_t least = 0;
        switch (question.type) {
        case QuestionType::SingleChoice:
        case QuestionType::MultipleChoice:
        case QuestionType::Ordering: least = 2; break;
        // The answers of a typed question are its key, so a copy without the key may have none.
        case QuestionType::ShortAnswer:
        case QuestionType::Numerical: least = key ? 1 : 0; break;
        case QuestionType::Matching: least = 1; break;
        case QuestionType::Description: break;
        }
        if (count < least)
            problems_ << where + QStringLiteral(": у вопроса типа «%1» нужно ответов не меньше %2")
                                     .arg(TypeName(question.type))
                                     .arg(least);
        // The minimum stays 0 for a description, so the rule that it has no answers at all needs
        // its own test.
        if (question.type == QuestionType::Description && count != 0)
            problems_ << where + QStringLiteral(": у описания не бывает ответов");
        if (question.trueFalse && (question.type != QuestionType::SingleChoice || count != 2))
            problems_ << where +
                             QStringLiteral(": вопрос «верно или неверно» — выбор одного из двух");
    }

    void CheckGroups(const std::set<QString>& questionIds)
    {
        std::set<QString> groupIds;
        // Shared by all groups, so a question id can be listed once in the whole test. DrawRun
        // relies on this: a question in two groups could be drawn by one and left out by the
        // other.
        std::set<QString> grouped;
        for (std::size_t i = 0; i < test_.groups.size(); ++i) {
            const QuestionGroup& group = test_.groups[i];
            const QString where = QStringLiteral("группа %1").arg(i + 1);
            if (!IsValidId(group.id) || !groupIds.insert(group.id).second)
                problems_
                    << where + QStringLiteral(": id «%1» не годится или повторяется").arg(group.id);
            for (const QString& id : group.questions) {
                if (questionIds.count(id) == 0)
                    problems_ << where + QStringLiteral(": нет вопроса «%1»").arg(id);
                else if (!grouped.insert(id).second)
                    problems_ << where +
                                     QStringLiteral(": вопрос «%1» уже в другой группе").arg(id);
            }
            // Drawing the whole group is allowed: 3 of 3 passes, 4 of 3 is reported.
            if (group.draw < 0 || std::size_t(group.draw) > group.questions.size())
                problems_ << where + QStringLiteral(": выбрать %1 вопросов из %2 нельзя")
                                         .arg(group.draw)
                                         .arg(group.questions.size());
        }
    }

    const Test& test_;
    QStringList problems_;
};

} // namespace

QByteArray TestToJson(const Test& test)
{
    QJsonObject root{{QStringLiteral("format"), QString::fromLatin1(kTestFormat)},
                     {QStringLiteral("id"), test.id},
                     {QStringLiteral("title"), test.title},
                     {QStringLiteral("settings"), SettingsJson(test.settings)}};
    // This only records the flag; the answers are written as they stand. The reader falls back to
    // false, so a test with its key does not carry the field.
    if (test.withoutKey)
        root.insert(QStringLiteral("pupilsCopy"), true);
    if (!test.groups.empty())
        root.insert(QStringLiteral("groups"), GroupsJson(test.groups));
    QJsonArray pictures;
    for (const auto& [name, bytes] : test.pictures)
        pictures.append(name);
    if (!pictures.isEmpty())
        root.insert(QStringLiteral("pictures"), pictures);
    QJsonArray questions;
    for (const Question& question : test.questions)
        questions.append(QuestionJson(question));
    root.insert(QStringLiteral("questions"), questions);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

namespace {

Test ParseTestJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull())
        Fail({}, QStringLiteral("test.json — не JSON (байт %1: %2)")
                     .arg(error.offset)
                     .arg(error.errorString()));
    // A list at the root becomes a null value here, which the constructor of Fields refuses as not
    // being an object.
    Fields fields(document.isObject() ? QJsonValue(document.object()) : QJsonValue(),
                  QStringLiteral("test.json"));
    // Read before the rest, so that JSON of another format is refused for its format and not for
    // some field unknown here.
    const QString format = fields.string("format", true);
    if (format != QLatin1String(kTestFormat))
        Fail({}, QStringLiteral("формат «%1» не поддерживается, нужен «%2»")
                     .arg(format, QLatin1String(kTestFormat)));
    Test test;
    test.id = fields.string("id", true);
    test.title = fields.string("title", true);
    test.withoutKey = fields.boolean("pupilsCopy", false);
    // take() passes on an undefined value when the field is absent, and SettingsFrom answers that
    // with the defaults.
    test.settings = SettingsFrom(fields.take("settings"));
    test.groups = GroupsFrom(fields.array("groups"));
    for (const QString& name : StringsFrom(fields.array("pictures"), QStringLiteral("рисунки"))) {
        // emplace() keeps the first entry and reports false for a name seen before, so a repeated
        // name is refused instead of being merged.
        if (!test.pictures.emplace(name, QByteArray()).second)
            Fail({}, QStringLiteral("рисунок «%1» назван дважды").arg(name));
    }
    const QJsonArray questions = fields.array("questions");
    for (qsizetype i = 0; i < questions.size(); ++i)
        test.questions.push_back(
            QuestionFrom(questions[i], QStringLiteral("вопрос %1").arg(i + 1)));
    fields.Finish();
    return test;
}

} // namespace

Test TestFromJson(const QByteArray& json)
{
    Test test = ParseTestJson(json);
    // The problems are joined into one exception, one a line, so a user sees them together rather
    // than one per attempt.
    if (const QStringList problems = TestProblems(test); !problems.isEmpty())
        Fail({}, problems.join(QLatin1Char('\n')));
    return test;
}

// Repeated ids, forbidden HTML and wrong answer counts come through here, so code that needs a
// valid test has to call TestProblems on the result.
Test DraftFromJson(const QByteArray& json) { return ParseTestJson(json); }

QStringList TestProblems(const Test& test) { return Checker(test).Run(); }
