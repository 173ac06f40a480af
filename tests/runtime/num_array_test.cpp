/*
 * Checks NumArray and StringArray: sizes, capacity, inline storage, column-first indexing and
 * bounds checks. A bad index ends the program with code 9, and a size that cannot be stored ends
 * it with code 7; EndCodeOf runs each case and returns that code. It also covers how Dim reuses
 * and clears storage, how Redim keeps the overlapping elements, and copying.
 */
#include "runtime/array/num_array.h"

#include <gtest/gtest.h>

#include "tests/support/end_report.h"

namespace {

using testsupport::EndCodeOf;

TEST(NumArray, GlobalArrayIsNotDimensioned) {
    static NumArray a;
    EXPECT_EQ(a.Dimensions(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Data(), nullptr);
    // Indexing an array that was never dimensioned ends the program with code 9, just as an
    // out-of-range index does.
    EXPECT_EQ(EndCodeOf([] { static NumArray b; b.At(0, 0, 0, 0); }), 9);
}

TEST(NumArray, CapacityAndInlineStorage) {
    struct Case {
        double d0, d1;
        int capacity;
        bool inlineStore;
        int dimensions;
    };
    // Dim(n) gives n elements, and the table fits capacity = (elements / 8 + 1) * 8. For example,
    // Dim(10, 3) holds 30 elements, 30 / 8 = 3, so the capacity is 32; 16 elements give 24, which
    // is past the inline store that holds up to 16.
    const Case cases[] = {{0, 0, 8, true, 0},   {7, 0, 8, true, 1},    {8, 0, 16, true, 1},
                          {15, 0, 16, true, 1}, {16, 0, 24, false, 1}, {4, 4, 24, false, 2},
                          {10, 3, 32, false, 2}};
    for (const Case& c : cases) {
        NumArray a;
        a.Dim(c.d0, c.d1);
        EXPECT_EQ(a.Capacity(), c.capacity) << c.d0 << "," << c.d1;
        EXPECT_EQ(a.UsesInlineStorage(), c.inlineStore) << c.d0 << "," << c.d1;
        EXPECT_EQ(a.Dimensions(), c.dimensions);
    }
}

TEST(NumArray, IndexingIsColumnFirstAndChecked) {
    NumArray a;
    a.Dim(10, 3);
    a.At2(9, 2) = 42;
    // Element (i0, i1) lives at i0 + i1 * size0, so (9, 2) in a 10 by 3 array is at 9 + 20 = 29.
    EXPECT_EQ(a.Data()[9 + 2 * 10], 42);
    a.At2(2, 0) = 5;
    EXPECT_EQ(a.At2(2, 0), 5);
    EXPECT_EQ(a.DimensionSize(1), 3);
    EXPECT_EQ(a.DimensionSize(0), 10);
    // A dimension number outside the array's dimensions reports size 0 and does not end the
    // program.
    EXPECT_EQ(a.DimensionSize(4), 0);
    EXPECT_EQ(a.DimensionSize(-1), 0);

    struct Bad {
        int i0, i1;
    };
    // Valid indexes run from 0 to size - 1 in each dimension, so 10 and 3 are each one past the
    // end.
    for (Bad b : {Bad{10, 0}, Bad{0, 3}, Bad{-1, 0}, Bad{0, -1}}) {
        EXPECT_EQ(EndCodeOf([b] {
                      NumArray x;
                      x.Dim(10, 3);
                      x.At2(b.i0, b.i1);
                  }),
                  9)
            << b.i0 << "," << b.i1;
    }
    // A one-dimensional array with a second index.
    EXPECT_EQ(EndCodeOf([] {
                  NumArray x;
                  x.Dim(5);
                  x.At2(1, 1);
              }),
              9);
    // DIM a(0): no elements at all.
    EXPECT_EQ(EndCodeOf([] {
                  NumArray x;
                  x.Dim(0);
                  x.At2(0, 0);
              }),
              9);
    // Negative sizes take no index at all, in any dimension.
    struct Shape {
        double d0, d1, d2, d3;
        int i0, i1;
    };
    // In the last shape the fourth size is negative, so even indexes that fit the first two
    // dimensions are rejected.
    for (Shape c : {Shape{5, -3, 0, 0, 0, 0}, Shape{4, 2, -1, 0, 0, 0}, Shape{4, 2, 1, -2, 1, 1}}) {
        EXPECT_EQ(EndCodeOf([c] {
                      NumArray x;
                      x.Dim(c.d0, c.d1, c.d2, c.d3);
                      x.At2(c.i0, c.i1);
                  }),
                  9)
            << c.d0 << " " << c.d1 << " " << c.d2 << " " << c.d3;
    }
    NumArray three;
    three.Dim(4, 2, 1);
    // The third dimension has size 1, so At2 reaches the same element as At with 0 for the last
    // two indexes.
    three.At2(3, 1) = 8;
    EXPECT_EQ(three.At(3, 1, 0, 0), 8);
}

TEST(NumArray, DimClearsAndKeepsALargerBlock) {
    NumArray a;
    a.Dim(100);
    const BasicNumber* block = a.Data();
    a.At2(50, 0) = 7;
    // Dim to a smaller size keeps the block and its 104 capacity, but it zeroes every element,
    // including the 7 stored at index 50.
    a.Dim(20);
    EXPECT_EQ(a.Data(), block);
    EXPECT_EQ(a.Capacity(), 104);
    for (int i = 0; i < a.Capacity(); ++i) EXPECT_EQ(a.Data()[i], 0);
    a.Dim(0);  // a size below 1 renews the storage
    EXPECT_TRUE(a.UsesInlineStorage());
    EXPECT_EQ(a.Capacity(), 8);
}

TEST(NumArray, RedimKeepsTheOverlap) {
    NumArray a;
    a.Dim(3);
    a.At2(0, 0) = 1;
    a.At2(1, 0) = 2;
    a.At2(2, 0) = 3;
    a.Redim(5);
    ASSERT_EQ(a.Size(0), 5);
    const double grown[] = {1, 2, 3, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.At2(i, 0), grown[i]);
    a.Redim(2);
    EXPECT_EQ(a.Size(0), 2);
    EXPECT_EQ(a.At2(0, 0), 1);
    EXPECT_EQ(a.At2(1, 0), 2);

    NumArray b;
    b.Dim(2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) b.At2(i, j) = 10 * i + j + 1;
    // Going from 2 by 3 to 3 by 2 keeps the elements with i < 2 and j < 2. The new row i = 2
    // starts at 0 and the column j = 2 is dropped.
    b.Redim(3, 2);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            double expected = (i < 2) ? 10 * i + j + 1 : 0;
            EXPECT_EQ(b.At2(i, j), expected) << i << "," << j;
        }
    }
}

