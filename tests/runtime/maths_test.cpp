#include "runtime/maths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include "tests/support/test_values.h"

namespace {

using testsupport::kNaN;

// The published generator's initialisation with an all-zero seed array: the
// golden-ratio words mixed four times, then two passes over the results and the
// memory.  Its second round gives the published test vector.
void PublishedZeroInit() {
    gIsaac = IsaacState{};
    std::uint32_t h[8];
    for (auto& v : h) v = 0x9E3779B9u;
    auto mix = [&h] {
        h[0] ^= h[1] << 11; h[3] += h[0]; h[1] += h[2];
        h[1] ^= h[2] >> 2;  h[4] += h[1]; h[2] += h[3];
        h[2] ^= h[3] << 8;  h[5] += h[2]; h[3] += h[4];
        h[3] ^= h[4] >> 16; h[6] += h[3]; h[4] += h[5];
        h[4] ^= h[5] << 10; h[7] += h[4]; h[5] += h[6];
        h[5] ^= h[6] >> 4;  h[0] += h[5]; h[6] += h[7];
        h[6] ^= h[7] << 8;  h[1] += h[6]; h[7] += h[0];
        h[7] ^= h[0] >> 9;  h[2] += h[7]; h[0] += h[1];
    };
    for (int k = 0; k < 4; ++k) mix();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 256; i += 8) {
            for (int k = 0; k < 8; ++k) h[k] += pass == 0 ? gIsaac.results[i + k] : gIsaac.memory[i + k];
            mix();
            for (int k = 0; k < 8; ++k) gIsaac.memory[i + k] = h[k];
        }
    }
    IsaacGenerate();
}

TEST(Isaac, RoundMatchesThePublishedTestVector) {
    PublishedZeroInit();
    IsaacGenerate();
    const std::uint32_t expected[8] = {0xf650e4c8, 0xe448e96d, 0x98db2fb4, 0xf5fad54f,
                                       0x433f1afb, 0xedec154a, 0xd8370487, 0x46ca4f9a};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(gIsaac.results[i], expected[i]) << i;
}

TEST(Isaac, SeedingFromOneWord) {
    gIsaac = IsaacState{};  // a first seeding: the results are all zero
    EXPECT_EQ(IsaacSeed(12345), 0x02bbc5c4u);
    EXPECT_EQ(gIsaac.resultCount, 256);
    const double sequence[10] = {6, 2, 2, 3, 4, 1, 3, 2, 1, 4};
    for (double v : sequence) EXPECT_EQ(CmdRandom(6), v);

    // A later seeding also depends on the results left by the last round.
    IsaacSeed(12345);
    EXPECT_NE(gIsaac.results[0], 0x02bbc5c4u);
}

TEST(Random, Range) {
    IsaacSeed(99);
    EXPECT_EQ(CmdRandom(0), 0);
    EXPECT_EQ(CmdRandom(-3), 0);
    EXPECT_EQ(CmdRandom(0.5), 0);
    std::set<double> seen;
    for (int i = 0; i < 500; ++i) {
        double v = CmdRandom(6);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 6);
        ASSERT_EQ(v, std::floor(v));
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    for (int i = 0; i < 50; ++i) {
        double v = CmdRandom(1);
        EXPECT_TRUE(v == 0 || v == 1);
    }
    // The whole 32-bit range and beyond: no division trouble.
    for (double n : {4294967295.0, 4294967296.0, 1e30}) {
        double v = CmdRandom(n);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 4294967295.0);
    }
}

TEST(Random, NotANumberRunsItsRoundAndAnswersZero) {
    // Only n <= 0 skips the round; NaN is not <= 0, so it takes its round like
    // CmdRandom(6) would, and the calls after it follow the same sequence.
    gIsaac = IsaacState{};
    IsaacSeed(31);
    CmdRandom(6);
    double after[5];
    for (double& v : after) v = CmdRandom(6);

    gIsaac = IsaacState{};
    IsaacSeed(31);
    const std::uint32_t roundsBefore = gIsaac.c;
    EXPECT_EQ(CmdRandom(kNaN), 0);
    EXPECT_EQ(gIsaac.c, roundsBefore + 1) << "one round ran";
    for (double v : after) EXPECT_EQ(CmdRandom(6), v);

    // 0 and negative numbers run none.
    const std::uint32_t rounds = gIsaac.c;
    CmdRandom(0);
    CmdRandom(-2);
    EXPECT_EQ(gIsaac.c, rounds);
}

TEST(Random, SameSeedSameSequence) {
    // Two programs seeded with the same value: each starts from the zero state.
    gIsaac = IsaacState{};
    IsaacSeed(7);
    double a[10];
    for (double& v : a) v = CmdRandom(6);
    gIsaac = IsaacState{};
    IsaacSeed(7);
    for (double v : a) EXPECT_EQ(CmdRandom(6), v);
}

