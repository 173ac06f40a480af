/*
 * Drives AStarPlanner through its calls on small cost grids and checks both the results and the
 * planner's own fields. Request fills a PlannerRequest from a cost vector, the grid size and a
 * start-goal pair. Search makes the calls in the order the planner needs (Setup, then BeginSearch,
 * then Search), and PathOf reads the path back through parent links. The tests look at costMap,
 * pool, openList, closedSet, done and searchCount to check what Setup stores, how nodes move
 * between the pool and the two lists, how ties are broken, and how undersized pools and open lists
 * end a search.
 */
#include "pathfind/astar_planner.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;
constexpr BasicNumber kNaNCost = std::numeric_limits<BasicNumber>::quiet_NaN();
constexpr BasicNumber kInfCost = std::numeric_limits<BasicNumber>::infinity();

// Diagonal cost 1 and 8 hash bits unless a test changes them. Pool and open-list sizes keep their
// defaults, which give one slot per cell. Only the pointer to costs is stored, so the vector must
// outlive every use of the request.
PlannerRequest Request(const std::vector<BasicNumber>& costs, int width, int height, Cells ends,
                       float weight = 0.5f) {
    PlannerRequest r;
    r.startX = ends[0].first;
    r.startY = ends[0].second;
    r.goalX = ends[1].first;
    r.goalY = ends[1].second;
    r.diagonalCost = 1;
    r.hashBits = 8;
    r.weight = weight;
    r.width = width;
    r.height = height;
    r.costs = costs.data();
    return r;
}

Cells PathOf(const Planner& p) {
    Cells cells;
    // Walks from pathEnd back through the parent links and inserts each cell at the front, so the
    // cells run from start to goal; with no path the list is empty.
    for (const Node* n = p.pathEnd; n; n = n->parent) cells.insert(cells.begin(), {n->x, n->y});
    return cells;
}

// EXPECT rather than ASSERT, so after a failed Setup the search still runs, and it finds no path,
// as the rejection test shows.
Cells Search(AStarPlanner& p, const PlannerRequest& r) {
    EXPECT_EQ(p.Setup(r), 1);
    p.BeginSearch();
    EXPECT_EQ(p.Search(), 1);
    return PathOf(p);
}

TEST(AStarPlanner, SetupRejectsBadRequests) {
    const std::vector<BasicNumber> ones(9, 1);
    // Every cell is 0, negative, NaN or minus infinity, so none is passable and the request fails
    // even though start and goal are in range.
    const std::vector<BasicNumber> blocked = {0, -1, -5, 0, kNaNCost, -kInfCost, 0, 0, 0};
    struct Case {
        const char* what;
        PlannerRequest r;
    };
    auto with = [&](auto change) {
        PlannerRequest r = Request(ones, 3, 3, {{0, 0}, {2, 2}});
        change(r);
        return r;
    };
    const Case cases[] = {
        {"start is goal", with([](PlannerRequest& r) { r.goalX = r.goalY = 0; })},
        {"start left of the grid", with([](PlannerRequest& r) { r.startX = -1; })},
        {"start right of the grid", with([](PlannerRequest& r) { r.startX = 3; })},
        {"start below the grid", with([](PlannerRequest& r) { r.startY = 3; })},
        {"goal above the grid", with([](PlannerRequest& r) { r.goalY = -1; })},
        {"goal right of the grid", with([](PlannerRequest& r) { r.goalX = 3; })},
        {"no height", with([](PlannerRequest& r) { r.height = 0; })},
        {"no passable cell", Request(blocked, 3, 3, {{0, 0}, {2, 2}})},
        {"negative pool", with([](PlannerRequest& r) { r.nodePoolSize = -1; })},
        {"negative open list", with([](PlannerRequest& r) { r.openListSize = -2; })},
        {"no costs", with([](PlannerRequest& r) { r.costs = nullptr; })},
        // More cells than an int32 counts: refused before anything is read
        // or allocated (65536 x 65536 is 0 in 32 bits, 46341^2 negative).
        {"2^32 cells", with([](PlannerRequest& r) { r.width = r.height = 65536; })},
        {"46341 squared cells", with([](PlannerRequest& r) { r.width = r.height = 46341; })},
    };
    // A refused request must leave no cost map, and the search that follows must end at once with
    // done 1 and no path.
    for (const Case& c : cases) {
        AStarPlanner p;
        EXPECT_EQ(p.Setup(c.r), 0) << c.what;
        EXPECT_EQ(p.costMap, nullptr) << c.what;
        p.BeginSearch();
        EXPECT_EQ(p.Search(), 1) << c.what;
        EXPECT_EQ(p.pathEnd, nullptr) << c.what;
        EXPECT_EQ(p.done, 1) << c.what;
    }
}

