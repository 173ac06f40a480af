#include "files/grow_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/string/basic_string.h"

namespace {

TEST(GrowArray, CapacityFollowsTheMinimumAndTheGrowthStep) {
    GrowArray<int> a;
    EXPECT_EQ(a.growStep, build::kGrowArrayStep);
    EXPECT_EQ(a.minCapacity, build::kGrowArrayMinCapacity);

    GrowArray<int> b(16, 8);
    // Appends: the first block holds 8; the append at count 7 reserves 8 and
    // gets the minimum again, the next one grows past what it needs.
    std::vector<std::int32_t> capacities;
    for (int i = 0; i < 40; ++i) {
        b.Append(i);
        capacities.push_back(b.capacity);
    }
    EXPECT_EQ(capacities[0], 8);
    EXPECT_EQ(capacities[6], 8);
    EXPECT_EQ(capacities[7], 8);   // Reserve(8) at capacity 8: min capacity once more
    EXPECT_EQ(capacities[8], 16);  // Reserve(9): (9 / 16 + 1) * 16
    EXPECT_EQ(capacities[14], 16);
    EXPECT_EQ(capacities[15], 32);  // Reserve(16) at capacity 16
    EXPECT_EQ(capacities[30], 32);
    EXPECT_EQ(capacities[31], 48);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(b[i], i);

    b.Reserve(3);  // below the capacity: nothing happens
    EXPECT_EQ(b.capacity, 48);
}

TEST(GrowArray, RemovalMovesTheLastElementAndCopiesKeepTheirSteps) {
    GrowArray<BasicString> a(4, 2);
    for (const char* s : {"a", "b", "c", "d"}) a.Append(BasicString(s));
    a.RemoveAt(1);
    a.RemoveAt(2);  // the last one
    ASSERT_EQ(a.count, 2);
    EXPECT_STREQ(a[0].CStr(), "a");
    EXPECT_STREQ(a[1].CStr(), "d");

    GrowArray<BasicString> copy(32, 32);
    copy = a;
    EXPECT_EQ(copy.count, 2);
    EXPECT_EQ(copy.growStep, 32);
    EXPECT_EQ(copy.minCapacity, 32);
    EXPECT_EQ(copy.capacity, 32);
    EXPECT_STREQ(copy[1].CStr(), "d");
    a[1].AssignText("changed");
    EXPECT_STREQ(copy[1].CStr(), "d");

    copy.Release();
    EXPECT_EQ(copy.items, nullptr);
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(copy.capacity, 0);
}

}  // namespace
