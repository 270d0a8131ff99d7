#pragma once
// The teacher's test checked before the lesson, as the teacher writes it:
// what would keep a pupil from a full score or from telling the options
// apart, what the test file could not hold, and what looks like a slip.
// An error refuses publishing; a warning is only shown (see README,
// "Checking a test before the lesson").
#include <QString>

#include <vector>

#include "testfile/test.h"

// The pace a pupil reads a question and its options at, carefully, in the
// middle forms; a time limit below what the asked texts take at it is
// warned of.
inline constexpr int kReadingWordsPerMinute = 100;

struct TestProblem {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    QString questionId; // empty for the whole test
    QString text; // Russian, naming the question by its number

    bool operator==(const TestProblem&) const = default;
};

// Every problem of `test`, in the test's order: the questions', then the
// groups', the pictures' and the time limit's. A pupils' copy holds no key,
// so the checks of right answers and credits pass over it.
std::vector<TestProblem> CheckTest(const Test& test);

bool HasErrors(const std::vector<TestProblem>& problems);