TEST(Modulo, Table) {
    struct Case {
        double a, b, r;
    };
    const Case cases[] = {{7, 3, 1},   {-7, 3, -1},           {7, -3, 1},   {7.9, 2.5, 1}, {5, 0, 0},
                          {5, 0.4, 0}, {-2147483648.0, -1, 0}, {kNaN, 3, 0}, {3, kNaN, 0},  {1e20, 7, 2147483647 % 7}};
    for (const Case& c : cases) EXPECT_EQ(CmdModulo(c.a, c.b), c.r) << c.a << " mod " << c.b;
}

TEST(Trigonometry, DegreesAndEdges) {
    EXPECT_EQ(CmdSin(30), 0.49999999999999994);
    EXPECT_NEAR(CmdCos(90), 6.123233995736766e-17, 1e-30);
    EXPECT_NE(CmdCos(90), 0);
    EXPECT_EQ(CmdAsin(0.5), 30.000000000000004);
    EXPECT_EQ(CmdAsin(1.5), 90);
    EXPECT_EQ(CmdAsin(-1), -90);
    EXPECT_EQ(CmdAcos(-2), 180);
    EXPECT_EQ(CmdAcos(1), 0);
    EXPECT_EQ(CmdAtan(1), 45);
    EXPECT_NEAR(CmdTan(45), 1.0, 1e-15);
}

TEST(Maths, SqrPowAbs) {
    EXPECT_EQ(CmdSqr(9), 3);
    EXPECT_TRUE(std::isnan(CmdSqr(-1)));
    EXPECT_EQ(CmdPow(2, 10), 1024);
    EXPECT_EQ(CmdAbs(-2.5), 2.5);
    EXPECT_EQ(CmdAbs(3), 3);
    EXPECT_TRUE(std::signbit(CmdAbs(-0.0)));  // -0 comes back as it went in
    EXPECT_TRUE(std::isnan(CmdAbs(kNaN)));
}

TEST(BoxCollision, Table) {
    struct Case {
        double v[8];
        double r;
    };
    const Case cases[] = {
        {{0, 0, 10, 10, 10, 10, 5, 5}, 1},      // corners touch
        {{0, 0, 10, 10, 10.5, 0, 5, 5}, 0},     // a gap
        {{10, 10, -10, -10, 2, 2, 1, 1}, 1},    // negative sizes extend back
        {{0, 0, 10, 10, 3, 3, 2, 2}, 1},        // one inside the other
        {{0, 0, 10, 10, 0, 11, 10, 10}, 0},     // apart vertically
    };
    for (const Case& c : cases) {
        const double* v = c.v;
        EXPECT_EQ(CmdBoxCollision(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), c.r);
    }
}

TEST(BoxCollision, NotANumberNeverMeetsWhateverTheOrder) {
    const double inf = std::numeric_limits<double>::infinity();
    // Two rectangles that meet, then spoilt one value at a time: a NaN in any
    // field, or an infinite position with the opposite infinite size (its span
    // ends at inf - inf, NaN).  Each must answer 0 in either order.
    const double plain[2][4] = {{0, 0, 10, 10}, {5, 5, 10, 10}};
    ASSERT_EQ(CmdBoxCollision(0, 0, 10, 10, 5, 5, 10, 10), 1);
    struct Spoil {
        int field;
        double value;
        double size;  // replaces the field's size when not NaN
    };
    const Spoil spoils[] = {{0, kNaN, kNaN}, {1, kNaN, kNaN}, {2, kNaN, kNaN}, {3, kNaN, kNaN},
                            {0, inf, -inf},  {0, -inf, inf},  {1, inf, -inf},  {1, -inf, inf}};
    for (int rect = 0; rect < 2; ++rect) {
        for (const Spoil& s : spoils) {
            double r[2][4];
            std::copy(&plain[0][0], &plain[0][0] + 8, &r[0][0]);
            r[rect][s.field] = s.value;
            if (!std::isnan(s.size)) r[rect][s.field + 2] = s.size;
            const double* a = r[0];
            const double* b = r[1];
            EXPECT_EQ(CmdBoxCollision(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]), 0)
                << "rectangle " << rect << " field " << s.field << " = " << s.value;
            EXPECT_EQ(CmdBoxCollision(b[0], b[1], b[2], b[3], a[0], a[1], a[2], a[3]), 0)
                << "swapped; rectangle " << rect << " field " << s.field << " = " << s.value;
        }
    }
    // Infinite spans without NaN are ordinary spans.
    EXPECT_EQ(CmdBoxCollision(0, 0, inf, 10, 5, 5, 1, 1), 1);
    EXPECT_EQ(CmdBoxCollision(5, 5, 1, 1, 10, 10, -inf, -inf), 1);
    EXPECT_EQ(CmdBoxCollision(5, 5, 1, 1, inf, 0, 1, 10), 0);
}

}  // namespace
