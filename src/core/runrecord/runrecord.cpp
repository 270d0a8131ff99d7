/*
 * Writes run records as single lines of JSON, reads them back, and ties a record to its entry by a
 * SHA-256 hash. Reading is strict: ParseRunRecord checks the types, ranges and hash forms it
 * relies on, and gives up the whole record at the first bad part. ReadRunRecords applies it line
 * by line and counts the failures, so one damaged line does not cost the others. What
 * ComposeRunRecord leaves out and what the readers accept as absent must stay in step.
 */
#include "core/runrecord/runrecord.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "core/bank/questionbank.h"

namespace {

QString Sha256Hex(std::string_view bytes)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
    // toHex gives lower-case digits, 64 for this digest, the form that IsLowerHex demands when a
    // record is read.
    return QString::fromLatin1(digest.toHex());
}

// Upper case is refused because hashes are compared as plain text: "FB1D8ADA" would never equal
// "fb1d8ada".
bool IsLowerHex(const QString& text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// A whole number from `low` to `high`, or nullopt.
std::optional<int> IntIn(const QJsonValue& value, int low, int high)
{
    // A number written as a string, such as "5", is refused here and not converted.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number)) || number < low || number > high)
        return std::nullopt;
    return int(number);
}

// The largest value of a 32-bit int, so whatever passes this limit fits the int fields. It also
// bounds the count of saves.
constexpr int kMaxSeconds = 2147483647;

// Seconds since 1970 up to the year 9999: enough for any clock, and exact
// in a JSON number.
std::optional<qint64> TimeIn(const QJsonValue& value)
{
    constexpr double kLatest = 253402300799.0;
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number)) || number < 0 || number > kLatest)
        return std::nullopt;
    return qint64(number);
}

QJsonObject AnswerObject(const RecordedAnswer& answer)
{
    QJsonObject object{{"n", answer.number},
                       {"question", answer.questionHash},
                       {"option", answer.option},
                       {"right", answer.right},
                       {"seconds", answer.seconds}};
    // With nothing ticked the key is left out altogether, and ReadAnswer refuses a record that has
    // it beside option 0.
    if (answer.option != 0)
        object.insert("optionHash", answer.optionHash);
    return object;
}

std::optional<RecordedAnswer> ReadAnswer(const QJsonValue& value)
{
    // A value that is not an object turns into an empty one, so the fields can be looked up first
    // and everything judged in the single test below.
    const QJsonObject object = value.toObject();
    const auto number = IntIn(object.value("n"), 1, 7);
    const auto option = IntIn(object.value("option"), 0, 3);
    const auto seconds = IntIn(object.value("seconds"), 0, kMaxSeconds);
    RecordedAnswer answer;
    answer.questionHash = object.value("question").toString();
    answer.optionHash = object.value("optionHash").toString();
    // The order counts: `option` is dereferenced in the last condition, which is reached only when
    // the earlier ones have shown that it holds a value.
    if (!value.isObject() || !number || !option || !seconds || !object.value("right").isBool() ||
        !IsLowerHex(answer.questionHash, 8) ||
        (*option == 0 ? object.contains("optionHash") : !IsLowerHex(answer.optionHash, 8))) {
        return std::nullopt;
    }
    answer.number = *number;
    answer.option = *option;
    answer.seconds = *seconds;
    answer.right = object.value("right").toBool();
    return answer;
}

QJsonArray SeenArray(const std::vector<SeenQuestion>& seen)
{
    QJsonArray array;
    for (const SeenQuestion& question : seen) {
        array.append(QJsonObject{
            {"n", question.number}, {"question", question.questionHash}, {"at", question.at}});
    }
    return array;
}

// The questions seen before, from a record that may have none.
std::optional<std::vector<SeenQuestion>> ReadSeen(const QJsonObject& object)
{
    // An absent list and a bad one differ: without the key the result is an empty list and the
    // record stays valid, while a wrong type or one bad item gives nullopt and the record is
    // refused.
    std::vector<SeenQuestion> seen;
    if (!object.contains("seenBefore"))
        return seen;
    if (!object.value("seenBefore").isArray())
        return std::nullopt;
    for (const QJsonValue& value : object.value("seenBefore").toArray()) {
        const QJsonObject question = value.toObject();
        const auto number = IntIn(question.value("n"), 1, 7);
        const auto at = TimeIn(question.value("at"));
        const QString hash = question.value("question").toString();
        if (!number || !at || !IsLowerHex(hash, 8))
            return std::nullopt;
        seen.push_back({*number, hash, *at});
    }
    return seen;
}

} // namespace

