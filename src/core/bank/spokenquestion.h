#pragma once
// What a screen reader says of the question on screen: where it stands in
// the test, its text and, for a question with a picture, what the picture
// shows (a sighted pupil sees it above the text).
#include <string>

#include "core/records.h"

// "Вопрос 2 из 5: <text>", and " (рисунок: <description>)" after it for a
// question with a picture. UTF-8.
std::string SpokenQuestion(int number, int count, const vopros& question);
