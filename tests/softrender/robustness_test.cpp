// Inputs of any size: coordinates and values at the ends of the 32-bit range,
// NaN and infinite floats, absurd viewports and matrices.  Nothing may write
// outside the bound buffers (the guard rows stay intact), and under the
// sanitizer build nothing may reach undefined behaviour.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "softrender/batches.h"
#include "softrender/matrix_stack.h"
#include "tests/softrender/raster_fixture.h"

namespace {

using swrtest::RasterTarget;

// Picks one of six cases with equal odds, so the default branch (cases 4 and 5) comes up twice as
// often as each other branch. Case 0 draws from the edge table. Case 1 takes any 32-bit value.
// Case 2 gives -500 to 1499, and case 3 gives -65536 to 196607. The default shifts a draw right by
// 0 to 31 bits, so magnitudes of every size appear; with a shift of 0 the value can also be
// negative.
std::int32_t Wild(std::mt19937& rng) {
    static const std::int32_t edges[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 15, 0, 1, -1, 15, 16, -16,
                                         0x10000, -0x10000, 0x7FFF, 0x8000};
    std::uniform_int_distribution<int> pick(0, 5);
    switch (pick(rng)) {
        case 0: return edges[rng() % (sizeof edges / sizeof edges[0])];
        case 1: return static_cast<std::int32_t>(rng());
        case 2: return static_cast<std::int32_t>(rng() % 2000) - 500;
        case 3: return static_cast<std::int32_t>(rng() % 0x40000) - 0x10000;
        default: return static_cast<std::int32_t>(rng() >> (rng() % 32));
    }
}

// Every coordinate and every varying is drawn independently, so a single vertex can mix extreme
// and ordinary values.
swr::ClipVertex WildVertex(std::mt19937& rng) {
    swr::ClipVertex v;
    v.x = Wild(rng);
    v.y = Wild(rng);
    v.z = Wild(rng);
    v.w = Wild(rng);
    for (std::int32_t& a : v.varyings) a = Wild(rng);
    return v;
}

// 2 paths × 16 shaders × 400 rounds gives 12800 rounds. Each round draws both windings of one
// triangle, a line and a point, and the guards are checked only once at the end.
TEST(Robustness, PrimitivesWithExtremeValuesStayInsideTheBuffers) {
    RasterTarget t(24, 20);
    // A 3 x 2 texture is bound so that the texturing shaders sample real texels.
    std::uint16_t texels[6] = {1, 2, 3, 4, 5, 6};
    swr::SetTexture(texels, 3, 2);
    std::mt19937 rng(1);
    for (int perspective = 0; perspective < 2; ++perspective) {
        swrtest::UsePerspectivePath(perspective != 0);
        for (swr::ShaderIndex index = 0; index < 16; ++index) {
            swrtest::Rasterizer().SelectShader(index);
            for (int n = 0; n < 400; ++n) {
                const swr::ClipVertex a = WildVertex(rng), b = WildVertex(rng), c = WildVertex(rng);
                swrtest::Rasterizer().DrawTriangle(&a, &b, &c);
                // The reversed vertex order flips the winding, so triangles that were culled in
                // the first call reach the raster code here.
                swrtest::Rasterizer().DrawTriangle(&c, &b, &a);
                swrtest::Rasterizer().DrawLine(&a, &b);
                swrtest::Rasterizer().DrawPoint(&c);
            }
        }
    }
    // Puts the shared rasterizer back on the affine path before the check, so it does not leak
    // into later tests.
    swrtest::UsePerspectivePath(false);
    EXPECT_TRUE(t.GuardsIntact());
}

TEST(Robustness, HugeTrianglesAndLinesCostOnlyTheirVisiblePart) {
    RasterTarget t(16, 16);
    // A triangle 65536 rows tall (as tall as its 32-bit doubled area allows)
    // and a line spanning most of the 28.4 range, a thousand times each: fast,
    // because rows above the target are skipped in one step and a line is
    // walked only where it is visible.
    const swr::ClipVertex a = swrtest::V(0, -(1 << 19)), b = swrtest::V(0, 1 << 19), c = swrtest::V(1 << 10, 1 << 19);
    for (int n = 0; n < 1000; ++n) swrtest::DrawAnyOrder(0, a, b, c);
    // The tall triangle must cover all 256 pixels of the target.
    EXPECT_EQ(t.CountNot(0), 16 * 16);
    t.Clear(0, 0xFFFF);
    // Both ends lie between y 128 and 136, inside pixel row 8 (8 × 16). The line crosses about
    // 2^31 units in x, yet only the 16 visible columns may be written.
    const swr::ClipVertex from = swrtest::V(-(1 << 30), 8 * 16), to = swrtest::V(1 << 30, 8 * 16 + 8);
    swrtest::Rasterizer().SelectShader(0);
    for (int n = 0; n < 1000; ++n) swrtest::Rasterizer().DrawLine(&from, &to);
    EXPECT_EQ(t.CountNot(0), 16);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(t.At(x, 8), 0xFFFF);
    EXPECT_TRUE(t.GuardsIntact());
}

// Runs 600 rounds. Each round sets a viewport from extreme corners and then picks, in turn, an
// ortho built from wild values, a perspective built from wild floats, or a sane ortho. Every fifth
// round a matrix of wild floats is multiplied in. Culling, depth test and texture change state
// from round to round.
TEST(Robustness, AbsurdViewportsAndFloatsThroughThePipeline) {
    RasterTarget t(20, 12);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0, 1, -1, 0.5f, 3e9f, -3e9f, 1e30f, -1e30f, inf, -inf, nan, 1e-30f, 32767, -32768};
    std::mt19937 rng(2);
    auto any = [&] { return values[rng() % (sizeof values / sizeof values[0])]; };
    const std::int32_t corners[] = {INT_MIN, -100000, -5, 0, 7, 100000, INT_MAX};
    auto corner = [&] { return corners[rng() % (sizeof corners / sizeof corners[0])]; };
    std::uint16_t texels[4] = {1, 2, 3, 4};
    for (int n = 0; n < 600; ++n) {
        swr::SetViewport(corner(), corner(), corner(), corner());
        switch (n % 3) {
            case 0: swr::Ortho(corner(), corner(), corner(), corner(), any(), any()); break;
            case 1: swr::Perspective(any(), any(), any(), any()); break;
            default: swr::Ortho(0, 20, 12, 0, -1.0f, 1.0f); break;
        }
        swr::LoadIdentity();
        if (n % 5 == 0) {
            float m[16];
            for (float& f : m) f = any();
            swr::MultMatrix(m);
        }
        swr::SetCullFace(n % 2 ? 0 : 0x404);
        swr::EnableDepthTest(n % 4 == 0);
        swr::SetTexture(n % 2 ? texels : nullptr, 2, 2);
        std::vector<float> records(12 * 9);
        for (float& f : records) f = any();
        // The mode cycles through 4, 5 and 6. The four flags are bits 0 to 3 of n, so every 16
        // rounds cover all 16 flag combinations.
        swr::DrawArrays(4 + n % 3, 9, records.data(), n % 2, (n / 2) % 2, (n / 4) % 2, (n / 8) % 2, 1);
    }
    // Restores a viewport matching the 20 x 12 target.
    swr::SetViewport(0, 0, 20, 12);
    EXPECT_TRUE(t.GuardsIntact());
}

