// The perspective path: binding a render target switches it off, the tests
// switch it on through the rasterizer's fields.  Spans are checked on
// hand-made edges (blocks of 16, tails, the left clip) through a texture 4097
// texels wide whose texel values are their columns, so a pixel shows u >> 4.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/softrender/raster_fixture.h"

namespace {

using swrtest::DrawAnyOrder;
using swrtest::RasterTarget;
using swrtest::UsePerspectivePath;
using swrtest::V;

// Members are built in the order they are declared. `target` binds its 64x4 buffers first, which
// also switches the perspective path off. The constructor body then installs the ramp texture. The
// destructor switches the path off again because the rasterizer lives in the program's one render
// context: a later test that binds no target of its own would otherwise inherit the perspective
// path.
class Perspective : public ::testing::Test {
protected:
    Perspective() : ramp(4097) {
        // Texel i holds i. With 4097 texels no value reaches 16 bits, so a stored pixel equals the
        // column it fetched.
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint16_t>(i);
        swr::SetTexture(ramp.data(), 4097, 1);
        // Keying is switched off, so every ramp texel is stored.
        swr::SetColorKey(0, 0);
    }
    ~Perspective() override { UsePerspectivePath(false); }

    // A left edge at column x of row 0 carrying 1/w, z and u/w, with gradients.
    void Span(swr::ShaderIndex index, std::int32_t left, std::int32_t right, std::int32_t oneOverW,
              std::int32_t dOneOverW, std::int32_t u, std::int32_t du, std::int32_t z = 0, std::int32_t dz = 0,
              std::int32_t clipX0 = 0, std::int32_t clipX1 = 64) {
        // The gradients are cleared on every call so a slot set by an earlier Span in the same
        // test does not leak in. The edge keeps a pointer to this member, so the gradients outlive
        // the span call.
        gradients = {};
        gradients.dx[swr::kSlotW] = dOneOverW;
        gradients.dx[swr::kSlotZ] = dz;
        gradients.dx[swr::kSlotVarying] = du;
        // Only the right edge's x is read here; every other field of it stays zero.
        swr::Edge l{}, r{};
        l.x = left;
        l.y = 0;
        l.values[swr::kSlotW] = oneOverW;
        l.values[swr::kSlotZ] = z;
        l.values[swr::kSlotVarying] = u;
        l.gradients = &gradients;
        r.x = right;
        swr::RoutinesOf(index).span(l, r, clipX0, clipX1);
    }

    // The target's constructor binds the buffers and clears colour to 0 and depth to 0xFFFF before
    // any test runs.
    RasterTarget target{64, 4};
    std::vector<std::uint16_t> ramp;
    swr::Gradients gradients{};
};

TEST_F(Perspective, BindingATargetSwitchesThePathOff) {
    swrtest::Rasterizer().perspectiveEnabled = 1;
    RasterTarget other(8, 8);
    EXPECT_EQ(swrtest::Rasterizer().perspectiveEnabled, 0);
}

TEST_F(Perspective, ABlockIsExactAtItsEndsAndLinearBetween) {
    // 1/w falls from 1.0 to 0.5 over the block while u/w rises from 0 to 0.5:
    // u goes from 0 to 1.0 in steps of 0x1000, not the true perspective curve.
    Span(8, 0, 16, 0x10000, -0x800, 0, 0x800);
    // Pixel 8 shows the difference. The true perspective u is 0x4000 * 0x10000 / 0xC000 = 0x5555,
    // but the block gives 0x8000, i.e. column 0x800. At pixel 16, where 1/w is 0x8000 and u/w is
    // 0x8000, both give u = 1.0.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(target.At(k, 0), 0x100 * k) << k;
    EXPECT_EQ(target.At(7, 0), 0x700);  // u = 0x7000 at the eighth pixel
    EXPECT_EQ(target.CountNot(0), 15);  // pixel 0 holds texel 0
    // The right edge is exclusive, so column 16 keeps its cleared 0.
    EXPECT_EQ(target.At(16, 0), 0);
}

TEST_F(Perspective, ATailStepsByTheReciprocalOfItsLength) {
    // The expected columns encode a step of 13107, not du = 13108. Pixel 4 shows 52428 >> 4 =
    // 3276, where 4 * 13108 >> 4 would be 3277. The depth at pixel 1 is 65535 >> 16 = 0.
    Span(9, 0, 5, 0x10000, 0, 0, 13108, 0, 0x10000);
    const std::uint16_t columns[5] = {0, 819, 1638, 2457, 3276};
    const std::uint16_t depths[5] = {0, 0, 1, 2, 3};  // depth step 65535, not 0x10000
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(target.At(k, 0), columns[k]) << k;
        EXPECT_EQ(target.DepthAt(k, 0), depths[k]) << k;
    }
    // Column 5 lies past the right edge and keeps the clear depth.
    EXPECT_EQ(target.DepthAt(5, 0), 0xFFFF);
    // In a full block the depth steps by its gradient itself.
    target.Clear(0, 0xFFFF);
    Span(9, 0, 16, 0x10000, 0, 0, 0, 0, 0x10000);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(target.DepthAt(k, 0), k) << k;
}