TEST(AStarPlanner, SetupNormalisesTheCostsIntoOneToTwo) {
    std::vector<BasicNumber> costs = {2, 4, 0, -1, kNaNCost, kInfCost, 1, -kInfCost};
    // The passable values fit 1 + c / 4, 4 being the largest passable cost: 2 gives 1.5, 4 gives 2
    // and 1 gives 1.25. Zero, negatives, NaN and either infinity all give -1.
    std::vector<float> expected = {1.5f, 2.0f, -1, -1, -1, -1, 1.25f, -1};
    if constexpr (sizeof(BasicNumber) == sizeof(double)) {
        // Numbers that narrow to float 0 or to infinity block as well.
        for (double v : {1e-300, 1e300, 2e-45}) costs.push_back(static_cast<BasicNumber>(v));
        // 2e-45 narrows to a tiny non-zero float, so it stays passable, and 1 + tiny / 4 rounds to
        // 1.
        expected.insert(expected.end(), {-1, -1, 1.0f});
    }
    const int width = static_cast<int>(costs.size());
    AStarPlanner p;
    ASSERT_EQ(p.Setup(Request(costs, width, 1, {{0, 0}, {1, 0}})), 1);
    for (int i = 0; i < width; ++i) EXPECT_EQ(p.costMap[i], expected[i]) << i;
    // With no sizes in the request, the pool and open list get one slot per cell, here width
    // cells.
    EXPECT_EQ(p.pool.capacity, width);
    EXPECT_EQ(p.openList.capacity, width);
    EXPECT_EQ(p.closedSet.bits, 8);
    // Setup leaves done at 1; BeginSearch is what clears it, as the lifecycle test shows.
    EXPECT_EQ(p.done, 1);
    EXPECT_EQ(p.searchCount, 0);
}

TEST(AStarPlanner, SetupTakesTheSizesAndClampsTheWeight) {
    const std::vector<BasicNumber> ones(12, 1);
    struct Case {
        float weight, kept;
    };
    // The weight is clamped into 0 to 1: NaN and negatives are kept as 0, infinity as 1.
    for (Case c : {Case{-1, 0}, Case{std::nanf(""), 0}, Case{0.25f, 0.25f}, Case{2, 1},
                   Case{std::numeric_limits<float>::infinity(), 1}, Case{1, 1}}) {
        PlannerRequest r = Request(ones, 4, 3, {{0, 0}, {3, 2}}, c.weight);
        r.nodePoolSize = 5;
        r.openListSize = 7;
        r.hashBits = 9;
        AStarPlanner p;
        ASSERT_EQ(p.Setup(r), 1);
        EXPECT_EQ(p.request.weight, c.kept) << c.weight;
        EXPECT_EQ(p.pool.capacity, 5);
        EXPECT_EQ(p.openList.capacity, 7);
        // Asking for 9 hash bits gives 256 buckets, because NodeHashTable::Resize turns 9 into 8.
        EXPECT_EQ(p.closedSet.BucketCount(), 256u);
        EXPECT_EQ(p.request.width, 4);
        EXPECT_EQ(p.request.costs, ones.data());
    }
}