TEST(NumArray, RedimOfABlockArrayTakesTheNewBlock) {
    NumArray a;
    a.Dim(40);
    for (int i = 0; i < 40; ++i) a.At2(i, 0) = i;
    // Growing an array whose elements are already in a separate block must carry all 40 values
    // into the new block.
    a.Redim(60);
    EXPECT_EQ(a.Size(0), 60);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(a.At2(i, 0), i);
    EXPECT_EQ(a.At2(59, 0), 0);
}

TEST(NumArray, DimFromDataAndCopies) {
    const BasicNumber values[] = {4, 5, 6};
    NumArray a;
    a.DimFromData(3, values);
    EXPECT_EQ(a.Size(0), 3);
    EXPECT_EQ(a.At2(2, 0), 6);

    NumArray empty;
    // A count of 0 leaves the array undimensioned instead of creating an empty dimension.
    empty.DimFromData(0, values);
    EXPECT_EQ(empty.Dimensions(), 0);

    NumArray b;
    // CopyFrom copies the elements themselves, so a later write to b leaves a unchanged.
    b.CopyFrom(a);
    b.At2(0, 0) = 99;
    EXPECT_EQ(a.At2(0, 0), 4);
    EXPECT_EQ(b.At2(1, 0), 5);
    EXPECT_EQ(b.Size(0), 3);

    NumArray big;
    big.Dim(30, 2);
    big.At2(29, 1) = 3;
    // Copy construction of a block-stored array of 60 elements has to carry the data too.
    NumArray c = big;
    EXPECT_EQ(c.At2(29, 1), 3);

    // Copying onto itself keeps the data.
    big.CopyFrom(big);
    EXPECT_EQ(big.At2(29, 1), 3);
    EXPECT_EQ(big.Size(1), 2);
}

TEST(NumArray, SizesThatCannotBeStoredAreNoMemory) {
    EXPECT_EQ(EndCodeOf([] {
                  NumArray x;
                  // 100000 by 100000 is 10^10 elements, which ends the program with code 7 instead
                  // of indexing past the storage.
                  x.Dim(100000, 100000);
              }),
              7);
    EXPECT_EQ(EndCodeOf([] {
                  StringArray x;
                  x.Dim(1e12);
              }),
              7);
}

TEST(StringArray, DimKeepsItsBlockAndEmptiesTheElements) {
    StringArray s;
    s.Dim(100);
    // A StringArray reports 128 for 100 elements, where a NumArray of that size reports 104.
    EXPECT_EQ(s.Capacity(), 128);
    EXPECT_STREQ(s.At2(99, 0).CStr(), "");
    s.At2(5, 0).AssignText("five");
    const BasicString* block = s.Data();
    // As with NumArray, Dim keeps the larger block, but each string is emptied.
    s.Dim(10);
    EXPECT_EQ(s.Data(), block);
    EXPECT_EQ(s.Capacity(), 128);
    EXPECT_STREQ(s.At2(5, 0).CStr(), "");
    EXPECT_EQ(EndCodeOf([] {
                  StringArray x;
                  x.Dim(10);
                  x.At2(10, 0);
              }),
              9);
}

TEST(StringArray, TwoDimensions) {
    StringArray s;
    s.Dim(3, 2);
    s.At2(2, 1).AssignText("corner");
    EXPECT_STREQ(s.Data()[2 + 1 * 3].CStr(), "corner");
    EXPECT_EQ(s.Dimensions(), 2);
}

}  // namespace
