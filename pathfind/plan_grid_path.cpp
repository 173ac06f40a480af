// The path-finding command: one planner per call, built on the stack and
// gone on every way out.
#include "pathfind/plan_grid_path.h"

#include <cstdint>

#include "pathfind/astar_planner.h"
#include "runtime/numeric_convert.h"

namespace {

// The closed set of the command folds the grid into 16 x 16 tiles.
constexpr std::int32_t kCommandHashBits = 8;

}  // namespace

BasicNumber PlanGridPath(const NumArray& costs, NumArray& path, BasicNumber weight, BasicNumber startX,
                         BasicNumber startY, BasicNumber goalX, BasicNumber goalY) {
    AStarPlanner planner;
    PlannerRequest request;
    request.startX = conv::ToInt(startX);
    request.startY = conv::ToInt(startY);
    request.goalX = conv::ToInt(goalX);
    request.goalY = conv::ToInt(goalY);
    request.diagonalCost = 1;
    request.allowDiagonal = 0;
    request.nodePoolSize = 0;
    request.openListSize = 0;
    request.hashBits = kCommandHashBits;
    request.weight = conv::ToFloat(weight);
    request.width = costs.Size(0);
    request.height = costs.Size(1);
    request.costs = costs.Data();
    // The planner reads width x height numbers: never more than the array has.
    if (request.width > 0 && request.height > 0 &&
        static_cast<std::int64_t>(request.width) * request.height > costs.ElementCount())
        return 0;

    if (!planner.Setup(request)) return 0;
    planner.BeginSearch();
    planner.Search();
    if (!planner.pathEnd) {
        path.Dim(0, 0);
        return 0;
    }
    const std::int32_t m = planner.PathLength();
    path.Dim(static_cast<BasicNumber>(m), 2);
    std::int32_t row = m - 1;
    for (const Node* n = planner.pathEnd; n; n = n->parent, --row) {
        path.At2(row, 0) = static_cast<BasicNumber>(n->x);
        path.At2(row, 1) = static_cast<BasicNumber>(n->y);
    }
    planner.EndSearch();
    return static_cast<BasicNumber>(path.Size(0));
}
