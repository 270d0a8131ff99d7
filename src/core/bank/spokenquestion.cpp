#include "core/bank/spokenquestion.h"

#include "core/bank/picturedescriptions.h"

std::string SpokenQuestion(int number, int count, const vopros& question)
{
    std::string spoken =
        "Вопрос " + std::to_string(number) + " из " + std::to_string(count) + ": " + question.text;
    if (question.haspicture != 1)
        return spoken;
    // A picture that is none of ours is still there to be told of.
    const std::string_view description = PictureDescription(question.picture);
    if (description.empty())
        return spoken + " (рисунок)";
    return spoken + " (рисунок: " + std::string(description) + ")";
}