TEST_F(Perspective, TheLeftClipAdvancesTheValuesAndStartsTheBlocksThere) {
    // The span starts 5 pixels left of clipX0. Column 0 therefore begins with u = 5 * 0x100, and
    // 0x500 >> 4 shows 80.
    Span(8, -5, 40, 0x10000, 0, 0, 0x100, 0, 0, 0, 64);
    for (int k = 0; k < 40; ++k) EXPECT_EQ(target.At(k, 0), (5 + k) * 16) << k;
    target.Clear(0, 0xFFFF);
    // Only columns 10 to 29 are drawn. Each still carries u counted from the edge at 3, and the
    // right edge at 40 is cut back to 30.
    Span(8, 3, 40, 0x10000, 0, 0, 0x100, 0, 0, 10, 30);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(target.At(k, 0), (k >= 10 && k < 30) ? (k - 3) * 16 : 0) << k;
}

TEST_F(Perspective, SpansDrawExactlyTheirPixels) {
    // Widths of 0 or less must draw nothing. Widths up to 40 cover short tails, whole blocks of 16
    // and two blocks plus a tail. A u of 0x100 fetches texel 16, which is non-zero. A z of
    // 0x10000000 stores depth 0x1000, below the cleared 0xFFFF, so the depth-testing variants draw
    // too.
    for (std::int32_t width = -3; width <= 40; ++width) {
        for (swr::ShaderIndex index : {0, 1, 8, 9}) {
            target.Clear(0, 0xFFFF);
            Span(index, 7, 7 + width, 0x10000, 0, 0x100, 0, 0x10000000, 0);
            EXPECT_EQ(target.CountNot(0), std::max(width, 0)) << index << " width " << width;
        }
    }
    target.Clear(0, 0xFFFF);
    // One span ends exactly at clipX0 and the other starts exactly at clipX1; with exclusive right
    // ends, neither touches a pixel.
    Span(0, 0, 10, 0x10000, 0, 0, 0, 0, 0, 10, 64);   // wholly left of clipX0
    Span(0, 20, 30, 0x10000, 0, 0, 0, 0, 0, 0, 20);   // at clipX1
    EXPECT_EQ(target.CountNot(0), 0);
}

// u at pixel (x, y) as the exact perspective interpolation of the vertices.
double ExactU(const swr::ClipVertex v[3], double px, double py) {
    // Vertex positions are 28.4, so dividing by 16 gives pixels. l0, l1 and l2 are the pixel's
    // barycentric weights over the doubled signed area d. u is the sum of l_i * u_i / w_i divided
    // by the sum of l_i / w_i, with w read as 16.16. The pixel is sampled at its integer corner,
    // not its centre.
    const double x0 = v[0].x / 16.0, y0 = v[0].y / 16.0, x1 = v[1].x / 16.0, y1 = v[1].y / 16.0;
    const double x2 = v[2].x / 16.0, y2 = v[2].y / 16.0;
    const double d = (y1 - y2) * (x0 - x2) + (x2 - x1) * (y0 - y2);
    const double l0 = ((y1 - y2) * (px - x2) + (x2 - x1) * (py - y2)) / d;
    const double l1 = ((y2 - y0) * (px - x2) + (x0 - x2) * (py - y2)) / d;
    const double l2 = 1 - l0 - l1;
    const double l[3] = {l0, l1, l2};
    double num = 0, den = 0;
    for (int i = 0; i < 3; ++i) {
        num += l[i] * v[i].varyings[0] / (v[i].w / 65536.0);
        den += l[i] / (v[i].w / 65536.0);
    }
    return num / den;
}

