/*
 * Checks NodeFactory as a fixed pool. Reserve makes the nodes, and Take hands them out in index
 * order by raising nextFree. Take returns null before any Reserve and once the pool is used up.
 * GiveBack only lowers the counter, so the same nodes come out again.
 */
#include "pathfind/node_factory.h"

#include <gtest/gtest.h>

namespace {

TEST(NodeFactory, HandsOutNodesInIndexOrderUntilUsedUp) {
    NodeFactory pool;
    EXPECT_EQ(pool.Take(), nullptr);  // no pool yet
    ASSERT_EQ(pool.Reserve(3), 1);
    EXPECT_EQ(pool.capacity, 3);
    EXPECT_EQ(pool.nextFree, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.Take(), pool.nodes[i]);
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.nextFree, 3);

    // Giving back only lowers the counter, never below 0.
    pool.GiveBack();
    EXPECT_EQ(pool.Take(), pool.nodes[2]);
    for (int i = 0; i < 5; ++i) pool.GiveBack();
    EXPECT_EQ(pool.nextFree, 0);
    EXPECT_EQ(pool.Take(), pool.nodes[0]);
}

TEST(NodeFactory, ReserveOfNothingKeepsThePool) {
    NodeFactory pool;
    ASSERT_EQ(pool.Reserve(2), 1);
    Node* first = pool.Take();
    // A Reserve of 0 or less returns 0 and leaves the capacity, the counter and the nodes as they
    // were.
    for (int n : {0, -1}) {
        EXPECT_EQ(pool.Reserve(n), 0) << n;
        EXPECT_EQ(pool.capacity, 2);
        EXPECT_EQ(pool.nextFree, 1);
        EXPECT_EQ(pool.nodes[0], first);
    }
    // A real reserve starts over with fresh nodes.
    ASSERT_EQ(pool.Reserve(4), 1);
    EXPECT_EQ(pool.capacity, 4);
    EXPECT_EQ(pool.nextFree, 0);
    for (int i = 0; i < 4; ++i) ASSERT_NE(pool.nodes[i], nullptr);
}

}  // namespace
