/*
 * Turns a pupil's responses into credit, a percentage and a grade. QuestionCredit picks a rule by
 * question type and passes the result through ScoredCredit, which bounds it between nothing and
 * full credit. TestScorePercent weighs those credits over the whole test, and GradeFor compares a
 * percentage with the thresholds. Nothing is kept between calls, so the same input gives the same
 * score.
 */
#include "testfile/testscoring.h"

#include <algorithm>

#include "testfile/typedanswer.h"

namespace {

const Answer* AnswerById(const Question& question, const QString& id)
{
    for (const Answer& answer : question.answers) {
        if (answer.id == id)
            return &answer;
    }
    return nullptr;
}

// Adds up the credits of the chosen answers. The sum may fall below zero when wrong options carry
// negative credit; ScoredCredit raises it to 0 later.
Credit ChoiceCredit(const Question& question, const Response& response)
{
    // A single choice with no answer or with several earns nothing, rather than a sum.
    if (question.type == QuestionType::SingleChoice && response.chosen.size() != 1)
        return 0;
    Credit sum = 0;
    std::vector<QString> seen;
    for (const QString& id : response.chosen) {
        const Answer* answer = AnswerById(question, id);
        // An id given twice counts once, and one the question does not have adds nothing.
        if (answer != nullptr && std::find(seen.begin(), seen.end(), id) == seen.end())
            sum += answer->credit;
        seen.push_back(id);
    }
    return sum;
}

// The best matching answer counts, so the order of the answers does not matter, and starting from
// 0 keeps a negative credit from winning.
Credit ShortAnswerCredit(const Question& question, const Response& response)
{
    Credit best = 0;
    for (const Answer& answer : question.answers) {
        if (TypedMatches(response.typed, answer.text.text, question.caseSensitive))
            best = std::max(best, answer.credit);
    }
    return best;
}

Credit NumberCredit(const Question& question, const Response& response)
{
    // Text that does not read as a number earns nothing, before any tolerance is tried.
    const std::optional<double> number = TypedNumber(response.typed);
    if (!number)
        return 0;
    Credit best = 0;
    for (const Answer& answer : question.answers) {
        if (WithinTolerance(*number, answer.value, answer.tolerance))
            best = std::max(best, answer.credit);
    }
    return best;
}

std::vector<bool> MatchingParts(const Question& question, const Response& response)
{
    std::vector<bool> parts;
    for (const Answer& answer : question.answers) {
        // An answer without a prompt is only an extra text to choose from, so it is not a part to
        // be scored.
        if (answer.prompt.empty())
            continue;
        const auto it = response.matched.find(answer.id);
        // Texts are compared, not ids, so two prompts with the same right text accept either copy.
        // A prompt left unmatched counts as wrong.
        parts.push_back(it != response.matched.end() && it->second == answer.text.text);
    }
    return parts;
}

// The question's answers stand in their right order, and each place is compared by itself: for a,
// b, c the response b, a, c has one part right of three. Places missing from a short response are
// wrong.
std::vector<bool> OrderingParts(const Question& question, const Response& response)
{
    std::vector<bool> parts;
    for (std::size_t i = 0; i < question.answers.size(); ++i)
        parts.push_back(i < response.chosen.size() && response.chosen[i] == question.answers[i].id);
    return parts;
}

Credit ShareRight(const std::vector<bool>& parts)
{
    // Keeps a question without parts from dividing by zero.
    if (parts.empty())
        return 0;
    const auto right = std::count(parts.begin(), parts.end(), true);
    return Credit(right) * kFullCredit / Credit(parts.size());
}

} // namespace

Credit QuestionCredit(const Question& question, const Response& response)
{
    Credit credit = 0;
    switch (question.type) {
    case QuestionType::SingleChoice:
    case QuestionType::MultipleChoice: credit = ChoiceCredit(question, response); break;
    case QuestionType::ShortAnswer: credit = ShortAnswerCredit(question, response); break;
    case QuestionType::Numerical: credit = NumberCredit(question, response); break;
    case QuestionType::Matching:
    case QuestionType::Ordering: credit = ShareRight(RightParts(question, response)); break;
    case QuestionType::Description: break;
    }
    return ScoredCredit(credit);
}

// One flag for each scored part, in the order of the question's answers; empty for types that are
// not scored by parts.
std::vector<bool> RightParts(const Question& question, const Response& response)
{
    if (question.type == QuestionType::Matching)
        return MatchingParts(question, response);
    if (question.type == QuestionType::Ordering)
        return OrderingParts(question, response);
    return {};
}

Credit ScoredCredit(Credit credit)
{
    // Three answers of 33.33333 % each (Moodle's fractions) are a full answer.
    constexpr Credit kRoundingSlack = kCreditScale / 10'000;
    if (credit >= kFullCredit - kRoundingSlack)
        return kFullCredit;
    return std::max<Credit>(credit, 0);
}

int TestScorePercent(const std::vector<AskedQuestion>& asked)
{
    double earned = 0;
    double possible = 0;
    for (const AskedQuestion& each : asked) {
        // A description asks nothing, so its weight must not enter the possible total and lower
        // the score.
        if (each.question->type == QuestionType::Description)
            continue;
        possible += each.question->weight;
        earned += each.question->weight * double(QuestionCredit(*each.question, each.response)) /
                  double(kFullCredit);
    }
    // A run of descriptions alone, or of questions with zero weight, scores 0 instead of dividing
    // by zero.
    if (possible <= 0)
        return 0;
    // The allowance keeps binary rounding from cutting 100 to 99.
    return static_cast<int>(earned * 100 / possible + 1e-9);
}

// Tested from the highest threshold down, so the first one reached decides; a percentage equal to
// a threshold reaches it.
int GradeFor(int percent, const Thresholds& thresholds)
{
    if (percent >= thresholds.five)
        return 5;
    if (percent >= thresholds.four)
        return 4;
    if (percent >= thresholds.three)
        return 3;
    return 2;
}
