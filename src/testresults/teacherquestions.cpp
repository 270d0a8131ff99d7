/*
 * Turns the runs of a test into figures for each question. TeacherQuestionStatistics finds every
 * asked question by its id and feeds the response to that question's QuestionTally, which scores
 * it and counts it by type; once all runs are in, each tally is turned into figures. Several
 * vectors run parallel to the question's answers, its scored parts or the typed groups, so the
 * loops that fill them and those that read them must walk in the same order.
 */
#include "testresults/teacherquestions.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "testfile/safehtml.h"
#include "testfile/testscoring.h"
#include "testfile/typedanswer.h"

namespace {

// As long as the results table cuts a name.
constexpr int kTextLength = 200;

// Counts of keys, in the order first seen, so equal counts keep it.
template <class Key>
class Tally {
public:
    // The key's place in the tally.
    std::size_t add(const Key& key)
    {
        // The size is the place a new key would take; a known key keeps its old one. Adding a, b,
        // a returns 0, 1, 0 and leaves the counts a 2, b 1.
        const auto [it, added] = places_.try_emplace(key, counts_.size());
        if (added)
            counts_.push_back({key, 0});
        ++counts_[it->second].second;
        return it->second;
    }
    int count(const Key& key) const
    {
        const auto it = places_.find(key);
        return it == places_.end() ? 0 : counts_[it->second].second;
    }
    const std::vector<std::pair<Key, int>>& counts() const { return counts_; }

private:
    std::map<Key, std::size_t> places_;
    std::vector<std::pair<Key, int>> counts_;
};

// The first seen wins among equal counts, as max_element returns the earliest maximum. The pointer
// leads into the tally, so it must not be kept across a later add; it is nullptr for an empty
// tally.
template <class Key>
const Key* MostFrequent(const Tally<Key>& tally)
{
    const auto& counts = tally.counts();
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? nullptr : &most->first;
}

// The sort has to be stable: answers with equal counts then stay in the order the tally first saw
// them.
void MostFrequentFirst(std::vector<GivenAnswer>& answers)
{
    std::stable_sort(answers.begin(), answers.end(),
                     [](const GivenAnswer& a, const GivenAnswer& b) { return a.count > b.count; });
}

const Answer* AnswerById(const Question& question, const QString& id)
{
    const auto it = std::find_if(question.answers.begin(), question.answers.end(),
                                 [&](const Answer& answer) { return answer.id == id; });
    return it == question.answers.end() ? nullptr : &*it;
}

QString QuestionWords(const Question& question)
{
    if (question.textAfter.empty())
        return PlainWords(question.text, kTextLength);
    // Each side of the gap is cut on its own and the joined text once more, so the result too
    // stays within kTextLength.
    return PlainWords({TextFormat::Plain, PlainWords(question.text, kTextLength) +
                                              QStringLiteral(" _____ ") +
                                              PlainWords(question.textAfter, kTextLength)},
                      kTextLength);
}

// A typed answer's group: a form as the scoring compares it, or a number's
// value (a text that is no number is grouped as a form).
struct TypedGroup {
    std::optional<double> number;
    QString form;

    // Orders the keys of the tally's map. A group without a number sorts before those with one,
    // and TypedNumber returns only finite values, so no NaN can upset the order.
    bool operator<(const TypedGroup& other) const
    {
        return std::tie(number, form) < std::tie(other.number, other.form);
    }
};

struct TypedTally {
    Credit credit = 0; // the same for every member: they compare alike
    Tally<QString> spellings;
};

// One part of a matching or an ordering: the runs right in it, those that
// left it empty, and what the others put there.
struct PartTally {
    int right = 0;
    int unanswered = 0;
    Tally<QString> instead; // a matching's texts, an ordering's answer ids
};

// A question's answers, gathered run by run.
class QuestionTally {
public:
    // Scoring an empty response gives the number of parts, so parts_ has one entry for each part
    // RightParts reports.
    QuestionTally(const Question& question, int number)
        : question_(question), number_(number), options_(question.answers.size(), 0),
          parts_(question.type == QuestionType::Matching || question.type == QuestionType::Ordering
                     ? RightParts(question, {}).size()
                     : 0)
    {}

    void add(const Response& response)
    {
        ++asked_;
        const Credit credit = QuestionCredit(question_, response);
        creditSum_ += credit;
        fullCredit_ += credit == kFullCredit ? 1 : 0;
        const bool answered = IsAnswered(question_, response);
        answered_ += answered ? 1 : 0;
        switch (question_.type) {
        case QuestionType::SingleChoice:
        case QuestionType::MultipleChoice: addChoice(response); break;
        case QuestionType::ShortAnswer:
        case QuestionType::Numerical:
            // An empty typed answer opens no group; it shows up later as the difference between
            // asked_ and answered_.
            if (answered)
                addTyped(response, credit);
            break;
        case QuestionType::Matching: addPairs(response); break;
        case QuestionType::Ordering: addPlaces(response); break;
        case QuestionType::Description: break;
        }
    }

