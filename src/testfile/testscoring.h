#pragma once
// Scoring a teacher's test: each question from 0 to 100 % of its weight,
// the score in whole percent as the quiz cuts it, and the grade from the
// test's thresholds.
#include <QString>

#include <map>
#include <vector>

#include "testfile/test.h"

// What a pupil gave for one question.
struct Response {
    std::vector<QString>
        chosen; // choice: the ticked answers' ids; ordering: the ids in the pupil's order
    QString typed; // short answer and number
    std::map<QString, QString> matched; // matching: a prompt's answer id → the text chosen for it

    bool operator==(const Response&) const = default;
};

// The question's credit for `response`, 0 to kFullCredit: single choice
// the ticked answer's, multiple choice the sum of the ticked ones',
// typed answers the best of those they match, matching the share of right
// pairs, ordering the share of items in their place. Below zero is zero;
// within 0.0001 % of full (3 × 33.33333 %) is full.
Credit QuestionCredit(const Question& question, const Response& response);

// The parts a matching or an ordering is scored by, in the test's order:
// for each prompt whether the text chosen for it is its own, for each place
// whether its item is there. Empty for the other types. The question's
// credit is the share of them that are right.
std::vector<bool> RightParts(const Question& question, const Response& response);

// A credit as a question's score counts it: below zero is zero, within
// 0.0001 % of full is full.
Credit ScoredCredit(Credit credit);

struct AskedQuestion {
    const Question* question = nullptr;
    Response response;
};

// The score in whole percent of the weights of the asked questions, the
// fraction cut off as the quiz's own score is (4 of 7 is 57); 0 when none
// counts. Descriptions count for nothing.
int TestScorePercent(const std::vector<AskedQuestion>& asked);

// 5, 4, 3 at or above their thresholds, else 2.
int GradeFor(int percent, const Thresholds& thresholds);
