/*
 * Checks the sentence SpokenQuestion builds from a question's number, the count and the question
 * itself. The parameterized cases take questions of the bank through LoadTest, while the later
 * tests make a vopros by hand for states the table does not reach.
 */
#include "core/bank/spokenquestion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/bank/questionbank.h"

namespace {

struct SpokenCase {
    const char* what;
    int code;
    int number;
    std::string spoken;
};

void PrintTo(const SpokenCase& c, std::ostream* out) { *out << c.what; }

class SpokenQuestionOfTheBank : public testing::TestWithParam<SpokenCase> {};

TEST_P(SpokenQuestionOfTheBank, TellsPlaceTextAndPicture)
{
    test chosen;
    LoadTest(chosen, GetParam().code);
    // The same number picks the slot and is spoken as the place, so the places count from 1:
    // questions[1] is told as "Вопрос 1".
    const vopros& question = chosen.questions[GetParam().number];
    EXPECT_EQ(SpokenQuestion(GetParam().number, chosen.count, question), GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(
    Questions, SpokenQuestionOfTheBank,
    testing::Values(SpokenCase{"a text question", 13, 1,
                               "Вопрос 1 из 5: Что можно ввести в \"строку формул\":"},
                    // Picture answers are told by their buttons, not by the question.
                    SpokenCase{"a question with picture answers", 11, 2,
                               "Вопрос 2 из 7: Как установить сортировку по возрастанию:"},
                    SpokenCase{
                        "a question with its own picture", 22, 2,
                        "Вопрос 2 из 4: Как называется эта кнопка   (рисунок: синий баллончик с "
                        "колпачком и облачко мелких точек над ним)"}));

TEST(SpokenQuestion, APictureOfNoneOfOursIsStillMentioned)
{
    vopros question;
    question.text = "Что это:";
    question.haspicture = 1;
    // No description belongs to this file name, so the bare word is expected, without the colon
    // and details the spray can gets.
    question.picture = "chuzhoy.jpg";
    EXPECT_EQ(SpokenQuestion(3, 3, question), "Вопрос 3 из 3: Что это: (рисунок)");
}

// A cleared slot (a rejected choice while a run goes on) still has its place.
TEST(SpokenQuestion, AnEmptySlotTellsOnlyItsPlace)
{
    // The colon and the space after it stay even with no text, so the expected string ends in a
    // space.
    EXPECT_EQ(SpokenQuestion(4, 7, vopros{}), "Вопрос 4 из 7: ");
}

} // namespace