    // Reads the tally without changing it. The mean is taken over the runs that asked the
    // question, unanswered ones included: one full credit and one half over two runs give 0.75.
    TeacherQuestionFigures figures() const
    {
        TeacherQuestionFigures figures{
            number_,
            question_.id,
            QuestionWords(question_),
            question_.type,
            asked_,
            answered_,
            fullCredit_,
            asked_ == 0 ? 0 : double(creditSum_) / double(kFullCredit) / asked_,
            {}};
        switch (question_.type) {
        case QuestionType::SingleChoice:
        case QuestionType::MultipleChoice: figures.parts = {choiceFigures()}; break;
        case QuestionType::ShortAnswer:
        case QuestionType::Numerical: figures.parts = {typedFigures()}; break;
        case QuestionType::Matching: figures.parts = pairFigures(); break;
        case QuestionType::Ordering: figures.parts = placeFigures(); break;
        case QuestionType::Description: break;
        }
        return figures;
    }

private:
    void addChoice(const Response& response)
    {
        // The set makes an id ticked twice in one response count once; an id the question doesn't
        // have counts for no option.
        const std::set<QString> chosen(response.chosen.begin(), response.chosen.end());
        for (std::size_t i = 0; i < question_.answers.size(); ++i)
            options_[i] += chosen.contains(question_.answers[i].id) ? 1 : 0;
    }

    void addTyped(const Response& response, Credit credit)
    {
        TypedGroup group;
        // Numbers are grouped by value, so "0,5" and "0.50" fall together. A text that is no
        // number leaves the value unset and is grouped by its normalized form instead.
        group.number =
            question_.type == QuestionType::Numerical ? TypedNumber(response.typed) : std::nullopt;
        if (!group.number)
            group.form = NormalizedAnswer(response.typed, question_.caseSensitive);
        const std::size_t place = groups_.add(group);
        // The place equals the size only when the group has just been opened. Adding one entry
        // then keeps typed_ parallel to groups_; the credit is that of the group's first answer.
        if (place == typed_.size())
            typed_.push_back({credit, {}});
        TypedTally& tally = typed_[place];
        tally.spellings.add(PlainWords({TextFormat::Plain, response.typed}, kTextLength));
    }

    void addPairs(const Response& response)
    {
        const std::vector<bool> right = RightParts(question_, response);
        std::size_t part = 0;
        for (const Answer& answer : question_.answers) {
            // Answers without a prompt are no part, so `part` moves on only past those with one.
            // pairFigures skips the same answers, and the two must stay in step.
            if (answer.prompt.empty())
                continue;
            const auto it = response.matched.find(answer.id);
            const QString text = it == response.matched.end() ? QString() : it->second;
            PartTally& tally = parts_[part];
            // The right pairs are taken out first, so `instead` holds only wrong texts, and an
            // empty text counts as unanswered only where it isn't right.
            if (right[part])
                ++tally.right;
            else if (text.isEmpty())
                ++tally.unanswered;
            else
                tally.instead.add(text);
            ++part;
        }
    }

    void addPlaces(const Response& response)
    {
        const std::vector<bool> right = RightParts(question_, response);
        for (std::size_t place = 0; place < right.size(); ++place) {
            if (right[place])
                ++parts_[place].right;
            else if (place < response.chosen.size())
                parts_[place].instead.add(response.chosen[place]);
        }
    }

    AnswerPart choiceFigures() const
    {
        AnswerPart part{{}, 0, asked_ - answered_, {}};
        for (std::size_t i = 0; i < question_.answers.size(); ++i) {
            const Answer& answer = question_.answers[i];
            part.answers.push_back(
                {PlainWords(answer.text, kTextLength), std::nullopt, answer.credit, options_[i]});
        }
        return part;
    }

    AnswerPart typedFigures() const
    {
        AnswerPart part{{}, 0, asked_ - answered_, {}};
        const auto& groups = groups_.counts();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const TypedGroup& group = groups[i].first;
            // A group of numbers carries its value and no words. For a form the pointer is never
            // null, as addTyped records a spelling in every group it opens.
            part.answers.push_back({group.number ? QString() : *MostFrequent(typed_[i].spellings),
                                    group.number, typed_[i].credit, groups[i].second});
        }
        MostFrequentFirst(part.answers);
        return part;
    }

