#include "pathfind/node_hash_table.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

Node MakeNode(int x, int y) {
    Node n;
    n.x = x;
    n.y = y;
    return n;
}

std::vector<Node*> Visited(const NodeHashTable& t) {
    std::vector<Node*> out;
    for (Node* n : t) out.push_back(n);
    return out;
}

TEST(NodeHashTable, ResizeRoundsTheBits) {
    NodeHashTable t;
    EXPECT_EQ(t.bits, 0);
    EXPECT_EQ(t.BucketCount(), 1u);
    struct Case {
        int asked;
        int bits;
    };
    for (Case c : {Case{8, 8}, Case{9, 8}, Case{1, 0}, Case{0, 0}, Case{-3, 0},
                   Case{30, 24}, Case{2, 2}}) {
        ASSERT_TRUE(t.Resize(c.asked)) << c.asked;
        EXPECT_EQ(t.bits, c.bits) << c.asked;
        EXPECT_EQ(t.BucketCount(), std::size_t{1} << c.bits) << c.asked;
    }
}

TEST(NodeHashTable, HashPlacesLowBitsOfXAndYSideBySide) {
    NodeHashTable t;
    EXPECT_EQ(t.Hash(12345, 678), 0u);  // one bucket
    ASSERT_TRUE(t.Resize(8));
    struct Case {
        int x, y;
        std::uint32_t bucket;
    };
    for (Case c : {Case{0, 0, 0}, Case{15, 15, 255}, Case{17, 2, 33}, Case{16, 16, 0}, Case{3, 1, 19},
                   Case{255, 0, 15}}) {
        EXPECT_EQ(t.Hash(c.x, c.y), c.bucket) << c.x << "," << c.y;
    }
    ASSERT_TRUE(t.Resize(2));
    EXPECT_EQ(t.Hash(1, 1), 3u);
    EXPECT_EQ(t.Hash(2, 3), 2u);
}

TEST(NodeHashTable, InsertFindAndRemoveAlongOneChain) {
    NodeHashTable t;
    ASSERT_TRUE(t.Resize(8));
    // Three cells that fold onto one bucket, and one elsewhere.
    Node a = MakeNode(1, 1), b = MakeNode(17, 1), c = MakeNode(33, 17), other = MakeNode(2, 1);
    EXPECT_EQ(t.Insert(nullptr), 0);
    for (Node* n : {&a, &b, &c, &other}) EXPECT_EQ(t.Insert(n), 1);
    EXPECT_EQ(t.Insert(&b), 0);  // already there
    EXPECT_EQ(t.Count(), 4);
    EXPECT_EQ(t.buckets[t.Hash(1, 1)], &c);  // the newest heads the chain

    EXPECT_EQ(t.Find(17, 1), &b);
    EXPECT_EQ(t.Find(5, 5), nullptr);
    EXPECT_EQ(t.Remove(), 0);  // the last Find found nothing

    // Middle, then head, then the only one left.
    for (Node* n : {&b, &c, &a}) {
        ASSERT_EQ(t.Find(n->x, n->y), n);
        EXPECT_EQ(t.Remove(), 1);
        EXPECT_EQ(t.Remove(), 0);  // once per Find
        EXPECT_EQ(t.Find(n->x, n->y), nullptr);
    }
    EXPECT_EQ(t.buckets[t.Hash(1, 1)], nullptr);
    EXPECT_EQ(Visited(t), std::vector<Node*>{&other});
}

TEST(NodeHashTable, RemoveUnlinksTheFoundNodeAfterAnInsertAheadOfIt) {
    NodeHashTable t;
    ASSERT_TRUE(t.Resize(8));
    Node a = MakeNode(4, 4), b = MakeNode(20, 4);
    t.Insert(&a);
    ASSERT_EQ(t.Find(4, 4), &a);
    t.Insert(&b);  // b now heads the chain where a hung
    EXPECT_EQ(t.Remove(), 1);
    EXPECT_EQ(t.Find(20, 4), &b);
    EXPECT_EQ(t.Find(4, 4), nullptr);
    EXPECT_EQ(t.Count(), 1);
}

TEST(NodeHashTable, IteratesBucketByBucketAndAlongEachChain) {
    NodeHashTable t;
    ASSERT_TRUE(t.Resize(2));  // four buckets
    Node p = MakeNode(1, 0), q = MakeNode(0, 0), r = MakeNode(2, 0), s = MakeNode(1, 1);
    for (Node* n : {&p, &q, &r, &s}) t.Insert(n);
    // Bucket 0 holds r then q (newest first), bucket 1 holds p, bucket 3 s.
    EXPECT_EQ(Visited(t), (std::vector<Node*>{&r, &q, &p, &s}));
}

TEST(NodeHashTable, ClearAndReleaseLeaveTheNodes) {
    NodeFactory pool;
    ASSERT_EQ(pool.Reserve(5), 1);
    NodeHashTable t;
    ASSERT_TRUE(t.Resize(4));
    for (int i = 0; i < 5; ++i) {
        Node* n = pool.Take();
        n->x = i;
        n->y = 0;
        t.Insert(n);
    }
    NodeHashTable copy(t);
    EXPECT_EQ(copy.bits, 4);
    EXPECT_EQ(copy.Find(3, 0), t.Find(3, 0));  // the nodes are shared

    t.Release(pool);  // one step per node
    EXPECT_EQ(pool.nextFree, 0);
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(copy.Count(), 5);  // the copy keeps its own buckets

    NodeHashTable assigned;
    assigned = copy;
    EXPECT_EQ(assigned.BucketCount(), 16u);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(assigned.Count(), 5);
    EXPECT_EQ(pool.nodes[4]->x, 4);
}

}  // namespace
