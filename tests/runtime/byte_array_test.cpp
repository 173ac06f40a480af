// ByteArray DIM: sizes, the block rule, clearing, and running out of memory.
#include "runtime/array/byte_array.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/end_report.h"

namespace {

// Capacity is (element count / 64 + 1) × 64: 3 → 64, 64 → 128, and 10 × 10 = 100 → 128. In these
// cases the dimension count runs to the last positive size, so {2, 0, 3} has three and a first
// size of 0 or -5 has none. Every case still gets a zeroed block.
TEST(ByteArray, DimSizesTheBlockInStepsOf64) {
    const struct {
        BasicNumber d0, d1, d2, d3;
        int capacity, dimensions;
    } cases[] = {
        {3, 0, 0, 0, 64, 1},       {64, 0, 0, 0, 128, 1},  {10, 10, 0, 0, 128, 2},
        {2, 0, 3, 0, 64, 3},       {0, 0, 0, 0, 64, 0},    {-5, 0, 0, 0, 64, 0},
        {4, -1, 0, 2, 64, 4},      {100, 0.5, 0, 0, 128, 2},
    };
    for (const auto& c : cases) {
        ByteArray a;
        a.Dim(c.d0, c.d1, c.d2, c.d3);
        EXPECT_EQ(a.Capacity(), c.capacity) << c.d0 << " " << c.d1;
        EXPECT_EQ(a.Dimensions(), c.dimensions) << c.d0 << " " << c.d1;
        ASSERT_NE(a.Data(), nullptr);
        EXPECT_TRUE(std::all_of(a.Data(), a.Data() + a.Capacity(), [](std::uint8_t b) { return b == 0; }));
    }
}

// Dim(200) gives 256. Dim(10) fits, so the same block is kept but cleared. A first size of 0
// renews the block at 64, and Dim(300) gives 5 × 64 = 320.
TEST(ByteArray, ADimThatFitsKeepsTheBlockClearedAndAnEmptyFirstSizeRenewsIt) {
    ByteArray a;
    a.Dim(200);
    std::uint8_t* block = a.Data();
    std::fill(block, block + a.Capacity(), 7);
    a.Dim(10);
    EXPECT_EQ(a.Data(), block);
    EXPECT_EQ(a.Capacity(), 256);
    EXPECT_EQ(a.Size(0), 10);
    EXPECT_TRUE(std::all_of(a.Data(), a.Data() + a.Capacity(), [](std::uint8_t b) { return b == 0; }));
    a.Dim(0);
    EXPECT_EQ(a.Capacity(), 64);
    a.Dim(300);
    EXPECT_EQ(a.Capacity(), 320);
}

// A size of 1e18 bytes cannot be allocated. EndCodeOf runs the code and returns the code it ended
// with, 7.
TEST(ByteArray, ASizeBeyondMemoryIsError7) {
    EXPECT_EQ(testsupport::EndCodeOf([] {
                  ByteArray a;
                  a.Dim(1e6, 1e6, 1e6);
              }),
              7);
}

}  // namespace
