#pragma once
// The nine built-in tests: one per subject (tens digit of the code: 1 excel,
// 2 paint, 3 word) and level (units digit: 1 pre-test, 2 intermediate,
// 3 final).
#include <set>
#include <string>

#include "core/records.h"

// True for 11, 12, 13, 21, 22, 23, 31, 32 and 33.
bool IsTestCode(int code);

// Writes test `code` into `t`: its code, its count and, for each question
// 1..count, the fields the question sets. Fields a question leaves unset keep
// their value, so the caller clears the slots first (ClearQuestions).
// Throws std::invalid_argument, leaving `t` unchanged, when `code` is not a
// test.
void LoadTest(test& t, int code);

// Every picture file the nine tests name, each once, in name order: the
// pictures the program ships (pictures/pictures.txt lists the same names for
// the build).
std::set<std::string> PictureFileNames();
