/*
 * Tests the BasicString text type and the text relations. A default string points at one shared
 * empty text, while any string built from text gets a buffer rounded up by the growth rule. That
 * rule is capacity = (length / 512 + 1) × 512, which always leaves a byte for the closing NUL.
 * Appends and assigns are checked with a source that lies inside the string's own buffer. Copies
 * are checked to keep the length field. The relations return 1 or 0 as numbers and compare bytes
 * as unsigned.
 */
#include "runtime/string/basic_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A default string has capacity 0, and reading past its end gives 0.
TEST(BasicString, EmptyStringsShareTheEmptyTextAndCostNothing) {
    BasicString s;
    EXPECT_TRUE(s.UsesSharedEmpty());
    EXPECT_EQ(s.Capacity(), 0u);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_EQ(s.LengthAsNumber(), 0.0);
    EXPECT_EQ(s.CharAt(0), 0);
}

// Unlike the default string, even "" gets a buffer of a full 512-byte step.
TEST(BasicString, FromEmptyTextGetsAFullGrowthStep) {
    BasicString s("");
    EXPECT_FALSE(s.UsesSharedEmpty());
    EXPECT_EQ(s.Capacity(), 512u);
    EXPECT_EQ(s.Length(), 0);
}

TEST(BasicString, CapacityFollowsTheGrowthRule) {
    struct Case {
        std::size_t length;
        unsigned capacity;
    };
    // For example, 511 characters need 512 bytes and fit, while 512 need 513 and move to 1024.
    for (Case c : {Case{0, 512}, Case{1, 512}, Case{511, 512}, Case{512, 1024}, Case{1023, 1024},
                   Case{1024, 1536}}) {
        std::string text(c.length, 'x');
        BasicString s(text.c_str());
        EXPECT_EQ(s.Capacity(), c.capacity) << c.length;
        EXPECT_EQ(static_cast<std::size_t>(s.Length()), c.length);
    }
}

// 512 characters need 513 bytes, so the buffer moves up one step and the text is carried over.
TEST(BasicString, AppendingPastTheBufferMovesToTheNextStep) {
    std::string text(511, 'a');
    BasicString s(text.c_str());
    ASSERT_EQ(s.Capacity(), 512u);
    s.AppendText("b");
    EXPECT_EQ(s.Capacity(), 1024u);
    EXPECT_EQ(s.Length(), 512);
    EXPECT_EQ(std::string(s.CStr()), text + "b");
}

// Reserve(100) fits in 512, so the buffer stays. Reserve(512) needs 513 bytes and so goes to 1024,
// keeping the text and length.
TEST(BasicString, ReserveKeepsOrReplacesTheBuffer) {
    BasicString s("hello");
    const char* before = s.RawPointer();
    s.Reserve(100);
    EXPECT_EQ(s.RawPointer(), before);
    EXPECT_EQ(s.Capacity(), 512u);
    s.Reserve(512);
    EXPECT_EQ(s.Capacity(), 1024u);
    EXPECT_STREQ(s.CStr(), "hello");
    EXPECT_EQ(s.Length(), 5);
}

// Buffer hands out writable room but leaves Length unchanged until Recount counts up to the NUL.
TEST(BasicString, BufferThenRecount) {
    BasicString s;
    char* p = s.Buffer(10);
    p[0] = 'a';
    p[1] = 'b';
    p[2] = 'c';
    p[3] = 0;
    s.Recount();
    EXPECT_EQ(s.Length(), 3);
    EXPECT_STREQ(s.CStr(), "abc");
}

// Truncating past the length changes nothing, and truncating to 0 keeps the buffer for reuse.
TEST(BasicString, Truncate) {
    BasicString s("hello");
    s.Truncate(9);
    EXPECT_STREQ(s.CStr(), "hello");
    s.Truncate(2);
    EXPECT_STREQ(s.CStr(), "he");
    EXPECT_EQ(s.Length(), 2);
    const char* buffer = s.RawPointer();
    s.Truncate(0);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.RawPointer(), buffer);
}

// Byte 0xE9 reads as 233, not the -23 a signed char would give.
TEST(BasicString, CharAtReadsUnsignedBytes) {
    BasicString s("\xE9z");
    EXPECT_EQ(s.CharAt(0), 233);
    EXPECT_EQ(s.CharAt(1), 'z');
}

TEST(BasicString, AppendingItselfDoublesTheText) {
    BasicString s("ab");
    s.Append(s);
    EXPECT_STREQ(s.CStr(), "abab");
    EXPECT_EQ(s.Length(), 4);

    BasicString t("xy");
    t.AppendText(t.CStr());
    EXPECT_STREQ(t.CStr(), "xyxy");
    EXPECT_EQ(t.Length(), 4);
}

TEST(BasicString, AppendingOwnTextWorksAcrossAGrowth) {
    // The source lies in the buffer that the append replaces.
    std::string text(300, 'q');
    // 600 characters need 601 bytes, more than 512, so the copy must survive its source buffer
    // being replaced.
    BasicString s(text.c_str());
    s.AppendText(s.CStr());
    EXPECT_EQ(s.Length(), 600);
    EXPECT_EQ(std::string(s.CStr()), text + text);
    EXPECT_EQ(s.Capacity(), 1024u);

    BasicString t(text.c_str());
    // The tail from position 100 is 200 characters, so the total of 500 still fits in 512.
    t.AppendText(t.CStr() + 100);  // a tail of its own text
    EXPECT_EQ(t.Length(), 500);
    EXPECT_EQ(std::string(t.CStr()), text + std::string(200, 'q'));
}

