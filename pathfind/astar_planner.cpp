// Set-up, the search and the queries of the grid planner.
//
// Set-up turns the caller's numbers into floats once: a cell that is not a
// positive finite float (0 or less, NaN, infinite, or a number that narrows to
// 0 or to infinity) is blocked; every other cell costs value / largest + 1, so
// a step costs more than 1 and at most 2 and the Manhattan distance never
// overestimates what is left.  Set-up also allocates every node the search can
// use; the search allocates nothing.
#include "pathfind/astar_planner.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "runtime/numeric_convert.h"

namespace {

// The neighbours in the order they are visited; the diagonal ones only on a
// request for eight neighbours.
struct Step {
    std::int8_t dx;
    std::int8_t dy;
    bool diagonal;
};
constexpr Step kSteps[8] = {{-1, -1, true}, {0, -1, false}, {1, -1, true}, {1, 0, false},
                            {-1, 0, false}, {-1, 1, true},  {0, 1, false}, {1, 1, true}};

float ClampWeight(float w) noexcept {
    if (!(w >= 0.0f)) return 0.0f;  // also NaN
    return w > 1.0f ? 1.0f : w;
}

}  // namespace

// ---- Planner ---------------------------------------------------------------

Planner::~Planner() {
    Planner::EndSearch();
    FreeCostMap();
}

void Planner::FreeCostMap() noexcept {
    delete[] costMap;
    costMap = nullptr;
}

int Planner::Setup(const PlannerRequest& req) {
    if (req.startX < 0 || req.startX >= req.width || req.startY < 0 || req.startY >= req.height ||
        req.goalX < 0 || req.goalX >= req.width || req.goalY < 0 || req.goalY >= req.height)
        return 0;
    if (req.startX == req.goalX && req.startY == req.goalY) return 0;
    // Pool and open-list sizes are int32 and default to the cell count.
    const std::int64_t cells = static_cast<std::int64_t>(req.width) * req.height;
    if (cells > std::numeric_limits<std::int32_t>::max()) return 0;
    if (req.nodePoolSize < 0 || req.openListSize < 0 || !req.costs) return 0;

    // The nodes of an earlier search are about to be deleted: nothing may
    // still point at them.
    openList.Clear();
    closedSet.Clear();
    FreeCostMap();
    request = PlannerRequest{};
    searchCount = 0;
    pathEnd = nullptr;

    const std::size_t n = static_cast<std::size_t>(cells);
    costMap = new (std::nothrow) float[n];
    if (!costMap) return 0;
    float largest = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float v = conv::ToFloat(req.costs[i]);
        if (v > 0.0f && !std::isinf(v)) {
            costMap[i] = v;
            if (v > largest) largest = v;
        } else {
            costMap[i] = kBlocked;
        }
    }
    bool ok = largest > 0.0f;
    if (ok) {
        for (std::size_t i = 0; i < n; ++i)
            if (costMap[i] > 0.0f) costMap[i] = costMap[i] / largest + 1.0f;
        const std::int32_t everyCell = static_cast<std::int32_t>(cells);
        ok = pool.Reserve(req.nodePoolSize != 0 ? req.nodePoolSize : everyCell) != 0 &&
             openList.Allocate(req.openListSize != 0 ? req.openListSize : everyCell) &&
             closedSet.Resize(req.hashBits);
    }
    if (!ok) {
        FreeCostMap();
        return 0;
    }
    request = req;
    request.weight = ClampWeight(req.weight);
    done = 1;
    searchCount = 0;
    return 1;
}

void Planner::BeginSearch() {
    pathEnd = nullptr;
    done = 0;
    searchCount = 0;
}

void Planner::EndSearch() {
    for (std::int32_t i = openList.Size(); i > 0; --i) pool.GiveBack();
    openList.Clear();
    closedSet.Release(pool);
    done = 1;
    pathEnd = nullptr;
}

float Planner::PathCost() const noexcept { return pathEnd ? pathEnd->g : -1.0f; }