TEST_F(Perspective, TrianglesFollowThePerspectiveCurve) {
    // A triangle whose far corner has w = 4: the affine path is far off the
    // true values, the perspective path much closer on average (it is linear
    // inside each block) and exact, to the reciprocal's precision, where its
    // blocks start.
    const swr::ClipVertex v[3] = {V(0, 0, {0, 0}, 0, 0x10000), V(0, 63 * 16, {0, 0}, 0, 0x10000),
                                  V(63 * 16, 0, {0xFFF0, 0}, 0, 0x40000)};
    RasterTarget t(64, 64);
    // Each draw takes the mean error over all sampled pixels and the worst error at a block start.
    // Both are expressed as a fraction of the u range 1.0 (0x10000).
    auto errors = [&](bool perspective, double& mean, double& worstAtBlockStart) {
        t.Clear(0, 0xFFFF);
        UsePerspectivePath(perspective);
        DrawAnyOrder(8, v[0], v[1], v[2]);
        double sum = 0;
        int n = 0;
        worstAtBlockStart = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x + y < 62; ++x, ++n) {
                // The column shows u >> 4, so multiplying by 16 rebuilds u up to its dropped low
                // bits.
                const double error = std::abs(t.At(x, y) * 16.0 - ExactU(v, x, y)) / 65536.0;
                sum += error;
                // The left edge is column 0, so blocks start at x = 0, 16, 32 and 48.
                if (x % 16 == 0) worstAtBlockStart = std::max(worstAtBlockStart, error);
            }
        mean = sum / n;
    };
    double affine, affineStart, perspective, perspectiveStart;
    errors(false, affine, affineStart);
    errors(true, perspective, perspectiveStart);
    EXPECT_GT(affine, 0.05);
    EXPECT_LT(perspective, affine / 5);
    EXPECT_GT(affineStart, 0.1);
    EXPECT_LT(perspectiveStart, 0.002);
}

TEST_F(Perspective, WithWOfOneBothPathsCoverTheSamePixels) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<std::int32_t> coord(-100, 1100), value(0, 0x10000);
    RasterTarget t(64, 64);
    std::vector<std::uint16_t> affine(64 * 64);
    for (int n = 0; n < 300; ++n) {
        swr::ClipVertex v[3];
        // Every w is 1.0, so 1/w is constant and the two paths may differ only by rounding. z
        // reaches up to 0x10000000.
        for (auto& p : v) p = V(coord(rng), coord(rng), {value(rng), value(rng), value(rng)}, value(rng) << 12);
        for (swr::ShaderIndex index : {0, 1, 4, 5}) {
            t.Clear(0, 0xFFFF);
            UsePerspectivePath(false);
            DrawAnyOrder(index, v[0], v[1], v[2]);
            for (int i = 0; i < 64 * 64; ++i) affine[i] = t.At(i % 64, i / 64);
            t.Clear(0, 0xFFFF);
            UsePerspectivePath(true);
            DrawAnyOrder(index, v[0], v[1], v[2]);
            for (int i = 0; i < 64 * 64; ++i) {
                const std::uint16_t p = t.At(i % 64, i / 64), q = affine[i];
                ASSERT_EQ(p != 0, q != 0) << n << " variant " << index << " pixel " << i;
                if (index < 4) {
                    ASSERT_EQ(p, q);
                } else {  // colour channels may differ by a step of the lowest bits
                    // The pixel is compared as three fields, bits 11 to 15, 5 to 10 and 0 to 4,
                    // each allowed to differ by one.
                    EXPECT_LE(std::abs((p >> 11) - (q >> 11)), 1);
                    EXPECT_LE(std::abs(((p >> 5) & 63) - ((q >> 5) & 63)), 1);
                    EXPECT_LE(std::abs((p & 31) - (q & 31)), 1);
                }
            }
        }
    }
}

