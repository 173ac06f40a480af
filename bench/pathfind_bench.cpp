// One path-finding call on square grids of 64, 128 and 256 cells a side, 30%
// of the cells blocked and the others of random cost, from one corner to the
// other, beside a textbook binary-heap A* on the same grid in the same run.
//
//   PlanGridPath/n   the BASIC command with weight 0.5 (ordered like A*): its
//                    set-up (cost map, node pool, open list), the search and
//                    the path written out; per_node is the time per expanded
//                    cell (the closed set's size after the search)
//   TextbookAStar/n  std::priority_queue A* with stale entries skipped,
//                    costs normalised the same way, allocation included;
//                    per_node is the time per expanded cell
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "pathfind/astar_planner.h"
#include "pathfind/plan_grid_path.h"
#include "tests/pathfind/textbook_astar.h"

namespace {

// The grid of one size: the same for every run, corners open, and the first
// of a fixed row of seeds whose grid has a way from corner to corner.
NumArray MakeGrid(int n) {
    NumArray costs;
    costs.Dim(n, n);
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        std::mt19937 rng(seed * 7919u + static_cast<std::uint32_t>(n));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                costs.At2(x, y) = rng() % 100 < 30 ? 0.0 : 1.0 + (rng() % 1000) / 100.0;
        costs.At2(0, 0) = 1;
        costs.At2(n - 1, n - 1) = 1;
        if (textbook::AStar(textbook::NormalisedGrid(n, n, costs.Data()), 0, 0, n - 1, n - 1).found) break;
    }
    return costs;
}

// Cells the planner expands for the command's request.
std::int32_t PlannerExpansions(const NumArray& costs, int n) {
    PlannerRequest r;
    r.goalX = r.goalY = n - 1;
    r.diagonalCost = 1;
    r.hashBits = 8;
    r.weight = 0.5f;
    r.width = r.height = n;
    r.costs = costs.Data();
    AStarPlanner planner;
    planner.Setup(r);
    planner.BeginSearch();
    planner.Search();
    return planner.ClosedSetSize();
}

void SetCounters(benchmark::State& state, double expanded, double pathCells) {
    state.counters["expanded"] = expanded;
    state.counters["path"] = pathCells;
    state.counters["per_node"] =
        benchmark::Counter(expanded, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PlanGridPathCall(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const NumArray costs = MakeGrid(n);
    NumArray path;
    BasicNumber cells = 0;
    for (auto _ : state) {
        cells = PlanGridPath(costs, path, 0.5, 0, 0, n - 1, n - 1);
        benchmark::DoNotOptimize(cells);
    }
    if (cells == 0) state.SkipWithError("no path through the grid");
    SetCounters(state, PlannerExpansions(costs, n), cells);
}

void TextbookAStar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const NumArray costs = MakeGrid(n);
    textbook::Result result;
    for (auto _ : state) {
        const textbook::Grid grid = textbook::NormalisedGrid(n, n, costs.Data());
        result = textbook::AStar(grid, 0, 0, n - 1, n - 1);
        benchmark::DoNotOptimize(result.cost);
    }
    if (!result.found) state.SkipWithError("no path through the grid");
    SetCounters(state, static_cast<double>(result.expanded), static_cast<double>(result.path.size()));
}

}  // namespace

BENCHMARK(PlanGridPathCall)->Name("PlanGridPath")->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextbookAStar)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
