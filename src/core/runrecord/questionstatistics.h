#pragma once
// Question-by-question figures of one test over the run records of a class:
// how many got each question right, which answers they chose, how long it
// took them and how well it tells the stronger pupils from the weaker.
//
// Discrimination is the upper-and-lower-27 % index (Kelley's D): the pupils
// counted are ranked by their number of right answers in the run, the top
// and the bottom g = round(0.27 × pupils) form the two groups (pupils with
// the same number keep the order they were given in, earlier ones ranked
// higher), and D = (right in the upper group − right in the lower group) / g,
// from −1 to 1. With fewer than two pupils there are no groups and no D.
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/runrecord/runrecord.h"

// One saved entry with its record, as the caller found them.
struct RecordedAttempt {
    QString pupil; // the same for every attempt of one pupil
    qint64 order = 0; // a later attempt has a larger one (its delivery time, its place in the log)
    QByteArray entry; // the exact bytes of the entry
    RunRecord record;
    bool agreesWithScore = true; // false when its answers do not give the entry's score
};

enum class CountedAttempts { LastPerPupil, All };

struct QuestionFigures {
    int number = 0;
    int answered = 0; // answers counted
    int right = 0; // of them, right
    std::array<int, 4> options{}; // answers counted by option: [0] none ticked, [1] to [3]
    int changed = 0; // answers to another text of this question or its answers, not counted
    std::optional<double> shareRight; // right / answered
    std::optional<double> medianSeconds;
    std::optional<double> discrimination;
};

struct TestFigures {
    int testCode = 0;
    int pupils = 0; // attempts counted: one per pupil by default
    int refused = 0; // records whose entry hash does not match their entry
    int disagreeing = 0; // counted attempts left out: their answers do not give their score
    std::vector<QuestionFigures> questions; // the test's questions, in order
};

// The figures of test `testCode` (a test of the bank) over `attempts`; those
// of other tests are passed over.
TestFigures QuestionStatistics(int testCode, std::span<const RecordedAttempt> attempts,
                               CountedAttempts counted = CountedAttempts::LastPerPupil);