TEST_F(Perspective, TheMinimumAreaChoosesThePath) {
    const swr::ClipVertex v[3] = {V(0, 0, {0, 0}, 0, 0x10000), V(0, 40 * 16, {0, 0}, 0, 0x10000),
                                  V(40 * 16, 0, {0xFFF0, 0}, 0, 0x40000)};
    const std::int32_t area = static_cast<std::int32_t>(swrtest::Area(v[0], v[1], v[2]));
    RasterTarget t(64, 64);
    auto draw = [&](bool on, std::int32_t minArea) {
        t.Clear(0, 0xFFFF);
        // The traces of the two later draws show the perspective path needs an area of at least
        // minArea. At area it matches the perspective image; at area + 1 it falls back to the
        // affine one.
        UsePerspectivePath(on, minArea);
        swrtest::DrawTriangle(8, v[0], v[1], v[2]);
        std::vector<std::uint16_t> out(64 * 64);
        for (int i = 0; i < 64 * 64; ++i) out[i] = t.At(i % 64, i / 64);
        return out;
    };
    const auto affine = draw(false, 0), perspective = draw(true, 0);
    ASSERT_NE(affine, perspective);
    EXPECT_EQ(draw(true, area), perspective);
    EXPECT_EQ(draw(true, area + 1), affine);
}

TEST_F(Perspective, KeyedTexelsWriteTheirDepthAndFailedPixelsNothing) {
    // Every texel of the 1x1 texture equals the enabled key, so no colour is written. Depth is
    // still written wherever the depth test passes.
    std::uint16_t key = 0xF810;
    swr::SetTexture(&key, 1, 1);
    swr::SetColorKey(0xF810, 1);
    RasterTarget t(16, 16);
    t.Clear(0x1111, 0xFFFF);
    t.DepthAt(1, 1) = 0x0FFF;
    UsePerspectivePath(true);
    swrtest::DrawTriangle(13, V(0, 0, {0, 0, 0x10000, 0x10000, 0x10000}, 0x10000000),
                          V(0, 256, {0, 0, 0x10000, 0x10000, 0x10000}, 0x10000000),
                          V(256, 0, {0, 0, 0x10000, 0x10000, 0x10000}, 0x10000000));
    EXPECT_EQ(t.CountNot(0x1111), 0);
    EXPECT_EQ(t.DepthAt(0, 0), 0x1000);
    // The stored 0x0FFF is below the triangle's 0x1000, so this pixel fails the test and keeps its
    // depth.
    EXPECT_EQ(t.DepthAt(1, 1), 0x0FFF);
    EXPECT_EQ(t.DepthAt(14, 0), 0x1000);
}

TEST_F(Perspective, ClippedRowsKeepTheValuesOfTheRowsInside) {
    std::mt19937 rng(23);
    std::uniform_int_distribution<std::int32_t> coord(-200, 1200), w(0x8000, 0x40000), u(0, 0xFFFF);
    RasterTarget t(64, 64);
    std::vector<std::uint16_t> full(64 * 64);
    UsePerspectivePath(true);
    for (int n = 0; n < 100; ++n) {
        swr::ClipVertex v[3];
        for (auto& p : v) p = V(coord(rng), coord(rng), {u(rng), 0}, 0, w(rng));
        t.Clear(0, 0xFFFF);
        swr::SetViewport(0, 0, 64, 64);
        DrawAnyOrder(8, v[0], v[1], v[2]);
        for (int i = 0; i < 64 * 64; ++i) full[i] = t.At(i % 64, i / 64);
        t.Clear(0, 0xFFFF);
        // The viewport keeps rows 9 to 38. The values there must match the full draw exactly, so
        // stepping over the clipped rows above must land on the same values.
        swr::SetViewport(0, 9, 64, 30);
        DrawAnyOrder(8, v[0], v[1], v[2]);
        for (int i = 0; i < 64 * 64; ++i) {
            const int y = i / 64;
            ASSERT_EQ(t.At(i % 64, y), (y >= 9 && y < 39) ? full[i] : 0) << n << " pixel " << i;
        }
    }
}

}  // namespace
