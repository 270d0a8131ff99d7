#include "core/runrecord/recordcheck.h"

#include <QHash>

#include <algorithm>
#include <array>

#include "core/bank/questionbank.h"
#include "core/bank/scoring.h"
#include "core/records.h"

namespace {

constexpr std::array kBankTests = {11, 12, 13, 21, 22, 23, 31, 32, 33};

// A question of the bank as a record names it: the hashes of its answers
// ([1] to [3]) and the one that scores.
struct BankQuestion {
    std::array<QString, 4> options;
    int right = 0;
};

// Every question of the nine tests by the hash of its text. A run may have
// gone on into another test chosen meanwhile, so an answer is looked up by
// its text, not by its place in the record's test.
const QMultiHash<QString, BankQuestion>& BankByHash()
{
    static const QMultiHash<QString, BankQuestion> bank = [] {
        QMultiHash<QString, BankQuestion> byHash;
        for (const int code : kBankTests) {
            test t;
            LoadTest(t, code);
            for (int k = 1; k <= t.count; ++k) {
                const vopros& q = t.questions[k];
                byHash.insert(TextHash(q.text), {{QString(), TextHash(q.answer1),
                                                  TextHash(q.answer2), TextHash(q.answer3)},
                                                 q.right});
            }
        }
        return byHash;
    }();
    return bank;
}

// False when the bank scores the answer otherwise than the record says;
// true when it agrees or does not know the texts.
bool AnswerAgrees(const RecordedAnswer& answer)
{
    const auto& bank = BankByHash();
    bool known = false;
    for (auto it = bank.find(answer.questionHash);
         it != bank.end() && it.key() == answer.questionHash; ++it) {
        const BankQuestion& q = it.value();
        if (answer.option != 0 && q.options[std::size_t(answer.option)] != answer.optionHash)
            continue;
        known = true;
        if (answer.right == (answer.option == q.right))
            return true;
    }
    return !known;
}

// The number of questions of each test, by its code; worked out once, as a
// class folder's every record asks.
int QuestionsOf(int testCode)
{
    static const std::array<int, 100> counts = [] {
        std::array<int, 100> byCode{};
        for (const int code : kBankTests) {
            test t;
            LoadTest(t, code);
            byCode[std::size_t(code)] = t.count;
        }
        return byCode;
    }();
    return counts[std::size_t(testCode)];
}

} // namespace

bool RecordAgreesWithScore(const RunRecord& record, int percent)
{
    if (!IsTestCode(record.testCode))
        return false;
    if (!std::all_of(record.answers.begin(), record.answers.end(), AnswerAgrees))
        return false;
    const auto right = std::count_if(record.answers.begin(), record.answers.end(),
                                     [](const RecordedAnswer& a) { return a.right; });
    return ScorePercent(std::int32_t(right), QuestionsOf(record.testCode)) == percent;
}
