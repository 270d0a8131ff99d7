#pragma once
// What each picture of the quiz shows, in words, for a pupil who cannot see
// it: what a sighted pupil sees, never what the button it shows is for (that
// would give the answer away).
#include <span>
#include <string_view>

struct PictureText {
    std::string_view fileName;
    std::string_view description; // UTF-8
};

// Every picture of the quiz, one row each.
std::span<const PictureText> PictureTexts();

// The description of a picture file; empty for a name that is none of ours.
std::string_view PictureDescription(std::string_view fileName);
