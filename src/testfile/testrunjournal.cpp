/*
 * Writes the steps of a run as one-line JSON objects and rebuilds the run's state by replaying
 * them. The line builders only return text, and writing it out is left to the caller. ReadJournal
 * takes the start from the first line and feeds each later line to TakeLine, which changes one
 * JournalState in place. The order of lines therefore matters, and a field renamed in a builder
 * must be renamed in its reader too.
 */
#include "testfile/testrunjournal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>

#include "testfile/testrun.h"

namespace {

// Compact output has no line breaks of its own and JSON escapes those inside strings, so "\n"
// occurs only at the end of a line, where ReadJournal splits.
std::string Line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

constexpr int kMaxSeconds = 100'000'000;

// Accepts whole numbers from 0 to kMaxSeconds; it also checks the age and the item index. 2.5 is
// refused because int(2.5) is 2, which differs.
std::optional<int> Seconds(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested first, since converting a double that does not fit an int is undefined.
    if (number < 0 || number > kMaxSeconds || number != double(int(number)))
        return std::nullopt;
    return int(number);
}

std::optional<JournalStart> ReadStart(const QJsonObject& object)
{
    JournalStart start;
    start.testId = object.value("test").toString();
    start.testFileSha256 = object.value("sha256").toString();
    start.pupilName = object.value("name").toString();
    start.date = object.value("date").toString();
    start.account = object.value("account").toString();
    bool ok = false;
    // The seed travels as text because a JSON number read as a double is exact only up to 2^53,
    // and another seed would draw another run.
    start.seed = object.value("seed").toString().toULongLong(&ok);
    const auto age = Seconds(object.value("age"));
    // An absent name, date or account reads as an empty string and is accepted; these fields are
    // not.
    if (!ok || !age || start.testId.isEmpty() || start.testFileSha256.size() != 64)
        return std::nullopt;
    start.pupilAge = *age;
    return start;
}

// Takes one line in; false for a line that is none of the journal's.
bool TakeLine(JournalState& state, const QJsonObject& object)
{
    const QJsonValue at = object.value("at");
    if (!at.isDouble())
        return false;
    const std::int64_t now = std::int64_t(at.toDouble());
    // Answer lines carry "used" as well, so "n" must be tested before the plain time line in the
    // last branch.
    if (object.contains("n")) {
        const auto item = Seconds(object.value("n"));
        const auto response = ReadResponse(object.value("answer"));
        const auto used = Seconds(object.value("used"));
        if (!item || !response || !used)
            return false;
        state.answers.emplace_back(*item, *response);
        // The time used never goes back: 40 followed by 35 stays 40.
        state.secondsUsed = std::max(state.secondsUsed, *used);
    } else if (object.contains("saving")) {
        if (object.value("saving") != QJsonValue(true))
            return false;
        state.saving = true;
    } else if (object.contains("resumed")) {
        const auto away = Seconds(object.value("resumed"));
        if (!away)
            return false;
        ++state.continued;
        // Each resumption adds its own absence, so 60 and then 30 seconds away give 90.
        state.awaySeconds += *away;
    } else {
        const auto used = Seconds(object.value("used"));
        if (!used)
            return false;
        state.secondsUsed = std::max(state.secondsUsed, *used);
    }
    // Reached only by an accepted line, so a refused one leaves lastAt as it was.
    state.lastAt = now;
    return true;
}

} // namespace

std::string JournalStartLine(const JournalStart& start, std::int64_t at)
{
    return Line({{"start", QJsonObject{{"test", start.testId},
                                       {"sha256", start.testFileSha256},
                                       {"name", start.pupilName},
                                       {"age", start.pupilAge},
                                       {"date", start.date},
                                       {"account", start.account},
                                       {"seed", QString::number(start.seed)}}},
                 {"at", double(at)}});
}

std::string JournalAnswerLine(int item, const Response& response, int secondsUsed, std::int64_t at)
{
    return Line({{"n", item},
                 {"answer", ResponseObject(response)},
                 {"used", secondsUsed},
                 {"at", double(at)}});
}

std::string JournalTimeLine(int secondsUsed, std::int64_t at)
{
    return Line({{"used", secondsUsed}, {"at", double(at)}});
}

std::string JournalResumedLine(int awaySeconds, std::int64_t at)
{
    return Line({{"resumed", awaySeconds}, {"at", double(at)}});
}

std::string JournalSavingLine(std::int64_t at)
{
    return Line({{"saving", true}, {"at", double(at)}});
}

std::optional<JournalState> ReadJournal(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    // The last piece is empty after a whole line, or a line cut off.
    lines.removeLast();
    // Bytes without a single "\n" end here, even if they hold a complete object.
    if (lines.isEmpty())
        return std::nullopt;
    JournalState state;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonDocument document = QJsonDocument::fromJson(lines[i]);
        // A line cut off when the program died, which the next line was
        // written after.
        if (!document.isObject() && i > 0)
            continue;
        if (!document.isObject())
            return std::nullopt;
        const QJsonObject object = document.object();
        if (i == 0) {
            // A "start" that is absent or no object becomes an empty object, which ReadStart
            // refuses for its missing seed.
            const auto start = ReadStart(object.value("start").toObject());
            if (!start || !object.value("at").isDouble())
                return std::nullopt;
            state.start = *start;
            state.lastAt = std::int64_t(object.value("at").toDouble());
        } else if (!TakeLine(state, object)) {
            return std::nullopt;
        }
    }
    return state;
}

QString JournalPath(const QString& testId, const QString& pupilName)
{
    // The zero character keeps the two parts apart: "ab" with "c" and "a" with "bc" would
    // otherwise share a file. Hashing also keeps characters of the name that a path cannot hold
    // out of it.
    const QString key = Sha256Hex((testId + QChar(0) + pupilName).toUtf8()).left(32);
    return QStringLiteral("%1/%2.jsonl").arg(QLatin1String(kTestRunJournalFolder), key);
}
