#pragma once
// Scoring a finished run.
#include <cstdint>

// True for the final-level tests (13, 23, 33): only their results are saved.
bool IsFinalLevel(int code);

// The score in whole percent: `right` of `count` questions, the fraction cut
// off (4 of 7 is 57). `count` is at least 1, as every test has a question.
std::int32_t ScorePercent(std::int32_t right, std::int32_t count);
