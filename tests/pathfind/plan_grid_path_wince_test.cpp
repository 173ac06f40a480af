// Path finding built with the pocket device's constants: the BASIC number is a
// float, so the cost grid and the path are floats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "pathfind/plan_grid_path.h"
#include "runtime/error_state.h"

static_assert(std::is_same_v<BasicNumber, float>);

namespace {

TEST(PlanGridPathWinCE, FloatCellsAreCutTowardZero) {
    NumArray costs;
    costs.Dim(4, 1);
    for (int x = 0; x < 4; ++x) costs.At2(x, 0) = 1;
    NumArray path;
    // 3.9999998f is the float just below 4: cut toward zero it is cell 3.
    EXPECT_EQ(PlanGridPath(costs, path, 0.5f, 0.0f, 0.0f, 3.9999998f, 0.0f), 4.0f);
    EXPECT_EQ(path.At2(3, 0), 3.0f);
    // 16777217 is no float: it is 16777216 there, still outside the grid.
    EXPECT_EQ(PlanGridPath(costs, path, 0.5f, 0.0f, 0.0f, 16777217.0f, 0.0f), 0.0f);
}

TEST(PlanGridPathWinCE, TheLargestFloatIsAnOrdinaryCost) {
    NumArray costs;
    costs.Dim(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) costs.At2(x, y) = 1;
    costs.At2(1, 0) = 3.4028235e38f;  // costs 2, the others just above 1
    NumArray path;
    EXPECT_EQ(PlanGridPath(costs, path, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f), 3.0f);
}

}  // namespace
