// GrowArray: the growth rule and the reuse of slots past the count.
#include "files/grow_array.h"

#include <gtest/gtest.h>

#include "runtime/string/basic_string.h"

namespace {

TEST(GrowArray, CapacityFollowsTheGrowthRule) {
    GrowArray<int> a;
    EXPECT_EQ(a.growStep, build::kGrowArrayStep);
    EXPECT_EQ(a.minCapacity, build::kGrowArrayMinCapacity);
    struct Step {
        int appends;   // total appended so far
        int capacity;  // capacity afterwards
    };
    // 512 first; the append at count 511 asks for room at 512 and gets 512
    // again; past it, steps of 128 beyond the index asked for.
    int done = 0;
    for (Step s : {Step{1, 512}, Step{511, 512}, Step{512, 512}, Step{513, 640}, Step{640, 768}}) {
        for (; done < s.appends; ++done) a.Append(done);
        EXPECT_EQ(a.capacity, s.capacity) << s.appends;
        EXPECT_EQ(a.count, s.appends);
    }
    for (int i = 0; i < a.count; ++i) ASSERT_EQ(a[i], i);
}

TEST(GrowArray, SmallStepsAndRemoval) {
    GrowArray<BasicString> a(10, 4);
    for (const char* t : {"a", "b", "c", "d", "e"}) a.Append(BasicString(t));
    EXPECT_EQ(a.capacity, 10);
    a.RemoveAt(1);  // the last element fills the hole
    ASSERT_EQ(a.count, 4);
    EXPECT_STREQ(a[1].CStr(), "e");
    a.Append(a[0]);  // an element of the array itself
    EXPECT_STREQ(a[4].CStr(), "a");

    GrowArray<BasicString> copy;
    copy = a;
    a[0].AssignText("changed");
    EXPECT_EQ(copy.count, 5);
    EXPECT_STREQ(copy[0].CStr(), "a");
    a.Release();
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.items, nullptr);
}

// An exact reservation holds what it was made for and no more, and leaves the
// steps alone: an array reused for elements appended one by one grows by them
// again, not one element at a time.
TEST(GrowArray, AnExactReservationIsMadeOnce) {
    for (int n : {1, 2, 5, 700}) {
        SCOPED_TRACE(n);
        GrowArray<int> a;
        a.ReserveExact(n);
        const int* block = a.items;
        for (int i = 0; i < n; ++i) a.Append(i);
        EXPECT_EQ(a.items, block) << "the n elements fit";
        EXPECT_LE(a.capacity, n + 1);
        EXPECT_EQ(a.growStep, build::kGrowArrayStep);
        EXPECT_EQ(a.minCapacity, build::kGrowArrayMinCapacity);
        a.count = 0;  // reused, as a mesh's frame is for a new object
        for (int i = 0; i < 2000; ++i) a.Append(i);
        EXPECT_EQ(a.capacity % build::kGrowArrayStep, 0) << "grown by the array's steps";
        for (int i = 0; i < a.count; ++i) ASSERT_EQ(a[i], i);
    }
    GrowArray<int> held;
    held.Reserve(600);
    const int capacity = held.capacity;
    held.ReserveExact(10);
    EXPECT_EQ(held.capacity, capacity) << "never shrinks";
}

}  // namespace