    // A text as a matching offers it: the words of the answer it is.
    QString ChoiceWords(const QString& text) const
    {
        // Matching responses hold the raw text, not an id, so it is looked up among the answers'
        // own texts to get that answer's format. A text found nowhere is shown as plain.
        for (const Answer& answer : question_.answers) {
            if (answer.text.text == text)
                return PlainWords(answer.text, kTextLength);
        }
        return PlainWords({TextFormat::Plain, text}, kTextLength);
    }

    std::vector<AnswerPart> pairFigures() const
    {
        std::vector<AnswerPart> parts;
        for (const Answer& answer : question_.answers) {
            if (answer.prompt.empty())
                continue;
            // Before the new part is appended, the number of parts built so far is the index of
            // this prompt's tally.
            const PartTally& tally = parts_[parts.size()];
            AnswerPart& part = parts.emplace_back(AnswerPart{
                PlainWords(answer.prompt, kTextLength), tally.right, tally.unanswered, {}});
            part.answers.push_back(
                {PlainWords(answer.text, kTextLength), std::nullopt, kFullCredit, tally.right});
            std::vector<GivenAnswer> others;
            for (const auto& [text, count] : tally.instead.counts())
                others.push_back({ChoiceWords(text), std::nullopt, 0, count});
            MostFrequentFirst(others);
            // The right text stays first even when a wrong one was chosen more often; only the
            // others are sorted.
            part.answers.insert(part.answers.end(), others.begin(), others.end());
        }
        return parts;
    }

    std::vector<AnswerPart> placeFigures() const
    {
        std::vector<AnswerPart> parts;
        for (std::size_t place = 0; place < parts_.size(); ++place) {
            const PartTally& tally = parts_[place];
            AnswerPart& part = parts.emplace_back(AnswerPart{{}, tally.right, 0, {}});
            // The question's answers stand in their right order, so the answer at index `place` is
            // the item that belongs there.
            part.answers.push_back({PlainWords(question_.answers[place].text, kTextLength),
                                    std::nullopt, kFullCredit, tally.right});
            const QString* instead = MostFrequent(tally.instead);
            const Answer* item = instead ? AnswerById(question_, *instead) : nullptr;
            // Only the most frequent wrong item is listed, so the counts of a place may add up to
            // less than the runs asked. An id that is no longer among the answers adds no line.
            if (item != nullptr) {
                part.answers.push_back({PlainWords(item->text, kTextLength), std::nullopt, 0,
                                        tally.instead.count(*instead)});
            }
        }
        return parts;
    }

    const Question& question_;
    int number_;
    int asked_ = 0;
    int answered_ = 0;
    int fullCredit_ = 0;
    Credit creditSum_ = 0;
    std::vector<int> options_; // runs that chose each answer
    Tally<TypedGroup> groups_;
    std::vector<TypedTally> typed_; // in the groups' order
    std::vector<PartTally> parts_;
};

} // namespace

QString PlainWords(const RichText& text, int length)
{
    QString plain = text.format == TextFormat::Html ? PlainText(text.text) : text.text.simplified();
    // The ellipsis counts towards the length: with a limit of 200, a text of 201 characters keeps
    // its first 199 and gains the mark.
    if (plain.size() > length)
        plain = plain.left(length - 1) + QStringLiteral("…");
    return plain;
}

TeacherTestFigures TeacherQuestionStatistics(const Test& test,
                                             const std::vector<TestRunRecord>& runs)
{
    std::map<QString, std::size_t> places;
    // Should an id occur twice, emplace keeps the first question's place.
    for (std::size_t i = 0; i < test.questions.size(); ++i)
        places.emplace(test.questions[i].id, i);
    // The map is sorted by place, which puts the figures in the test's order whatever order the
    // runs asked in. A question no run asked gets no tally and so no figures.
    std::map<std::size_t, QuestionTally> tallies; // by the question's place in the test
    TeacherTestFigures figures;
    figures.runs = int(runs.size());
    for (const TestRunRecord& run : runs) {
        // Items and responses are paired by index, and the loop ends with the shorter of the two
        // lists.
        for (std::size_t i = 0; i < run.items.size() && i < run.responses.size(); ++i) {
            const auto place = places.find(run.items[i].questionId);
            if (place == places.end()) {
                ++figures.missing;
                continue;
            }
            const Question& question = test.questions[place->second];
            if (question.type == QuestionType::Description)
                continue;
            // The tally is built at the first run that asks the question and reused afterwards.
            // The number is the place plus one, so descriptions skipped above still take up a
            // number.
            tallies.try_emplace(place->second, question, int(place->second) + 1)
                .first->second.add(run.responses[i]);
        }
    }
    for (const auto& [place, tally] : tallies)
        figures.questions.push_back(tally.figures());
    return figures;
}