TEST(AStarPlanner, SearchLifecycleAndEndSearchReturnsThePool) {
    const std::vector<BasicNumber> ones(16, 1);
    AStarPlanner p;
    ASSERT_EQ(p.Setup(Request(ones, 4, 4, {{0, 0}, {3, 3}})), 1);
    p.BeginSearch();
    EXPECT_EQ(p.done, 0);
    // BeginSearch puts only the start into the open list, with no parent and g 0, and takes one
    // node from the pool for it.
    ASSERT_EQ(p.OpenListSize(), 1);
    const Node* start = p.openList.At(0);
    EXPECT_EQ(start->parent, nullptr);
    EXPECT_EQ(std::make_pair(start->x, start->y), std::make_pair(0, 0));
    EXPECT_EQ(start->g, 0.0f);
    EXPECT_EQ(p.pool.nextFree, 1);

    EXPECT_EQ(p.Search(), 1);
    EXPECT_EQ(p.done, 1);
    EXPECT_EQ(p.searchCount, 1);
    ASSERT_NE(p.pathEnd, nullptr);
    // Seven cells for the six four-way steps from (0, 0) to (3, 3). A cost of 1 normalises to 2,
    // so each step costs 2.
    EXPECT_EQ(p.PathLength(), 7);
    EXPECT_EQ(p.PathCost(), 12.0f);  // six steps of 2
    // Every node taken from the pool sits in either the open list or the closed set.
    EXPECT_EQ(p.pool.nextFree, p.OpenListSize() + p.ClosedSetSize());

    // EndSearch gives every node back and empties both lists and the path, while done stays 1.
    p.EndSearch();
    EXPECT_EQ(p.pool.nextFree, 0);
    EXPECT_EQ(p.OpenListSize(), 0);
    EXPECT_EQ(p.ClosedSetSize(), 0);
    EXPECT_EQ(p.done, 1);
    EXPECT_EQ(p.pathEnd, nullptr);
    EXPECT_EQ(p.PathCost(), -1.0f);
    EXPECT_EQ(p.PathLength(), 0);

    // The same planner searches again from a full pool.
    p.BeginSearch();
    p.Search();
    EXPECT_EQ(p.PathLength(), 7);
    EXPECT_EQ(p.searchCount, 1);
}

TEST(AStarPlanner, BlockedStartIsLeftBlockedGoalIsNotReached) {
    AStarPlanner p;
    const std::vector<BasicNumber> startBlocked = {0, 1, 1};
    // A blocked start cell is still stepped away from, and the path begins on it.
    EXPECT_EQ(Search(p, Request(startBlocked, 3, 1, {{0, 0}, {2, 0}})), (Cells{{0, 0}, {1, 0}, {2, 0}}));

    const std::vector<BasicNumber> goalBlocked = {1, 1, 0};
    EXPECT_EQ(Search(p, Request(goalBlocked, 3, 1, {{0, 0}, {2, 0}})), Cells{});
    EXPECT_EQ(p.OpenListSize(), 0);
    // Only the two passable cells were closed and the open list ran dry, so the search ended with
    // no path.
    EXPECT_EQ(p.ClosedSetSize(), 2);
    EXPECT_EQ(p.PathCost(), -1.0f);
}

TEST(AStarPlanner, DiagonalStepsOnlyWhenAllowed) {
    const std::vector<BasicNumber> ones(4, 1);  // every step costs 2
    // The factor is pinned to an exact float bit pattern, so that 2 * diagonal can be compared
    // exactly.
    const float diagonal = std::bit_cast<float>(std::uint32_t{0x3FB504F4});
    EXPECT_EQ(kDiagonalFactor, diagonal);
    struct Case {
        std::uint8_t allow, dear;
        int length;
        float cost;
    };
    // Without diagonals the path takes two straight steps of 2, whatever diagonalCost says. With
    // diagonals it takes one diagonal step, which costs 2 times the factor when diagonalCost is 1
    // and a plain 2 when it is 0.
    for (Case c : {Case{0, 1, 3, 4.0f}, Case{0, 0, 3, 4.0f}, Case{1, 1, 2, 2.0f * diagonal},
                   Case{1, 0, 2, 2.0f}}) {
        PlannerRequest r = Request(ones, 2, 2, {{0, 0}, {1, 1}}, 0);
        r.allowDiagonal = c.allow;
        r.diagonalCost = c.dear;
        AStarPlanner p;
        Search(p, r);
        EXPECT_EQ(p.PathLength(), c.length) << int(c.allow) << int(c.dear);
        EXPECT_EQ(p.PathCost(), c.cost) << int(c.allow) << int(c.dear);
    }
}

// Equal f leaves the open list in the order it came in; the neighbours come
// in the order up, right, left, down.  On an even 3 x 3 grid that takes the
// path along the top row first, whatever the weight.
TEST(AStarPlanner, TiesLeaveInInsertionOrder) {
    const std::vector<BasicNumber> ones(9, 1);
    for (float weight : {0.0f, 0.5f, 1.0f}) {
        AStarPlanner p;
        EXPECT_EQ(Search(p, Request(ones, 3, 3, {{0, 0}, {2, 2}}, weight)),
                  (Cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}))
            << weight;
    }
    // From the other corner the first neighbour is the one above.
    AStarPlanner p;
    // Up comes first, so from (2, 2) the path climbs the right column before it crosses the top
    // row.
    EXPECT_EQ(Search(p, Request(ones, 3, 3, {{2, 2}, {0, 0}}, 0.0f)),
              (Cells{{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}));
    // Round a blocked middle, the right-hand way is seen first.
    std::vector<BasicNumber> ring = ones;
    // Blocking the centre makes the up neighbour of (1, 2) impassable, so right, (2, 2), is queued
    // before left and wins the tie.
    ring[4] = 0;
    for (float weight : {0.0f, 1.0f}) {
        AStarPlanner q;
        EXPECT_EQ(Search(q, Request(ring, 3, 3, {{1, 2}, {1, 0}}, weight)),
                  (Cells{{1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}}))
            << weight;
    }
}

