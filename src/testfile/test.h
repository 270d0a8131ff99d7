#pragma once
// A teacher's own test in memory: what a test file holds (see README,
// «Файл теста»), what the converters make and what the run is built on.
// Every question and every answer has an id of its own, kept through edits
// and conversions, so a run record names what the pupil saw and answered
// even after the test was edited.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

inline constexpr const char* kTestFormat = "zachet-test/1";

// A credit in ten-millionths of a percent: Moodle keeps fractions with seven
// decimals (0.3333333), and an integer keeps them exactly through any number
// of conversions. 100 % is kFullCredit.
using Credit = std::int64_t;
inline constexpr Credit kCreditScale = 10'000'000;
inline constexpr Credit kFullCredit = 100 * kCreditScale;

// The nearest credit to `percent`; the text of a credit in percent with no
// trailing zeros ("33.3333333", "-50", "100").
Credit CreditFromPercent(double percent);
QString CreditText(Credit credit);
// nullopt when `text` is not a number.
std::optional<Credit> CreditFromText(const QString& text);

// Markdown is kept only so that a GIFT question written in it comes back
// out as it went in; it is shown as plain text.
enum class TextFormat { Plain, Html, Markdown };

struct RichText {
    TextFormat format = TextFormat::Plain;
    QString text;

    bool empty() const { return text.isEmpty(); }
    bool operator==(const RichText&) const = default;
};

enum class QuestionType {
    SingleChoice,
    MultipleChoice,
    ShortAnswer,
    Numerical,
    Matching,
    Ordering,
    Description
};

// One answer of a question; which fields count depends on the type:
// - choice: text, credit, feedback;
// - short answer: text is an accepted form (plain), credit, feedback;
// - numerical: value within ± tolerance, credit, feedback;
// - matching: prompt (left) goes with text (right); an answer without a
//   prompt is a distractor, a right-hand text matching no prompt;
// - ordering: text; the answers are listed in their right order.
struct Answer {
    QString id;
    RichText text;
    RichText prompt;
    double value = 0;
    double tolerance = 0;
    Credit credit = 0;
    RichText feedback;

    bool operator==(const Answer&) const = default;
};

struct Question {
    QString id;
    QuestionType type = QuestionType::SingleChoice;
    QString name; // the teacher's own title; may be empty
    QString category; // where it came from, "Алгебра/Дроби"; may be empty
    RichText text;
    // The text after the blank of a question asked as a sentence with a
    // missing word (GIFT's missing-word form): `text` is the part before it.
    // Empty for any other question.
    RichText textAfter;
    RichText feedback; // shown after the question, whatever was answered
    double weight = 1; // how much the question counts beside the others
    bool trueFalse = false; // a single choice of «Верно» and «Неверно»
    bool shuffleAnswers = true; // for choice and matching, when the test shuffles options
    bool caseSensitive = false; // short answer: letter case counts
    std::vector<Answer> answers;

    bool operator==(const Question&) const = default;
};

// What the pupil sees when the run ends.
enum class EndView { Nothing, ScoreAndGrade, Answers };

// The least percent for each grade; below `three` the grade is 2.
struct Thresholds {
    int five = 86;
    int four = 71;
    int three = 51;

    bool operator==(const Thresholds&) const = default;
};

struct TestSettings {
    bool shuffleQuestions = false;
    bool shuffleOptions = false;
    int timeLimitSeconds = 0; // 0: no limit
    Thresholds thresholds;
    EndView endView = EndView::ScoreAndGrade;

    bool operator==(const TestSettings&) const = default;
};

// Questions of which a run asks `draw` at random; 0 asks them all. A
// question in no group is always asked.
struct QuestionGroup {
    QString id;
    QString title;
    int draw = 0;
    std::vector<QString> questions; // ids, in the test's order

    bool operator==(const QuestionGroup&) const = default;
};

struct Test {
    QString id;
    QString title;
    TestSettings settings;
    std::vector<Question> questions;
    std::vector<QuestionGroup> groups;
    // The pictures the texts show, by name (as an <img src="…"> names them).
    std::map<QString, QByteArray> pictures;
    // A pupils' copy holds no key: no credits, accepted forms, numbers,
    // right order or pairs, and no feedback (see pupilcopy.h).
    bool withoutKey = false;

    bool operator==(const Test&) const = default;
};

// A new random id: a test's is a UUID (36 characters: letters, digits and
// '-'), a question's or answer's 12 hex digits. Random, so an id tells
// nothing of the answer's place.
QString NewTestId();
QString NewItemId();

// Gives every question and answer without an id a new one.
void AssignMissingIds(Test& test);

// Whether `id` may be an id: 1 to 40 letters, digits and '-'.
bool IsValidId(const QString& id);

// The Russian name of a type, for messages.
QString TypeName(QuestionType type);
