// CmdSplitText: pieces, empty pieces at the end, the array dimensioned anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/array/num_array.h"
#include "runtime/string/string_functions.h"

namespace {

// Reads the first n elements along the first dimension as std::string.
std::vector<std::string> Elements(StringArray& array, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(array.At(i, 0, 0, 0).CStr());
    return out;
}

TEST(SplitText, LeadingInnerAndTrailingDelimiters) {
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> pieces;
    };
    // Leading delimiters and runs of them between pieces are skipped ("a,,b" gives two pieces). At
    // the end, "a,," gives "a" and one empty piece, and "a,,," gives two. Empty text gives no
    // pieces, and an empty delimiter set leaves the text whole; any byte of the set divides
    // pieces.
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "b"}},
        {",a", ",", {"a"}},
        {",,,a,b", ",", {"a", "b"}},
        {"a,", ",", {"a"}},
        {"a,,", ",", {"a", ""}},
        {"a,,,", ",", {"a", "", ""}},
        {",,", ",", {"", ""}},
        {",", ",", {""}},
        {"", ",", {}},
        {"", "", {}},
        {"a;b,c", ",;", {"a", "b", "c"}},
        {"a;,b;", ",;", {"a", "b"}},
        {"abc", "", {"abc"}},
        {"one two  three", " ", {"one", "two", "three"}},
        {"x\xE9y", "\xE9", {"x", "y"}},
    };
    for (const Case& c : cases) {
        StringArray array;
        BasicString text(c.text), delimiters(c.delimiters);
        BasicNumber n = CmdSplitText(text, array, delimiters);
        // The count returned also becomes the array's new first-dimension size.
        ASSERT_EQ(n, static_cast<BasicNumber>(c.pieces.size())) << "\"" << c.text << "\"";
        EXPECT_EQ(array.Size(0), static_cast<int>(c.pieces.size())) << c.text;
        EXPECT_EQ(Elements(array, static_cast<int>(c.pieces.size())), c.pieces) << "\"" << c.text << "\"";
        EXPECT_STREQ(text.CStr(), c.text) << "the text passed in is unchanged";
    }
}

// An array dimensioned to 100 is cut to exactly the piece count in one dimension, and empty text
// leaves it with size 0.
TEST(SplitText, RedimensionsAnArrayThatHeldMore) {
    StringArray array;
    array.Dim(100);
    array.At(50, 0, 0, 0).AssignText("old");
    EXPECT_EQ(CmdSplitText(BasicString("p|q"), array, BasicString("|")), 2);
    EXPECT_EQ(array.Size(0), 2);
    EXPECT_EQ(array.Dimensions(), 1);
    EXPECT_EQ(Elements(array, 2), (std::vector<std::string>{"p", "q"}));

    EXPECT_EQ(CmdSplitText(BasicString(""), array, BasicString("|")), 0);
    EXPECT_EQ(array.Size(0), 0);
}

TEST(SplitText, AnElementOfTheArrayCanBeSplitIntoIt) {
    StringArray array;
    array.Dim(2);
    array.At(0, 0, 0, 0).AssignText("a-b-c");
    array.At(1, 0, 0, 0).AssignText("-");
    // Both the text and the delimiter set are elements of the array that the call dimensions anew,
    // yet the pieces still come out as "a", "b", "c".
    EXPECT_EQ(CmdSplitText(array.At(0, 0, 0, 0), array, array.At(1, 0, 0, 0)), 3);
    EXPECT_EQ(Elements(array, 3), (std::vector<std::string>{"a", "b", "c"}));
}

// The trailing comma adds no empty piece, so the 1300 numbers give 1300 pieces. Indexes 511, 512
// and 640 check elements on both sides of a block of 512.
TEST(SplitText, MorePiecesThanTheFirstBlockOfTheList) {
    std::string text;
    for (int i = 0; i < 1300; ++i) text += std::to_string(i) + ",";
    StringArray array;
    ASSERT_EQ(CmdSplitText(BasicString(text.c_str()), array, BasicString(",")), 1300);
    for (int i : {0, 511, 512, 640, 1299}) EXPECT_EQ(array.At(i, 0, 0, 0).CStr(), std::to_string(i)) << i;
}

}  // namespace