TEST(BasicString, AssigningOwnTailKeepsTheBytes) {
    BasicString s("abcdef");
    s.AssignText(s.CStr() + 2);
    EXPECT_STREQ(s.CStr(), "cdef");
    EXPECT_EQ(s.Length(), 4);
}

TEST(BasicString, AssignSelfLeavesItUnchanged) {
    BasicString s("same");
    s.Assign(s);
    EXPECT_STREQ(s.CStr(), "same");
    EXPECT_EQ(s.Length(), 4);
}

TEST(BasicString, AssignTextExactUsesExactlyLengthPlusOne) {
    // The source overlaps the bytes being overwritten.
    BasicString s("a much longer text than the key");
    // "key" is 3 characters plus the NUL, so exactly 4 bytes.
    s.AssignTextExact("key");
    EXPECT_EQ(s.Capacity(), 4u);
    EXPECT_STREQ(s.CStr(), "key");
    // Five bytes no longer fit in 4, so the buffer grows to the normal 512.
    s.AppendText("s");  // grows by the usual rule afterwards
    EXPECT_STREQ(s.CStr(), "keys");
    EXPECT_EQ(s.Capacity(), 512u);
}

TEST(BasicString, CopiesAreDeep) {
    BasicString a("one");
    BasicString b(a);
    b.AppendText("two");
    EXPECT_STREQ(a.CStr(), "one");
    EXPECT_STREQ(b.CStr(), "onetwo");
    EXPECT_NE(a.RawPointer(), b.RawPointer());
}

// Length says 3, but strlen sees only "a". The copy keeps length 3 and takes the text only up to
// the first NUL, so position 2, which held 'b' in the source, reads 0 in the copy.
TEST(BasicString, CopyKeepsTheLengthFieldAcrossAnInnerNul) {
    BasicString s;
    char* p = s.Buffer(8);
    p[0] = 'a';
    p[1] = 0;
    p[2] = 'b';
    p[3] = 0;
    s.SetLengthUnchecked(3);
    BasicString c(s);
    EXPECT_EQ(c.Length(), 3);
    EXPECT_EQ(c.CharAt(2), 0);  // bytes after the NUL become NUL
}

// After Free the pointer is null, yet CStr still returns "" rather than null.
TEST(BasicString, FreeTwiceIsHarmlessAndCStrStaysSafe) {
    BasicString s("text");
    s.Free();
    EXPECT_EQ(s.RawPointer(), nullptr);
    EXPECT_EQ(s.Capacity(), 0u);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_STREQ(s.CStr(), "");
    s.Free();
    EXPECT_EQ(s.RawPointer(), nullptr);
}

// The write is dropped so the one shared empty text stays "" for every default string.
TEST(BasicString, SetCharAtOnTheSharedEmptyTextWritesNothing) {
    BasicString s;
    s.SetCharAt(0, 'x');
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_STREQ(BasicString::SharedEmpty(), "");
}

// Each relation returns 1 or 0. "Z" is below "a" because 0x5A < 0x61, so case counts. "\xE9" is
// above "z" because bytes compare unsigned, 233 > 122. TextLess is checked with all four mixes of
// string and char* arguments, and LessEqual must equal less + equal.
TEST(TextRelations, TableOfPairs) {
    struct Case {
        const char* a;
        const char* b;
        double less, greater, equal;
    };
    const Case cases[] = {
        {"a", "b", 1, 0, 0},     {"Z", "a", 1, 0, 0},      {"ab", "abc", 1, 0, 0},
        {"", "a", 1, 0, 0},      {"\xE9", "z", 0, 1, 0},   {"same", "same", 0, 0, 1},
        {"", "", 0, 0, 1},
    };
    for (const Case& c : cases) {
        BasicString a(c.a), b(c.b);
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(TextLess(a, b), c.less);
        EXPECT_EQ(TextLess(c.a, c.b), c.less);
        EXPECT_EQ(TextLess(c.a, b), c.less);
        EXPECT_EQ(TextLess(a, c.b), c.less);
        EXPECT_EQ(TextGreater(a, b), c.greater);
        EXPECT_EQ(TextEqual(a, b), c.equal);
        EXPECT_EQ(TextNotEqual(a, b), 1 - c.equal);
        EXPECT_EQ(TextLessEqual(a, b), c.less + c.equal);
        EXPECT_EQ(TextGreaterEqual(a, b), c.greater + c.equal);
        int three = TextCompare(a, c.b);
        EXPECT_EQ(three < 0, c.less == 1);
        EXPECT_EQ(three > 0, c.greater == 1);
    }
}

// b holds "ab" and a NUL inside a length of 3. Compared as strings, the lengths 2 and 3 already
// differ; the char* form stops at the NUL and finds them equal.
TEST(TextRelations, StringEqualityLooksAtTheLengthFieldsFirst) {
    BasicString a("ab");
    BasicString b;
    char* p = b.Buffer(8);
    p[0] = 'a';
    p[1] = 'b';
    p[2] = 0;
    b.SetLengthUnchecked(3);  // "ab" then a NUL inside the length
    EXPECT_EQ(TextEqual(a, b), 0.0);
    EXPECT_EQ(TextNotEqual(a, b), 1.0);
    EXPECT_EQ(TextEqual(a, b.RawPointer()), 1.0);  // the raw form reads to the NUL
}

}  // namespace
