/*
 * Tests DATA reading. A DataBlock holds a table of items, a count and a read index. DataRestore
 * makes reading start from the block's first item, and each DataRead or DataReadText takes the
 * next item and advances the index. A text item read as a number gives its leading number: "12abc"
 * → 12, "abc" → 0, " -3.5e2" → -350. A number item read as text is formatted, so 2436 → "2436" and
 * 0.5 → ".5". A read past the last item ends the program with code 20.
 */
#include "runtime/data_block.h"

#include <gtest/gtest.h>

#include "tests/support/end_report.h"

namespace {

using testsupport::EndCodeOf;

const DataItem kItems[] = {{1, nullptr}, {2436, nullptr}, {0, "12abc"}, {0, "abc"}, {0, " -3.5e2"}, {0.5, nullptr}};

TEST(DataBlock, ReadsNumbersAndTexts) {
    // Number items carry a null text and text items a number of 0.
    DataBlock block{kItems, 6, 0};
    DataRestore(block);
    BasicNumber n = 0;
    DataRead(n);
    EXPECT_EQ(n, 1);
    BasicString t;
    DataReadText(t);
    EXPECT_STREQ(t.CStr(), "2436");
    DataRead(n);
    EXPECT_EQ(n, 12);
    DataRead(n);
    EXPECT_EQ(n, 0);
    DataRead(n);
    EXPECT_EQ(n, -350);
    DataReadText(t);
    EXPECT_STREQ(t.CStr(), ".5");
    // All six items have been consumed.
    EXPECT_EQ(block.readIndex, 6);
}

TEST(DataBlock, RestoreRewinds) {
    DataBlock block{kItems, 6, 0};
    DataRestore(block);
    BasicNumber n = 0;
    DataRead(n);
    DataRead(n);
    DataRestore(block);
    DataRead(n);
    EXPECT_EQ(n, 1);
    BasicString t;
    DataReadText(t);  // a text item read into a text
    DataReadText(t);
    EXPECT_STREQ(t.CStr(), "12abc");
}

TEST(DataBlock, ReadingPastTheEndIsError20) {
    EXPECT_EQ(EndCodeOf([] {
                  // Three items are read; the fourth read goes past the end and ends the program.
                  static const DataItem three[] = {{1, nullptr}, {2, nullptr}, {3, nullptr}};
                  static DataBlock block{three, 3, 0};
                  DataRestore(block);
                  BasicNumber n;
                  for (int i = 0; i < 3; ++i) DataRead(n);
                  DataRead(n);
              }),
              20);
}

}  // namespace
