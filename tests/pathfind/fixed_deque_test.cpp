#include "pathfind/fixed_deque.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace {

std::vector<int> Contents(const FixedDeque<int>& d) {
    std::vector<int> out;
    for (std::int32_t i = 0; i < d.Size(); ++i) out.push_back(d.At(i));
    return out;
}

TEST(FixedDeque, WithoutArraysEveryInsertFails) {
    FixedDeque<int> d;
    EXPECT_EQ(d.capacity, 0);
    EXPECT_EQ(d.empty, 1);
    EXPECT_TRUE(d.Full());
    EXPECT_EQ(d.Insert(1, 0), 0);
    EXPECT_EQ(d.Erase(0), 0);
    EXPECT_EQ(d.TakeBack(), 0);
    EXPECT_FALSE(d.Allocate(0));
    EXPECT_FALSE(d.Allocate(-4));
    EXPECT_EQ(d.Insert(1, 0), 0);
}

TEST(FixedDeque, EndsWrapAroundTheRing) {
    FixedDeque<int> d;
    ASSERT_TRUE(d.Allocate(4));
    EXPECT_EQ(d.Insert(10, 0), 1);  // empty: goes in at the tail
    EXPECT_EQ(d.head, 0);
    EXPECT_EQ(d.tail, 1);
    EXPECT_EQ(d.Insert(5, 0), 1);  // before head: head wraps to the end
    EXPECT_EQ(d.head, 3);
    EXPECT_EQ(d.Insert(20, 2), 1);  // at the size: tail steps on
    EXPECT_EQ(d.tail, 2);
    EXPECT_EQ(Contents(d), (std::vector<int>{5, 10, 20}));
    EXPECT_EQ(d.Size(), 3);

    EXPECT_EQ(d.Insert(30, 3), 1);  // fills it: head == tail
    EXPECT_EQ(d.head, d.tail);
    EXPECT_TRUE(d.Full());
    EXPECT_EQ(d.Size(), 4);
    EXPECT_EQ(d.Insert(1, 0), 0);
    EXPECT_EQ(d.Insert(1, 2), 0);
    EXPECT_EQ(d.Insert(1, 4), 0);
    EXPECT_EQ(Contents(d), (std::vector<int>{5, 10, 20, 30}));

    // The back leaves first; the last one out takes tail below 0, onto head.
    EXPECT_EQ(d.TakeBack(), 30);
    EXPECT_EQ(d.TakeBack(), 20);
    EXPECT_EQ(d.TakeBack(), 10);
    EXPECT_EQ(d.tail, 0);
    EXPECT_EQ(d.empty, 0);
    EXPECT_EQ(d.TakeBack(), 5);
    EXPECT_EQ(d.tail, 3);
    EXPECT_EQ(d.empty, 1);
    EXPECT_EQ(d.Size(), 0);
}

TEST(FixedDeque, MiddleInsertAndEraseCompactToIndexZero) {
    FixedDeque<int> d;
    ASSERT_TRUE(d.Allocate(4));
    d.Insert(2, 0);
    d.Insert(1, 0);  // head wraps to 3
    ASSERT_EQ(d.head, 3);
    EXPECT_EQ(d.Insert(9, 1), 1);
    EXPECT_EQ(d.head, 0);
    EXPECT_EQ(d.tail, 3);
    EXPECT_EQ(Contents(d), (std::vector<int>{1, 9, 2}));

    // A middle insert that fills the deque wraps the tail, so it reads full.
    EXPECT_EQ(d.Insert(7, 2), 1);
    EXPECT_EQ(d.tail, 0);
    EXPECT_TRUE(d.Full());
    EXPECT_EQ(d.Size(), 4);
    EXPECT_EQ(Contents(d), (std::vector<int>{1, 9, 7, 2}));

    EXPECT_EQ(d.Erase(2), 1);  // from a full deque, in the middle
    EXPECT_EQ(Contents(d), (std::vector<int>{1, 9, 2}));
    EXPECT_EQ(d.head, 0);
    EXPECT_EQ(d.tail, 3);
    EXPECT_EQ(d.Erase(0), 1);  // the first: head steps on
    EXPECT_EQ(d.head, 1);
    EXPECT_EQ(d.Erase(1), 1);  // the last: tail steps back
    EXPECT_EQ(d.tail, 2);
    EXPECT_EQ(Contents(d), (std::vector<int>{9}));
    EXPECT_EQ(d.Erase(1), 0);
    EXPECT_EQ(d.Erase(-1), 0);
    EXPECT_EQ(d.Erase(0), 1);
    EXPECT_EQ(d.empty, 1);
    EXPECT_EQ(d.Erase(0), 0);

    EXPECT_EQ(d.Insert(3, 1), 0);  // beyond the size
    EXPECT_EQ(d.Insert(3, -1), 0);
}

// Random inserts, erases and removals from the back against std::deque, on a
// small ring so that every wrap and every full state comes up.
TEST(FixedDeque, BehavesLikeABoundedDeque) {
    for (int capacity : {1, 2, 3, 7}) {
        FixedDeque<int> d;
        ASSERT_TRUE(d.Allocate(capacity));
        std::deque<int> model;
        std::mt19937 rng(static_cast<unsigned>(capacity));
        for (int step = 0; step < 4000; ++step) {
            const int size = static_cast<int>(model.size());
            const int op = static_cast<int>(rng() % 3);
            const int pos = static_cast<int>(rng() % static_cast<unsigned>(size + 2)) - (step % 11 == 0 ? 1 : 0);
            if (op == 0) {
                const bool fits = size < capacity && pos >= 0 && pos <= size;
                ASSERT_EQ(d.Insert(step, pos), fits ? 1 : 0) << capacity << " step " << step;
                if (fits) model.insert(model.begin() + pos, step);
            } else if (op == 1) {
                const bool there = pos >= 0 && pos < size;
                ASSERT_EQ(d.Erase(pos), there ? 1 : 0) << capacity << " step " << step;
                if (there) model.erase(model.begin() + pos);
            } else if (size > 0) {
                ASSERT_EQ(d.TakeBack(), model.back());
                model.pop_back();
            }
            ASSERT_EQ(d.Size(), static_cast<int>(model.size()));
            ASSERT_EQ(d.empty != 0, model.empty());
            ASSERT_EQ(d.Full(), static_cast<int>(model.size()) == capacity);
            ASSERT_EQ(Contents(d), std::vector<int>(model.begin(), model.end()));
        }
    }
}

TEST(FixedDeque, AllocateEmptiesAndReplacesTheArrays) {
    FixedDeque<int> d;
    ASSERT_TRUE(d.Allocate(2));
    d.Insert(1, 0);
    d.Insert(2, 1);
    ASSERT_TRUE(d.Allocate(3));
    EXPECT_EQ(d.capacity, 3);
    EXPECT_EQ(d.Size(), 0);
    EXPECT_EQ(d.empty, 1);
    EXPECT_EQ(d.head, 0);
    EXPECT_EQ(d.tail, 0);
}

}  // namespace
