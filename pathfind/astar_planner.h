// The grid path planner: Planner holds what every search needs (the request,
// the normalised cost map, the node pool, the open list and the closed set);
// AStarPlanner places the start node and runs a best-first search over it.
//
// The open list is kept sorted by f, highest at the front, and nodes leave
// from the back, so the cheapest node leaves first and nodes of equal f leave
// in the order they came in.  f blends the cost so far and the Manhattan
// distance to the goal by the request's weight: 0 orders by cost only, 1 by
// distance only, 0.5 like plain A*.  Every step of the arithmetic is a float
// operation of its own; the order of the open list, and so the path, depends
// on every bit of it.
//
// Use: Setup, BeginSearch, Search, read pathEnd and follow parent back to the
// start, EndSearch.  Setup may be called again on the same planner.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "pathfind/fixed_deque.h"
#include "pathfind/node_factory.h"
#include "pathfind/node_hash_table.h"
#include "pathfind/path_node.h"

// A diagonal step costs its cell's cost times this (the float with bits
// 0x3FB504F4, one unit in the last place above the float nearest sqrt(2)).
inline constexpr float kDiagonalFactor = 1.4142137f;

struct PlannerRequest {
    std::int32_t startX = 0;
    std::int32_t startY = 0;
    std::int32_t goalX = 0;
    std::int32_t goalY = 0;
    std::uint8_t diagonalCost = 0;   // 1: a diagonal step costs kDiagonalFactor times its cell
    std::uint8_t allowDiagonal = 0;  // 1: eight neighbours; 0: four
    std::int32_t nodePoolSize = 0;   // 0: width x height
    std::int32_t openListSize = 0;   // 0: width x height
    std::int32_t hashBits = 0;       // bucket bits of the closed set
    float weight = 0.0f;             // 0 cost so far .. 1 estimate
    std::int32_t width = 0;
    std::int32_t height = 0;
    const BasicNumber* costs = nullptr;  // cell (x, y) at x + y * width; 0 or less blocks
};

class Planner {
public:
    static constexpr float kBlocked = -1.0f;

    Planner() = default;
    virtual ~Planner();
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;

    // Checks the request, builds the normalised cost map, the pool, the open
    // list and the closed set, and keeps a copy of the request with its weight
    // clamped to [0, 1].  1 on success; 0 for a start or goal outside the grid,
    // start equal to goal, no passable cell, a grid of more cells than an int32
    // counts, or memory that cannot be had.  A failure after the checks leaves
    // no cost map, so a search finds nothing.
    int Setup(const PlannerRequest& req);

    virtual void BeginSearch();
    // Runs the whole search: 1.  pathEnd tells whether a path was found.
    virtual int Search() = 0;
    // Gives every node of the open list and the closed set back to the pool
    // and empties both; the path is gone afterwards.
    virtual void EndSearch();

    // g of the path's end, or -1 without a path.
    float PathCost() const noexcept;
    // Cells of the path, start and goal included; 0 without a path.
    std::int32_t PathLength() const noexcept;
    std::int32_t OpenListSize() const noexcept { return openList.Size(); }
    std::int32_t ClosedSetSize() const noexcept { return closedSet.Count(); }
    // Frees the cost map and zeroes the request copy, searchCount and pathEnd.
    void Reset() noexcept;

    std::uint8_t done = 1;
    NodeFactory pool;
    PlannerRequest request;
    float* costMap = nullptr;      // width x height; kBlocked or a cost in (1, 2]
    std::int32_t searchCount = 0;
    FixedDeque<Node*> openList;
    NodeHashTable closedSet;
    Node* pathEnd = nullptr;

protected:
    // f of a node with cost so far g at cell (x, y).
    float OrderValue(float g, std::int32_t x, std::int32_t y) const noexcept;
    // Inserts the node in front of the first node whose f is not above its
    // own; a full open list drops it.
    void InsertOpen(Node* node);
    // Logical position of the cell's node in the open list, searched from the
    // back; -1 when it is not there.
    std::int32_t FindOpen(std::int32_t x, std::int32_t y) const noexcept;

private:
    void FreeCostMap() noexcept;
};

class AStarPlanner : public Planner {
public:
    AStarPlanner() = default;
    ~AStarPlanner() override;

    // Planner's part, then the start node at the back of the open list.
    void BeginSearch() override;
    int Search() override;

private:
    // Relaxes the neighbour (x, y) of current through a step of cost stepCost.
    void Visit(Node* current, std::int32_t x, std::int32_t y, float stepCost);
};