// Keeps the first four bytes of the digest as 8 hex digits. The readers insist on that length, and
// saved records are compared with fresh hashes of the bank's texts, so another length would make
// existing records unreadable.
QString TextHash(std::string_view utf8) { return Sha256Hex(utf8).left(8); }

QString EntryHash(std::string_view bytes) { return Sha256Hex(bytes); }

// The compact form has no raw line breaks, since JSON escapes those inside strings. Each record
// therefore takes exactly one line, which is what lets ReadRunRecords split a file by lines.
std::string ComposeRunRecord(const RunRecord& record)
{
    QJsonArray answers;
    for (const RecordedAnswer& answer : record.answers)
        answers.append(AnswerObject(answer));
    QJsonArray starts;
    for (const int start : record.starts)
        starts.append(start);
    QJsonObject entry{{"sha256", record.entrySha256}};
    // An absent name reads back as an empty string, so leaving it out loses nothing.
    if (!record.deliveryName.isEmpty())
        entry.insert("name", record.deliveryName);
    QJsonObject object{{"format", QString::fromLatin1(kRunRecordFormat)},
                       {"version", record.version},
                       {"test", QJsonObject{{"code", record.testCode}, {"name", record.testName}}},
                       {"answers", answers},
                       {"starts", starts},
                       {"saves", record.saves},
                       {"entry", entry}};
    if (!record.seenBefore.empty())
        object.insert("seenBefore", SeenArray(record.seenBefore));
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

std::optional<RunRecord> ParseRunRecord(QByteArrayView line)
{
    QJsonParseError error;
    // Trimming lets a line come with its line end or surrounding spaces.
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed().toByteArray(), &error);
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        object.value("format").toString() != QLatin1String(kRunRecordFormat)) {
        return std::nullopt;
    }
    const QJsonObject test = object.value("test").toObject();
    const QJsonObject entry = object.value("entry").toObject();
    const auto code = IntIn(test.value("code"), 0, 99);
    const auto saves = IntIn(object.value("saves"), 1, kMaxSeconds);
    auto seen = ReadSeen(object);
    RunRecord record;
    record.testName = test.value("name").toString();
    record.version = object.value("version").toString();
    record.deliveryName = entry.value("name").toString();
    record.entrySha256 = entry.value("sha256").toString();
    // `code` is tested before it is dereferenced for IsTestCode. The delivery name is not among
    // the conditions, as a record may lack it.
    if (!code || !IsTestCode(*code) || !saves || !seen || !test.value("name").isString() ||
        !object.value("version").isString() || !IsLowerHex(record.entrySha256, 64) ||
        !object.value("answers").isArray() || !object.value("starts").isArray()) {
        return std::nullopt;
    }
    record.testCode = *code;
    record.saves = *saves;
    record.seenBefore = std::move(*seen);
    // One unreadable answer refuses the record, since a shortened list would pass for a run with
    // fewer answers and change its count of right ones.
    for (const QJsonValue& value : object.value("answers").toArray()) {
        const auto answer = ReadAnswer(value);
        if (!answer)
            return std::nullopt;
        record.answers.push_back(*answer);
    }
    for (const QJsonValue& value : object.value("starts").toArray()) {
        const auto start = IntIn(value, 0, kMaxSeconds);
        if (!start)
            return std::nullopt;
        record.starts.push_back(*start);
    }
    return record;
}

// The comparison covers the exact bytes, so even a changed line end or another encoding of the
// same text makes the entry foreign to the record.
bool BelongsTo(const RunRecord& record, std::string_view entryBytes)
{
    return record.entrySha256 == EntryHash(entryBytes);
}

RunRecordsReading ReadRunRecords(QByteArrayView fileBytes)
{
    RunRecordsReading reading;
    // Each line handed over ends up either as a record or in the damaged count, so the two
    // together tell how many were tried.
    const auto take = [&reading](QByteArrayView line) {
        if (auto record = ParseRunRecord(line)) {
            reading.records.push_back(std::move(*record));
        } else {
            ++reading.damagedLines;
        }
    };
    const QByteArrayView rest = ForEachLine(fileBytes, take);
    // What remains after the last call is tried as a record too, unless it is only white space,
    // which would otherwise be counted as damage.
    if (!rest.trimmed().isEmpty())
        take(rest.trimmed());
    return reading;
}
