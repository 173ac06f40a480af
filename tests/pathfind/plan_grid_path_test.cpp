// The path-finding command.  Built with each program's number type: the same
// cases hold for double and for float numbers.
#include "pathfind/plan_grid_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/pathfind/textbook_astar.h"
#include "tests/support/test_values.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;
using testsupport::kInf;
using testsupport::kNaN;
// True only when BasicNumber is as wide as a double; cases whose inputs narrow differently in a
// float build are added only then.
constexpr bool kDoubleNumbers = sizeof(BasicNumber) == sizeof(double);

// A width x height grid from its rows, top row first.
NumArray Grid(int width, int height, const std::vector<double>& rows) {
    // Dim takes width then height, so At2(x, y) is column x of row y, and rows must hold width *
    // height numbers laid out as x + y * width; in Grid(5, 3, kDetour), cell (1, 1) is rows[6],
    // which is 10.
    NumArray a;
    a.Dim(static_cast<BasicNumber>(width), static_cast<BasicNumber>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            a.At2(x, y) = static_cast<BasicNumber>(rows[static_cast<std::size_t>(x + y * width)]);
    return a;
}

// Reads a found path as Size(0) rows of (x, y), with x in column 0 and y in column 1, each cut to
// int; an array dimensioned (0, 0) gives no cells.
Cells Rows(NumArray& path) {
    Cells cells;
    for (int i = 0; i < path.Size(0); ++i)
        cells.push_back({static_cast<int>(path.At2(i, 0)), static_cast<int>(path.At2(i, 1))});
    return cells;
}

// Each cell becomes "x,y " with a trailing space, so two paths compare as one string and a failure
// prints both whole; no cells give "".
std::string Text(const Cells& cells) {
    std::ostringstream out;
    for (const auto& [x, y] : cells) out << x << "," << y << " ";
    return out.str();
}

BasicNumber Plan(const NumArray& costs, NumArray& path, double weight, std::pair<double, double> start,
                 std::pair<double, double> goal) {
    // Every argument is cast to BasicNumber here, so in a float build the test's doubles narrow
    // exactly as a program's numbers would before the planner sees them.
    return PlanGridPath(costs, path, static_cast<BasicNumber>(weight), static_cast<BasicNumber>(start.first),
                        static_cast<BasicNumber>(start.second), static_cast<BasicNumber>(goal.first),
                        static_cast<BasicNumber>(goal.second));
}

// Start on the left of the middle row, goal on its right.  The middle row is
// dear, the top row cheapest, the bottom row a little dearer: the cheapest
// way goes round over the top, the greedy way straight through.
const std::vector<double> kDetour = {1, 1,  1,  1,  1,  //
                                     1, 10, 10, 10, 1,  //
                                     2, 2,  2,  2,  2};
// With textbook::NormalisedGrid's costs (number / 10 + 1), entering a top cell costs 1.1, a middle
// cell 2 and a bottom cell 1.2, so this route costs 6 * 1.1 = 6.6 against 7.1 for the straight way
// and 7.1 underneath.
const Cells kOverTheTop = {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}};
// Five cells and the fewest steps, but three of the four entered cells cost 2 each; only the fully
// greedy weight takes it.
const Cells kStraight = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};

