/*
 * Checks two functions, IsFinalLevel and ScorePercent, against tables of literal inputs and
 * answers. Each table row becomes a test of its own through gtest's value parameterization, so a
 * wrong row fails by itself and does not hide the others. The PrintTo overloads make the failing
 * row readable in gtest's output.
 */
#include "core/bank/scoring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace {

struct LevelCase {
    int code;
    bool final;
};

// gtest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of LevelCase.
void PrintTo(const LevelCase& c, std::ostream* out) { *out << "code " << c.code; }

class FinalLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(FinalLevel, OnlyTheThirdLevelOfEachSubject)
{
    EXPECT_EQ(IsFinalLevel(GetParam().code), GetParam().final);
}

// 3, 43 and 103 end in 3 like the final levels, so a check of the last digit alone would fail
// here; -13 catches one that drops the sign.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, FinalLevel,
    testing::Values(LevelCase{11, false}, LevelCase{12, false}, LevelCase{13, true},
                    LevelCase{21, false}, LevelCase{22, false}, LevelCase{23, true},
                    LevelCase{31, false}, LevelCase{32, false}, LevelCase{33, true},
                    // Not tests: the code before any choice, and near misses.
                    LevelCase{0, false}, LevelCase{3, false}, LevelCase{43, false},
                    LevelCase{103, false}, LevelCase{-13, false}));

struct PercentCase {
    std::int32_t right;
    std::int32_t count;
    std::int32_t percent;
};

void PrintTo(const PercentCase& c, std::ostream* out) { *out << c.right << " of " << c.count; }

class Percent : public testing::TestWithParam<PercentCase> {};

TEST_P(Percent, CutsTheFractionOff)
{
    EXPECT_EQ(ScorePercent(GetParam().right, GetParam().count), GetParam().percent);
}

// Every score the seven-question test can give, and the other counts' scores
// that have a fraction (two thirds gives 66, not 67).
INSTANTIATE_TEST_SUITE_P(
    TestLengths, Percent,
    testing::Values(PercentCase{0, 7, 0}, PercentCase{1, 7, 14}, PercentCase{2, 7, 28},
                    PercentCase{3, 7, 42}, PercentCase{4, 7, 57}, PercentCase{5, 7, 71},
                    PercentCase{6, 7, 85}, PercentCase{7, 7, 100}, PercentCase{1, 3, 33},
                    PercentCase{2, 3, 66}, PercentCase{3, 3, 100}, PercentCase{3, 5, 60},
                    PercentCase{1, 4, 25}, PercentCase{1, 2, 50}, PercentCase{0, 2, 0}));

} // namespace