// Every element of the projection and of the top modelview matrix is set to INT_MAX, then to
// INT_MIN. Huge floats in the records push the transform toward overflow from both sides.
TEST(Robustness, SaturatedMatricesCombineWithoutOverflow) {
    RasterTarget t(8, 8);
    for (swr::Fixed value : {INT_MAX, INT_MIN}) {
        for (swr::Fixed& e : swr::gRenderContext.projection.m) e = value;
        for (swr::Fixed& e : swr::gRenderContext.modelviewStack[swr::gRenderContext.modelviewTop].m) e = value;
        float records[12] = {1e30f, -1e30f, 0, 0, 5, 5, 0, 0, -3, 7, 0, 0};
        swr::DrawArrays(4, 3, records, 0, 0, 0, 0, 0);
    }
    // Resets projection and modelview so the matrices are no longer saturated.
    swr::Ortho(0, 8, 8, 0, -1.0f, 1.0f);
    swr::LoadIdentity();
    EXPECT_TRUE(t.GuardsIntact());
}

// A negative count, a zero count and a null record pointer with a positive count must all leave
// the target untouched.
TEST(Robustness, NegativeAndZeroCountsDrawNothing) {
    RasterTarget t(8, 8);
    swr::Ortho(0, 8, 8, 0, -1.0f, 1.0f);
    swr::LoadIdentity();
    float records[8] = {};
    swr::DrawArrays(6, -5, records, 0, 0, 0, 1, 1);
    swr::DrawArrays(6, 0, records, 0, 0, 0, 1, 1);
    swr::DrawArrays(6, 3, nullptr, 0, 0, 0, 1, 1);
    EXPECT_EQ(t.CountNot(0), 0);
}

}  // namespace
