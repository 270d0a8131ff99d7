/*
 * Works out the figures of one test's questions from saved attempts. CountedRecords first filters
 * the attempts down to the records that count, then these are ranked by right answers, and
 * FiguresOf goes over them once per question of the bank. Records are handled as pointers into the
 * caller's attempts, so those must stay in place until the figures are done. Answers are matched
 * to the bank by text hash, so a reworded question is counted apart instead of mixed in.
 */
#include "core/runrecord/questionstatistics.h"

#include <QHash>

#include <algorithm>
#include <cmath>

#include "core/bank/questionbank.h"
#include "core/records.h"

namespace {

// The current texts of the bank, hashed as a record hashes them.
struct BankHashes {
    QString question;
    std::array<QString, 4> options; // [1] to [3]
};

std::vector<BankHashes> HashesOf(int testCode)
{
    test t;
    LoadTest(t, testCode);
    std::vector<BankHashes> hashes;
    // The bank numbers its questions from 1, while the result starts at 0: question 1 lands in
    // hashes[0]. The options keep an empty place 0, so a ticked option serves directly as the
    // index.
    for (int k = 1; k <= t.count; ++k) {
        const vopros& q = t.questions[k];
        hashes.push_back(
            {TextHash(q.text),
             {QString(), TextHash(q.answer1), TextHash(q.answer2), TextHash(q.answer3)}});
    }
    return hashes;
}

std::vector<const RunRecord*> CountedRecords(int testCode,
                                             std::span<const RecordedAttempt> attempts,
                                             CountedAttempts counted, int& refused,
                                             int& disagreeing)
{
    std::vector<const RecordedAttempt*> kept;
    QHash<QString, std::size_t> lastOf; // pupil -> place in `kept`
    for (const RecordedAttempt& attempt : attempts) {
        if (attempt.record.testCode != testCode)
            continue;
        // A refused record drops out before the choice of the last attempt, so it never takes a
        // pupil's place in `kept`.
        if (!BelongsTo(attempt.record, std::string_view(attempt.entry.constData(),
                                                        std::size_t(attempt.entry.size())))) {
            ++refused;
            continue;
        }
        if (counted == CountedAttempts::LastPerPupil) {
            const auto found = lastOf.constFind(attempt.pupil);
            if (found != lastOf.cend()) {
                // The later attempt replaces the earlier one in the same place, so a pupil keeps
                // the position of their first accepted attempt, which matters for ties in the
                // ranking. Orders 5, 9, 7 leave the attempt with 9; on equal orders the one met
                // first stays.
                if (kept[*found]->order < attempt.order)
                    kept[*found] = &attempt;
                continue;
            }
            lastOf.insert(attempt.pupil, kept.size());
        }
        kept.push_back(&attempt);
    }
    // Chosen as the pupil's last before it is left out, so that an earlier
    // attempt never stands in for a record that was tampered with.
    std::vector<const RunRecord*> records;
    for (const RecordedAttempt* attempt : kept) {
        if (attempt->agreesWithScore)
            records.push_back(&attempt->record);
        else
            ++disagreeing;
    }
    return records;
}

// The record's answer to question `number` when it was asked as the bank
// asks it now; nullptr when it has none, `changed` set when it has one to
// another text.
const RecordedAnswer* CountedAnswer(const RunRecord& record, int number, const BankHashes& bank,
                                    bool& changed)
{
    changed = false;
    for (const RecordedAnswer& answer : record.answers) {
        if (answer.number != number)
            continue;
        // With no option ticked there is no answer text to compare, so the question's hash alone
        // decides. Otherwise the text at the ticked place must match too, so answers that were
        // reordered in the bank also count as changed.
        if (answer.questionHash != bank.question ||
            (answer.option != 0 && answer.optionHash != bank.options[std::size_t(answer.option)])) {
            changed = true;
            return nullptr;
        }
        return &answer;
    }
    return nullptr;
}

// Counts by the record's own marks, including answers to texts the bank has since changed, so the
// ranking reflects the run as it was taken.
int RightAnswers(const RunRecord& record)
{
    return int(std::count_if(record.answers.begin(), record.answers.end(),
                             [](const RecordedAnswer& a) { return a.right; }));
}

// Takes a copy because sorting reorders it. `values` must not be empty: the even branch reads the
// element before the middle. {3, 8, 5} gives 5, and {4, 9} gives 6.5.
double Median(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

// Right answers to the question among `group`.
int RightIn(std::span<const RunRecord* const> group, int number, const BankHashes& bank)
{
    // A missing or changed answer adds nothing here, yet its record still belongs to the group
    // size that FiguresOf divides by.
    int right = 0;
    bool changed = false;
    for (const RunRecord* record : group) {
        const RecordedAnswer* answer = CountedAnswer(*record, number, bank, changed);
        if (answer && answer->right)
            ++right;
    }
    return right;
}

QuestionFigures FiguresOf(int number, const BankHashes& bank,
                          const std::vector<const RunRecord*>& records,
                          const std::vector<const RunRecord*>& ranked)
{
    QuestionFigures figures;
    figures.number = number;
    std::vector<int> seconds;
    for (const RunRecord* record : records) {
        bool changed = false;
        const RecordedAnswer* answer = CountedAnswer(*record, number, bank, changed);
        figures.changed += changed ? 1 : 0;
        if (!answer)
            continue;
        ++figures.answered;
        figures.right += answer->right ? 1 : 0;
        // ParseRunRecord admits only options 0 to 3, which fits the four counters.
        ++figures.options[std::size_t(answer->option)];
        seconds.push_back(answer->seconds);
    }
    // With no counted answers both figures stay unset, which avoids a division by zero and keeps
    // Median from getting an empty list.
    if (figures.answered > 0) {
        figures.shareRight = double(figures.right) / figures.answered;
        figures.medianSeconds = Median(seconds);
    }
    // Ten records give 2.7, so g = 3; with 3 right above and 1 below, the index is (3 - 1) / 3,
    // about 0.67. Two records give 0.54, so g = 1, and a single record gives 0.
    const auto group = static_cast<std::size_t>(std::lround(0.27 * double(ranked.size())));
    if (ranked.size() >= 2 && group > 0) {
        const std::span<const RunRecord* const> all(ranked);
        const int upper = RightIn(all.first(group), number, bank);
        const int lower = RightIn(all.last(group), number, bank);
        figures.discrimination = double(upper - lower) / double(group);
    }
    return figures;
}

} // namespace

TestFigures QuestionStatistics(int testCode, std::span<const RecordedAttempt> attempts,
                               CountedAttempts counted)
{
    TestFigures figures;
    figures.testCode = testCode;
    const std::vector<const RunRecord*> records =
        CountedRecords(testCode, attempts, counted, figures.refused, figures.disagreeing);
    figures.pupils = int(records.size());
    // Only the pointers are copied and sorted. The sort has to be stable, since the order of tied
    // pupils decides who falls into a group.
    std::vector<const RunRecord*> ranked = records;
    std::stable_sort(ranked.begin(), ranked.end(), [](const RunRecord* a, const RunRecord* b) {
        return RightAnswers(*a) > RightAnswers(*b);
    });
    const std::vector<BankHashes> bank = HashesOf(testCode);
    for (std::size_t k = 0; k < bank.size(); ++k) {
        figures.questions.push_back(FiguresOf(int(k) + 1, bank[k], records, ranked));
    }
    return figures;
}