TEST(AStarPlanner, ACheaperWayReopensAClosedCell) {
    // A corridor whose middle cell was closed with a high cost: the search
    // must open it again to get through.
    const std::vector<BasicNumber> ones(5, 1);
    AStarPlanner p;
    ASSERT_EQ(p.Setup(Request(ones, 5, 1, {{0, 0}, {4, 0}}, 0)), 1);
    p.BeginSearch();
    // A node taken straight from the pool and closed at (2, 0) with g 100 stands for a cell that
    // was closed at too high a cost.
    Node* stale = p.pool.Take();
    *stale = Node{};
    stale->x = 2;
    stale->g = 100.0f;
    ASSERT_EQ(p.closedSet.Insert(stale), 1);
    p.Search();
    EXPECT_EQ(PathOf(p), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    // The search reuses that node for (2, 0) and lowers its g to two steps of 2; the whole path is
    // four steps of 2.
    EXPECT_EQ(stale->g, 4.0f);
    EXPECT_EQ(p.PathCost(), 8.0f);
}

TEST(AStarPlanner, SetupAgainReplacesTheGrid) {
    const std::vector<BasicNumber> first = {1, 1, 1, 1};
    const std::vector<BasicNumber> second = {1, 0, 1, 1, 1, 1};
    AStarPlanner p;
    EXPECT_EQ(Search(p, Request(first, 4, 1, {{0, 0}, {3, 0}})).size(), 4u);
    // Set up again in the middle of a search: the old nodes are not touched.
    EXPECT_EQ(Search(p, Request(second, 3, 2, {{0, 0}, {2, 0}})),
              (Cells{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}));
    EXPECT_EQ(p.pool.capacity, 6);
    // A failed second set-up leaves nothing to search.
    const std::vector<BasicNumber> none(6, 0);
    EXPECT_EQ(p.Setup(Request(none, 3, 2, {{0, 0}, {2, 0}})), 0);
    p.BeginSearch();
    p.Search();
    EXPECT_EQ(p.pathEnd, nullptr);
}

TEST(AStarPlanner, SmallPoolsAndOpenListsEndTheSearchSafely) {
    const std::vector<BasicNumber> ones(100, 1);
    struct Case {
        int pool, open;
        int found;  // 1 or 0, or -1 when any outcome will do
    };
    // A pool of 1 holds only the start; one of 3 runs dry after the start's
    // two neighbours.  An open list that drops inserts may lose the way.
    for (Case c : {Case{1, 0, 0}, Case{3, 0, 0}, Case{0, 0, 1}, Case{0, 1, -1}, Case{40, 2, -1},
                   Case{12, 3, -1}}) {
        // A size of 0 takes the per-cell default, which is why pool 0 with open 0 must find the
        // way.
        PlannerRequest r = Request(ones, 10, 10, {{0, 0}, {9, 9}}, 1.0f);
        r.nodePoolSize = c.pool;
        r.openListSize = c.open;
        AStarPlanner p;
        Cells path = Search(p, r);
        if (c.found >= 0) {
            EXPECT_EQ(!path.empty(), c.found == 1) << c.pool << " " << c.open;
        }
        if (!path.empty()) {
            EXPECT_EQ(path.front(), std::make_pair(0, 0));
            EXPECT_EQ(path.back(), std::make_pair(9, 9));
            // Diagonals are left off here, so each step changes one coordinate by exactly 1.
            for (std::size_t i = 1; i < path.size(); ++i)
                EXPECT_EQ(std::abs(path[i].first - path[i - 1].first) + std::abs(path[i].second - path[i - 1].second),
                          1);
        }
        // Whatever the outcome, neither the pool nor the open list may go past its capacity, and
        // EndSearch must not drive nextFree below 0.
        EXPECT_LE(p.pool.nextFree, p.pool.capacity);
        EXPECT_LE(p.OpenListSize(), p.openList.capacity);
        p.EndSearch();
        EXPECT_GE(p.pool.nextFree, 0);
    }
}

}  // namespace
