/*
 * Cuts the percentage towards zero instead of rounding: 2 of 3 is 66.
 */
#include "core/bank/scoring.h"

bool IsFinalLevel(int code) { return code == 13 || code == 23 || code == 33; }

std::int32_t ScorePercent(std::int32_t right, std::int32_t count)
{
    return static_cast<std::int32_t>(double(right * 100) / count);
}
