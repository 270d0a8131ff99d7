#pragma once
// The question-by-question figures of a teacher's own test over the runs
// counted: per question asked, how many were asked it and answered it, the
// share of full credit, the mean share of credit, and the answers the
// pupils gave in words, by type. Every credit is the scoring's own
// (testscoring.h), a typed form grouped by the rule the scoring compares by.
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "testfile/test.h"
#include "testfile/testrun.h"

// A teacher's test as the results program has it: the runs counted (one
// per attempt counted), and the test with its key where its file was
// found.
struct TeacherTestRuns {
    QString title;
    QString path; // the keyed test file; empty when none was found
    std::shared_ptr<const Test> test; // nullptr when none was found
    std::vector<TestRunRecord> runs;
};

// One answer the pupils gave: a choice's option, a typed form, a number, a
// text chosen for a matching prompt, an item put in an ordering's place.
struct GivenAnswer {
    // Plain: an option's text (a picture by what it shows), a typed form in
    // its most frequent spelling, a text typed for a number that is none.
    QString words;
    std::optional<double> number; // a number typed, as read
    // What it scores: an option's credit, a typed form's, full for the
    // right text of a prompt or the right item of a place.
    Credit credit = 0;
    int count = 0; // runs that gave it

    bool operator==(const GivenAnswer&) const = default;
};

// What the pupils gave for one part of a question: a matching's prompt, an
// ordering's place, or the whole of a question of any other type.
struct AnswerPart {
    QString heading; // the prompt in words; empty for a place or a whole question
    int right = 0; // runs right in this part (matching and ordering)
    // Runs that gave nothing here: the question unanswered, a prompt left
    // without a text. An ordering's places are always filled.
    int unanswered = 0;
    // A choice's options in the test's order; typed forms and numbers most
    // frequent first; a prompt's right text and then those chosen instead,
    // most frequent first; a place's right item, then the one most often
    // put there instead.
    std::vector<GivenAnswer> answers;

    bool operator==(const AnswerPart&) const = default;
};

struct TeacherQuestionFigures {
    int number = 0; // in the test, as the editor numbers it (descriptions too)
    QString id;
    QString text; // plain, cut short
    QuestionType type = QuestionType::SingleChoice;
    int asked = 0; // runs that asked it
    int answered = 0; // of those, runs that gave anything (IsAnswered)
    int fullCredit = 0; // of those, runs with its full credit
    double meanCredit = 0; // the mean share of its credit over the runs asked, 0 to 1
    std::vector<AnswerPart>
        parts; // one but for matching (a prompt each) and ordering (a place each)

    double shareRight() const { return asked == 0 ? 0 : double(fullCredit) / asked; }
};

struct TeacherTestFigures {
    int runs = 0;
    // Questions asked that the test file no longer holds (deleted since
    // the run), over all runs; counted nowhere else.
    int missing = 0;
    std::vector<TeacherQuestionFigures> questions; // those asked, in the test's order
};

// The figures of `runs` of `test`, descriptions left out.
TeacherTestFigures TeacherQuestionStatistics(const Test& test,
                                             const std::vector<TestRunRecord>& runs);

// The text of a question or an answer in words, on one line, cut to
// `length` characters (the last an ellipsis) where longer.
QString PlainWords(const RichText& text, int length);
