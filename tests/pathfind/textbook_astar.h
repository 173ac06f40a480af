// A plain A* over a grid of step costs, written the way textbooks give it,
// to check the engine's planner against and to measure it beside: a binary
// heap of (f, cell) entries in which stale entries are skipped, costs in
// double, f = g + Manhattan distance, four neighbours.  Entering a cell costs
// that cell's step cost; blocked cells are never entered; the start is never
// entered, so its own cost plays no part.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace textbook {

struct Grid {
    int width = 0;
    int height = 0;
    std::vector<double> stepCost;  // negative: blocked
};

// Step costs from the numbers of a cost grid: a positive finite number costs
// number / largest + 1, anything else blocks.
template <class Number>
Grid NormalisedGrid(int width, int height, const Number* numbers) {
    Grid grid{width, height, std::vector<double>(static_cast<std::size_t>(width) * height, -1.0)};
    double largest = 0.0;
    for (std::size_t i = 0; i < grid.stepCost.size(); ++i) {
        const double v = static_cast<double>(numbers[i]);
        if (v > 0.0 && std::isfinite(v) && v > largest) largest = v;
    }
    for (std::size_t i = 0; i < grid.stepCost.size(); ++i) {
        const double v = static_cast<double>(numbers[i]);
        if (v > 0.0 && std::isfinite(v)) grid.stepCost[i] = v / largest + 1.0;
    }
    return grid;
}

struct Result {
    bool found = false;
    double cost = 0.0;
    long expanded = 0;
    std::vector<std::pair<int, int>> path;  // start first
};

inline Result AStar(const Grid& grid, int startX, int startY, int goalX, int goalY) {
    const int w = grid.width;
    const std::size_t cells = grid.stepCost.size();
    std::vector<double> g(cells, std::numeric_limits<double>::infinity());
    std::vector<int> parent(cells, -1);
    std::vector<char> closed(cells, 0);
    using Entry = std::pair<double, int>;  // f, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    auto estimate = [&](int cell) { return std::abs(cell % w - goalX) + std::abs(cell / w - goalY); };

    const int start = startX + startY * w;
    const int goal = goalX + goalY * w;
    g[static_cast<std::size_t>(start)] = 0.0;
    open.push({estimate(start), start});
    Result r;
    while (!open.empty()) {
        const int cell = open.top().second;
        open.pop();
        if (closed[static_cast<std::size_t>(cell)]) continue;
        closed[static_cast<std::size_t>(cell)] = 1;
        ++r.expanded;
        if (cell == goal) break;
        const int x = cell % w;
        const int y = cell / w;
        const int nx[4] = {x, x + 1, x - 1, x};
        const int ny[4] = {y - 1, y, y, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= grid.height) continue;
            const int next = nx[k] + ny[k] * w;
            const double step = grid.stepCost[static_cast<std::size_t>(next)];
            if (step < 0.0 || closed[static_cast<std::size_t>(next)]) continue;
            const double candidate = g[static_cast<std::size_t>(cell)] + step;
            if (candidate < g[static_cast<std::size_t>(next)]) {
                g[static_cast<std::size_t>(next)] = candidate;
                parent[static_cast<std::size_t>(next)] = cell;
                open.push({candidate + estimate(next), next});
            }
        }
    }
    if (!closed[static_cast<std::size_t>(goal)]) return r;
    r.found = true;
    r.cost = g[static_cast<std::size_t>(goal)];
    for (int c = goal; c >= 0; c = parent[static_cast<std::size_t>(c)]) r.path.push_back({c % w, c / w});
    std::reverse(r.path.begin(), r.path.end());
    return r;
}

}  // namespace textbook
