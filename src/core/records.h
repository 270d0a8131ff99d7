#pragma once
// The records through which the windows exchange data.
#include <array>
#include <cstdint>
#include <string>

// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

// The test-taker. Strings are UTF-8.
struct objekt {
    std::string name;
    std::uint8_t age = 0;
    TDateTime date = 0;
};

// One question. In picture mode the answers are picture file names.
struct vopros {
    std::string text;
    std::string answer1;
    std::string answer2;
    std::string answer3;
    std::uint8_t right = 0;
    std::uint8_t haspicture = 0;
    std::string picture;
    std::uint8_t picanswers = 0;
};

// The seven question slots, numbered 1 to 7 as the questions are.
class QuestionSlots {
public:
    static constexpr int kSlots = 7;
    // Throws std::out_of_range outside 1..7, so a bad question number is an
    // error report rather than a stray read.
    vopros& operator[](int k);
    const vopros& operator[](int k) const;

private:
    std::array<vopros, kSlots> slots_{};
};

// The chosen test.
struct test {
    std::uint8_t code = 0;
    std::uint8_t count = 0;
    QuestionSlots questions;
};

// Empties every question slot; code and count stay.
void ClearQuestions(test& t);