TEST(PlanGridPath, FindsThePathsOfTheExamples) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<double> costs;
        double weight;
        std::pair<double, double> start, goal;
        Cells path;
    };
    // "diagonal gap" has no path because only side steps are allowed. Coordinates are cut toward
    // zero: -0.5 and 0.9 give 0, 2.7 gives 2. A blocked start still plans because the start cell
    // is never entered, but a blocked goal does not.
    const Case cases[] = {
        {"corridor", 3, 1, {1, 1, 1}, 0.5, {0, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
        {"corridor backwards", 3, 1, {1, 1, 1}, 0.5, {2, 0}, {0, 0}, {{2, 0}, {1, 0}, {0, 0}}},
        {"diagonal gap", 2, 2, {1, 0, 0, 1}, 0.5, {0, 0}, {1, 1}, {}},
        {"weight 0: cheapest", 5, 3, kDetour, 0.0, {0, 1}, {4, 1}, kOverTheTop},
        {"weight 0.5: cheapest", 5, 3, kDetour, 0.5, {0, 1}, {4, 1}, kOverTheTop},
        {"weight 1: greedy", 5, 3, kDetour, 1.0, {0, 1}, {4, 1}, kStraight},
        {"weight below 0 counts as 0", 5, 3, kDetour, -3.0, {0, 1}, {4, 1}, kOverTheTop},
        {"NaN weight counts as 0", 5, 3, kDetour, kNaN, {0, 1}, {4, 1}, kOverTheTop},
        {"weight above 1 counts as 1", 5, 3, kDetour, 7.0, {0, 1}, {4, 1}, kStraight},
        {"cells cut toward zero", 3, 1, {1, 1, 1}, 0.5, {-0.5, 0.9}, {2.7, 0.2}, {{0, 0}, {1, 0}, {2, 0}}},
        {"blocked start", 3, 1, {0, 1, 1}, 0.5, {0, 0}, {2, 0}, {{0, 0}, {1, 0}, {2, 0}}},
        {"blocked goal", 3, 1, {1, 1, -2}, 0.5, {0, 0}, {2, 0}, {}},
    };
    for (const Case& c : cases) {
        NumArray costs = Grid(c.width, c.height, c.costs);
        NumArray path;
        // A one-dimension array of 9 beforehand shows that a finished search replaces the path
        // array's whole shape, whether it found a way or not.
        path.Dim(9);
        const BasicNumber m = Plan(costs, path, c.weight, c.start, c.goal);
        EXPECT_EQ(m, static_cast<BasicNumber>(c.path.size())) << c.what;
        EXPECT_EQ(Text(Rows(path)), Text(c.path)) << c.what;
        if (c.path.empty()) {
            // Not reached: the path array is dimensioned to (0, 0).
            EXPECT_EQ(path.Dimensions(), 0) << c.what;
            EXPECT_EQ(path.Size(1), 0) << c.what;
            EXPECT_EQ(path.ElementCount(), 0) << c.what;
        } else {
            // A found path is count rows by 2 columns, one (x, y) per row.
            EXPECT_EQ(path.Dimensions(), 2) << c.what;
            EXPECT_EQ(path.Size(1), 2) << c.what;
        }
    }
}

TEST(PlanGridPath, ReadsAnArrayOfMoreDimensionsAsItsFirstLayer) {
    NumArray costs;
    costs.Dim(3, 2, 2);
    // Layer 0 has a wall in the top row; layer 1 is all blocked and unread.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) costs.At(x, y, 0, 0) = (x == 1 && y == 0) ? 0 : 1;
    NumArray path;
    EXPECT_EQ(Plan(costs, path, 0.5, {0, 0}, {2, 0}), 5);
    EXPECT_EQ(Rows(path), (Cells{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}));
}

TEST(PlanGridPath, RefusalsLeaveThePathArrayAlone) {
    NumArray grid = Grid(3, 3, std::vector<double>(9, 1));
    // Each number here is zero, negative, NaN or infinite, so no cell is passable.
    NumArray blocked = Grid(3, 3, {0, -1, 0, kNaN, 0, -kInf, 0, 0, kInf});
    NumArray line;
    line.Dim(5);
    for (int i = 0; i < 5; ++i) line.At2(i, 0) = 1;
    NumArray never;
    struct Case {
        const char* what;
        const NumArray* costs;
        std::pair<double, double> start, goal;
    };
    // (1.9, 1.2) cuts to (1, 1), the start itself. 1e12 lies outside any int column. NaN
    // coordinates read as cell (0, 0), which is the start again.
    const Case cases[] = {
        {"start is goal", &grid, {1, 1}, {1.9, 1.2}},
        {"start left", &grid, {-1, 0}, {2, 2}},
        {"start right", &grid, {3, 0}, {2, 2}},
        {"start below", &grid, {0, 5}, {2, 2}},
        {"goal above", &grid, {0, 0}, {2, -1}},
        {"goal right", &grid, {0, 0}, {3, 2}},
        {"goal far away", &grid, {0, 0}, {1e12, 0}},
        {"goal NaN is cell 0", &grid, {0, 0}, {kNaN, kNaN}},
        {"no passable cell", &blocked, {0, 0}, {2, 2}},
        {"one dimension", &line, {0, 0}, {4, 0}},
        {"never dimensioned", &never, {0, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        NumArray path;
        // The marker 7 in a length-3 array must survive: refusals return before the path array is
        // touched. A search that runs and finds nothing instead dimensions it to (0, 0), as in the
        // first test.
        path.Dim(3);
        path.At2(1, 0) = 7;
        EXPECT_EQ(Plan(*c.costs, path, 0.5, c.start, c.goal), 0) << c.what;
        EXPECT_EQ(path.Dimensions(), 1) << c.what;
        EXPECT_EQ(path.Size(0), 3) << c.what;
        EXPECT_EQ(path.At2(1, 0), 7) << c.what;
    }
}

// A cell whose number is not a positive finite float blocks; the others are
// normalised against the largest number that does not block.
TEST(PlanGridPath, CostsThatAreNotPositiveFiniteFloatsBlock) {
    struct Case {
        double middle;
        bool blocks;
    };
    // 1e30 still fits in a float, so it is the largest non-blocking number. The middle cell then
    // costs 2 and the others about 1, so going straight through costs 2 + 1 = 3 against 4 for the
    // detour: 3 cells.
    std::vector<Case> cases = {{0, true},    {-1, true},     {kNaN, true}, {kInf, true},
                               {-kInf, true}, {0.5, false}, {1e30, false}};
    if constexpr (kDoubleNumbers) {
        // These two only differ from passable numbers in a double build; in a float build they are
        // already infinite or zero when Grid stores them.
        cases.push_back({1e300, true});    // narrows to an infinite float
        cases.push_back({1e-300, true});   // narrows to 0
    }
    for (const Case& c : cases) {
        NumArray costs = Grid(3, 2, {1, c.middle, 1, 1, 1, 1});
        NumArray path;
        const BasicNumber m = Plan(costs, path, 0.5, {0, 0}, {2, 0});
        // A blocked middle cell forces the 5-cell detour through row 1; a passable one leaves the
        // straight 3 cells.
        EXPECT_EQ(m, c.blocks ? 5 : 3) << c.middle;
    }
}

TEST(PlanGridPath, CostsAndPathMayBeOneArray) {
    NumArray a = Grid(3, 2, {1, 0, 1, 1, 1, 1});
    // The same array is passed as costs and as path; the expected detour only comes out if every
    // cost is read before the path is written over it.
    EXPECT_EQ(Plan(a, a, 0.5, {0, 0}, {2, 0}), 5);
    EXPECT_EQ(Rows(a), (Cells{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}));
}

// One fixed grid whose every number is exact in a float: both number types
// build the same cost map and must give the same path, cell for cell.
TEST(PlanGridPath, SamePathWithEitherNumberType) {
    const int w = 12, h = 9;
    std::vector<double> numbers;
    std::uint32_t seed = 12345;
    for (int i = 0; i < w * h; ++i) {
        // A fixed linear congruential sequence, so the grid and the expected strings are the same
        // in every build. Of each eight draws, two give 0 (blocked), three give 1, two give 2 and
        // one gives 3.5; all of these are exact in a float.
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t r = (seed >> 16) % 8;
        numbers.push_back(r < 2 ? 0.0 : r < 5 ? 1.0 : r < 7 ? 2.0 : 3.5);
    }
    NumArray costs = Grid(w, h, numbers);
    const char* cheapest = "0,0 1,0 2,0 2,1 2,2 2,3 2,4 2,5 3,5 4,5 5,5 5,6 6,6 7,6 8,6 9,6 9,7 9,8 10,8 11,8 ";
    const char* greedy = "0,0 1,0 2,0 3,0 4,0 5,0 6,0 7,0 8,0 9,0 10,0 10,1 10,2 10,3 10,4 11,4 11,5 11,6 11,7 11,8 ";
    struct Case {
        double weight;
        const char* path;
    };
    // Weights 0 and 0.5 must both give the cheapest path; weight 1 gives the greedy one.
    for (Case c : {Case{0.0, cheapest}, Case{0.5, cheapest}, Case{1.0, greedy}}) {
        NumArray path;
        Plan(costs, path, c.weight, {0, 0}, {w - 1, h - 1});
        EXPECT_EQ(Text(Rows(path)), c.path) << c.weight;
    }
}

// Random grids against the textbook A*: both find a path exactly when there
// is one; every path is valid; weight 0 (cheapest first) and 0.5 (A*) find a
// path of the cheapest cost.
TEST(PlanGridPath, AgreesWithATextbookAStarOnRandomGrids) {
    // A fixed seed makes every round repeat from run to run.
    std::mt19937 rng(20240611u);
    const double levels[] = {1, 1, 1, 2, 3.5, 7, 0.25};
    int found = 0;
    for (int round = 0; round < 150; ++round) {
        // The width is at least 2, so the nudge at the goal choice always lands on a cell other
        // than the start; the height may be 1.
        const int w = 2 + static_cast<int>(rng() % 18);
        const int h = 1 + static_cast<int>(rng() % 18);
        std::vector<double> numbers;
        for (int i = 0; i < w * h; ++i) {
            const unsigned r = rng() % 100;
            // About a quarter of the cells block, half of them with 0 and half with -1. Odd rounds
            // draw from the few levels, even rounds draw from 0.1 up to 10.099.
            if (r < 25) numbers.push_back(r % 2 ? 0.0 : -1.0);
            else if (round % 2) numbers.push_back(levels[rng() % 7]);
            else numbers.push_back(0.1 + (rng() % 10000) / 1000.0);
        }
        // One very dear cell every fifth round squeezes every other normalised cost to just above
        // 1.
        if (round % 5 == 0) numbers[rng() % numbers.size()] = 1e6;  // one dear cell
        NumArray costs = Grid(w, h, numbers);
        const int sx = static_cast<int>(rng() % w), sy = static_cast<int>(rng() % h);
        int gx = static_cast<int>(rng() % w), gy = static_cast<int>(rng() % h);
        // The goal moves one column right, wrapping, because the planner refuses a start that is
        // also the goal.
        if (gx == sx && gy == sy) gx = (gx + 1) % w;

        // The reference reads the same stored numbers as the planner, so in a float build both see
        // the narrowed values.
        const textbook::Grid grid = textbook::NormalisedGrid(w, h, costs.Data());
        const textbook::Result best = textbook::AStar(grid, sx, sy, gx, gy);
        found += best.found ? 1 : 0;
        for (double weight : {0.0, 0.5, 1.0}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " weight " << weight);
            NumArray path;
            const int m = static_cast<int>(Plan(costs, path, weight, {sx, sy}, {gx, gy}));
            ASSERT_EQ(m > 0, best.found);
            if (m == 0) continue;
            const Cells cells = Rows(path);
            ASSERT_EQ(static_cast<int>(cells.size()), m);
            EXPECT_EQ(cells.front(), std::make_pair(sx, sy));
            EXPECT_EQ(cells.back(), std::make_pair(gx, gy));
            std::set<std::pair<int, int>> seen;
            double cost = 0.0;
            for (int i = 0; i < m; ++i) {
                EXPECT_TRUE(seen.insert(cells[i]).second) << "cell visited twice";
                if (i == 0) continue;
                const int dx = std::abs(cells[i].first - cells[i - 1].first);
                const int dy = std::abs(cells[i].second - cells[i - 1].second);
                EXPECT_EQ(dx + dy, 1) << "not a side step";
                // The step cost of the cell being entered, from the reference grid, where a
                // negative value means blocked.
                const double step = grid.stepCost[static_cast<std::size_t>(cells[i].first + cells[i].second * w)];
                EXPECT_GE(step, 0.0) << "blocked cell on the path";
                cost += step;
            }
            if (weight < 1.0) {
                // The path is summed in double here, while the planner works in BasicNumber, so
                // weights below 1 must match the best cost within a relative 1e-4. Weight 1 only
                // has to be no cheaper than the best.
                EXPECT_NEAR(cost, best.cost, 1e-4 * best.cost);
            } else {
                EXPECT_GE(cost, best.cost * (1 - 1e-4));
            }
        }
    }
    // More than 60 of the 150 rounds must have a path, so the random grids do not test mostly
    // refusals.
    EXPECT_GT(found, 60);  // the grids must mostly have a way through
}

}  // namespace