std::int32_t Planner::PathLength() const noexcept {
    std::int32_t n = 0;
    for (const Node* p = pathEnd; p; p = p->parent) ++n;
    return n;
}

void Planner::Reset() noexcept {
    FreeCostMap();
    request = PlannerRequest{};
    searchCount = 0;
    pathEnd = nullptr;
}

float Planner::OrderValue(float g, std::int32_t x, std::int32_t y) const noexcept {
    const float h = static_cast<float>(std::abs(request.goalX - x) + std::abs(request.goalY - y));
    const float toGo = h - g;
    const float blend = request.weight * toGo;
    return g + blend;
}

void Planner::InsertOpen(Node* node) {
    std::int32_t low = 0;
    std::int32_t high = openList.Size();
    while (low < high) {
        const std::int32_t mid = low + (high - low) / 2;
        if (node->f < openList.At(mid)->f) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    openList.Insert(node, low);
}

std::int32_t Planner::FindOpen(std::int32_t x, std::int32_t y) const noexcept {
    for (std::int32_t i = openList.Size() - 1; i >= 0; --i) {
        const Node* n = openList.At(i);
        if (n->x == x && n->y == y) return i;
    }
    return -1;
}

// ---- AStarPlanner ----------------------------------------------------------

AStarPlanner::~AStarPlanner() = default;

void AStarPlanner::BeginSearch() {
    Planner::BeginSearch();
    if (!costMap) return;
    Node* start = pool.Take();
    if (!start) return;
    start->parent = nullptr;
    start->x = request.startX;
    start->y = request.startY;
    start->g = 0.0f;
    start->f = OrderValue(0.0f, start->x, start->y);
    start->bucketNext = nullptr;
    openList.Insert(start, openList.Size());
}

int AStarPlanner::Search() {
    ++searchCount;
    const bool eight = request.allowDiagonal == 1;
    const bool dearDiagonal = request.diagonalCost == 1;
    while (costMap && !openList.empty) {
        Node* current = openList.TakeBack();
        if (current->x == request.goalX && current->y == request.goalY) {
            closedSet.Insert(current);
            pathEnd = current;
            break;
        }
        for (const Step& s : kSteps) {
            if (s.diagonal && !eight) continue;
            const std::int32_t x = current->x + s.dx;
            const std::int32_t y = current->y + s.dy;
            if (x < 0 || x >= request.width || y < 0 || y >= request.height) continue;
            float cost = costMap[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * request.width];
            if (cost == kBlocked) continue;
            if (s.diagonal && dearDiagonal) cost = cost * kDiagonalFactor;
            Visit(current, x, y, cost);
        }
        closedSet.Insert(current);
    }
    done = 1;
    return 1;
}

void AStarPlanner::Visit(Node* current, std::int32_t x, std::int32_t y, float stepCost) {
    const float g = current->g + stepCost;
    if (Node* closed = closedSet.Find(x, y)) {
        // Reached again more cheaply after it was expanded: open it again.
        if (g < closed->g) {
            closedSet.Remove();
            closed->parent = current;
            closed->g = g;
            closed->f = OrderValue(g, x, y);
            InsertOpen(closed);
        }
        return;
    }
    const std::int32_t at = FindOpen(x, y);
    if (at >= 0) {
        Node* open = openList.At(at);
        if (g < open->g) {
            openList.Erase(at);
            open->parent = current;
            open->g = g;
            open->f = OrderValue(g, x, y);
            InsertOpen(open);
        }
        return;
    }
    // A pool smaller than the cells the search reaches runs dry: the cell is
    // left out, as a full open list leaves out what it cannot take.
    Node* fresh = pool.Take();
    if (!fresh) return;
    fresh->parent = current;
    fresh->x = x;
    fresh->y = y;
    fresh->g = g;
    fresh->f = OrderValue(g, x, y);
    fresh->bucketNext = nullptr;
    InsertOpen(fresh);
}
