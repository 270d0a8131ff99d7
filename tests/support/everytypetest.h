#pragma once
// The teacher's test the end-to-end cases and the results' tests take: one
// question of each type that is answered, in a fixed order, options
// unshuffled, so keys alone answer it. Its keys:
//   q-single    «Столица России?»: a1 Берлин, a2 Москва (100 %), a3 Рим
//   q-multiple  «Какие города во Франции?»: b1 Лион 50 %, b2 Ницца 50 %,
//               b3 Мадрид −100 %
//   q-word      «Самая длинная река Европы?»: c1 «Волга»
//   q-number    «Число пи с двумя знаками?»: 3,14 ± 0,01
//   q-pairs     «Соедините страну и столицу»: e1 Франция → Париж,
//               e2 Россия → Москва, e3 Берлин matches none
//   q-order     «С севера на юг»: f1 Мурманск, f2 Москва, f3 Сочи
#include <map>
#include <vector>

#include "testfile/test.h"
#include "testfile/testrun.h"

Test EveryTypeTest(int timeLimitSeconds = 0);

// An answer and a question in plain text, for tests of a few lines.
Answer SampleAnswer(const char* id, const char* text, double percent = 0);
Question SampleQuestion(const char* id, QuestionType type, const char* text,
                        std::vector<Answer> answers = {});

// A run that asked every question of `test` in its order, with these
// responses by question id; a question not named got none.
TestRunRecord RunOfEveryQuestion(const Test& test, const std::map<QString, Response>& responses);

// What a pupil gave: options ticked (or items in order), a text typed,
// texts chosen for prompts.
Response Chosen(std::vector<QString> ids);
Response Typed(const QString& text);
Response Matched(std::map<QString, QString> pairs);
