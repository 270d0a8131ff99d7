/*
 * Question numbers 1 to 7 become array indexes 0 to 6 through one range check, which both indexing
 * operators and the clearing loop pass through.
 */
#include "core/records.h"

#include <stdexcept>
#include <string>

namespace {
int SlotIndex(int k)
{
    if (k < 1 || k > QuestionSlots::kSlots)
        throw std::out_of_range("номер вопроса " + std::to_string(k) + " вне диапазона 1..7");
    return k - 1;
}
} // namespace

vopros& QuestionSlots::operator[](int k) { return slots_[SlotIndex(k)]; }
const vopros& QuestionSlots::operator[](int k) const { return slots_[SlotIndex(k)]; }

void ClearQuestions(test& t)
{
    for (int k = 1; k <= QuestionSlots::kSlots; ++k)
        t.questions[k] = vopros{};
}
