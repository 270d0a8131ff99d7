/*
 * Remembers the latest showing of each question, keyed by test code and text hash, and turns that
 * memory into JSON and back. Shown and Merge both end in KeepLatest, which holds the size limit.
 * Parse feeds each valid item through Shown, so a loaded file obeys the same rules as live use.
 */
#include "core/runrecord/questionsseen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "core/bank/questionbank.h"

namespace {

bool IsShortHash(const QString& text)
{
    return text.size() == 8 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// A whole number from `low` to `high`, or -1.
qint64 WholeIn(const QJsonValue& value, qint64 low, qint64 high)
{
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number != double(qint64(number)) || number < double(low) ||
        number > double(high)) {
        // Callers here pass a `low` of 0 or 1, so -1 cannot be confused with a value that was
        // read.
        return -1;
    }
    return qint64(number);
}

} // namespace

void QuestionsSeen::Shown(int testCode, int number, const QString& hash, qint64 at)
{
    // A new key starts with time 0, so a first showing at 0 or later is stored. On equal times the
    // later call wins.
    Showing& showing = shown_[{testCode, hash}];
    if (at >= showing.at)
        showing = {number, at};
    KeepLatest();
}

std::vector<SeenQuestion> QuestionsSeen::Of(int testCode) const
{
    std::vector<SeenQuestion> seen;
    for (const auto& [key, showing] : shown_) {
        if (key.first == testCode)
            seen.push_back({showing.number, key.second, showing.at});
    }
    // The map yields one test's questions in hash order, so they are sorted by number here. Two
    // texts under one number, as after a change of wording, both stay, in hash order.
    std::stable_sort(seen.begin(), seen.end(), [](const SeenQuestion& a, const SeenQuestion& b) {
        return a.number < b.number;
    });
    return seen;
}

void QuestionsSeen::Merge(const QuestionsSeen& other)
{
    for (const auto& [key, showing] : other.shown_) {
        // try_emplace leaves an existing showing alone, so the times are compared below. On a tie
        // this object's own showing stays.
        auto [place, added] = shown_.try_emplace(key, showing);
        if (!added && showing.at > place->second.at)
            place->second = showing;
    }
    KeepLatest();
}

// Forgets the questions shown longest ago beyond kMaxQuestionsSeen.
void QuestionsSeen::KeepLatest()
{
    // Merge can go over the limit by many, hence the loop. Among equally old showings the first in
    // map order goes.
    while (shown_.size() > kMaxQuestionsSeen) {
        const auto oldest =
            std::min_element(shown_.begin(), shown_.end(), [](const auto& a, const auto& b) {
                return a.second.at < b.second.at;
            });
        shown_.erase(oldest);
    }
}

QByteArray QuestionsSeen::Compose() const
{
    QJsonArray questions;
    for (const auto& [key, showing] : shown_) {
        questions.append(QJsonObject{{"test", key.first},
                                     {"n", showing.number},
                                     {"question", key.second},
                                     {"at", showing.at}});
    }
    const QJsonObject object{{"format", QString::fromLatin1(kQuestionsSeenFormat)},
                             {"questions", questions}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QuestionsSeen QuestionsSeen::Parse(QByteArrayView bytes)
{
    QuestionsSeen seen;
    // Bytes that are not JSON give an empty object, which then fails the format test and yields an
    // empty memory.
    const QJsonObject object = QJsonDocument::fromJson(bytes.toByteArray()).object();
    if (object.value("format").toString() != QLatin1String(kQuestionsSeenFormat))
        return seen;
    constexpr qint64 kLatest = 253402300799; // the end of the year 9999
    for (const QJsonValue& value : object.value("questions").toArray()) {
        const QJsonObject question = value.toObject();
        const qint64 code = WholeIn(question.value("test"), 0, 99);
        const qint64 number = WholeIn(question.value("n"), 1, 7);
        const qint64 at = WholeIn(question.value("at"), 0, kLatest);
        const QString hash = question.value("question").toString();
        // A line edited into nonsense is forgotten; the rest stays.
        if (!IsTestCode(int(code)) || number < 0 || at < 0 || !IsShortHash(hash))
            continue;
        // Going through Shown reduces repeated items to the latest one and keeps an overlong list
        // within the limit.
        seen.Shown(int(code), int(number), hash, at);
    }
    return seen;
}
