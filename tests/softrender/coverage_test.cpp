// Pixel-exact coverage of the triangle routines.
//
// The reference below knows nothing of edges or remainders: for every sample
// row it intersects the row with the closed triangle and takes the pixels whose
// sample points lie in [left crossing, right crossing), rows from the top
// vertex included to the bottom vertex excluded: the top-left rule.  Thousands
// of random triangles (sub-pixel, slivers, needles, negative coordinates, parts
// outside the target) must match it pixel for pixel, and meshes of triangles
// that share their edges must cover a rectangle exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/softrender/raster_fixture.h"

namespace {

using swrtest::RasterTarget;
using swrtest::V;

constexpr int kSize = 64;

std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {  // d > 0
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// Coverage mask of the reference rule inside a kSize x kSize target.
std::vector<std::uint8_t> Reference(const swr::ClipVertex& a, const swr::ClipVertex& b, const swr::ClipVertex& c) {
    std::vector<std::uint8_t> mask(kSize * kSize, 0);
    if (swrtest::Area(a, b, c) <= 15) return mask;
    const swr::ClipVertex* v[3] = {&a, &b, &c};
    const std::int64_t top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});
    for (int y = 0; y < kSize; ++y) {
        const std::int64_t row = 16 * y;
        if (row < top || row >= bottom) continue;
        // Crossings as fractions num / den, den > 0.
        bool any = false;
        std::int64_t loNum = 0, loDen = 1, hiNum = 0, hiDen = 1;
        auto take = [&](std::int64_t num, std::int64_t den) {
            if (!any) {
                loNum = hiNum = num;
                loDen = hiDen = den;
                any = true;
                return;
            }
            if (num * loDen < loNum * den) loNum = num, loDen = den;
            if (num * hiDen > hiNum * den) hiNum = num, hiDen = den;
        };
        for (int e = 0; e < 3; ++e) {
            const swr::ClipVertex* p = v[e];
            const swr::ClipVertex* q = v[(e + 1) % 3];
            if (p->y > q->y) std::swap(p, q);
            if (row < p->y || row > q->y) continue;
            if (p->y == q->y) {
                take(p->x, 1);
                take(q->x, 1);
            } else {
                const std::int64_t dy = q->y - p->y;
                take(std::int64_t{p->x} * dy + (row - p->y) * (std::int64_t{q->x} - p->x), dy);
            }
        }
        const std::int64_t first = CeilDiv(loNum, 16 * loDen), end = CeilDiv(hiNum, 16 * hiDen);
        for (std::int64_t x = std::max<std::int64_t>(first, 0); x < std::min<std::int64_t>(end, kSize); ++x)
            mask[y * kSize + x] = 1;
    }
    return mask;
}

std::vector<std::uint8_t> Rasterized(RasterTarget& t, const swr::ClipVertex& a, const swr::ClipVertex& b,
                                     const swr::ClipVertex& c) {
    t.Clear(0, 0xFFFF);
    swrtest::DrawTriangle(0, a, b, c);
    std::vector<std::uint8_t> mask(kSize * kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) mask[y * kSize + x] = t.At(x, y) != 0;
    return mask;
}

// Counter-clockwise order, as the vertex processor hands triangles over.
void Orient(swr::ClipVertex& a, swr::ClipVertex& b, swr::ClipVertex& c) {
    if (swrtest::Area(a, b, c) < 0) std::swap(a, c);
}

TEST(Coverage, RandomTrianglesMatchTheReferencePixelForPixel) {
    RasterTarget t(kSize, kSize);
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::int32_t> wide(-300, 16 * kSize + 300), small(-40, 40), kind(0, 3);
    int checked = 0, nonEmpty = 0;
    for (int n = 0; n < 4000; ++n) {
        swr::ClipVertex v[3];
        switch (kind(rng)) {
            case 0:  // anywhere, sub-pixel positions
                for (auto& p : v) p = V(wide(rng), wide(rng));
                break;
            case 1: {  // small: within a few pixels of one point
                const std::int32_t x = wide(rng), y = wide(rng);
                for (auto& p : v) p = V(x + small(rng), y + small(rng));
                break;
            }
            case 2: {  // sliver: two close points and one far away
                const std::int32_t x = wide(rng), y = wide(rng);
                v[0] = V(x, y);
                v[1] = V(x + small(rng) / 8, y + small(rng) / 8);
                v[2] = V(wide(rng), wide(rng));
                break;
            }
            default: {  // needle: nearly collinear
                const std::int32_t x = wide(rng), y = wide(rng), dx = small(rng) * 8, dy = small(rng) * 8;
                v[0] = V(x, y);
                v[1] = V(x + dx, y + dy);
                v[2] = V(x + 2 * dx + small(rng) / 10, y + 2 * dy + small(rng) / 10);
                break;
            }
        }
        Orient(v[0], v[1], v[2]);
        const std::vector<std::uint8_t> expected = Reference(v[0], v[1], v[2]);
        ASSERT_EQ(Rasterized(t, v[0], v[1], v[2]), expected)
            << n << ": (" << v[0].x << "," << v[0].y << ") (" << v[1].x << "," << v[1].y << ") (" << v[2].x << ","
            << v[2].y << ")";
        ++checked;
        nonEmpty += std::count(expected.begin(), expected.end(), 1) > 0;
    }
    EXPECT_EQ(checked, 4000);
    EXPECT_GT(nonEmpty, 1000);  // the cases are not all empty
    EXPECT_TRUE(t.GuardsIntact());
}

// Counts the pixels a triangle drew and clears them again, looking only at its
// bounding box.
void CollectAndClear(RasterTarget& t, std::vector<int>& count, const swr::ClipVertex* v) {
    const int x0 = std::max(0, std::min({v[0].x, v[1].x, v[2].x}) >> 4);
    const int y0 = std::max(0, std::min({v[0].y, v[1].y, v[2].y}) >> 4);
    const int x1 = std::min(kSize - 1, (std::max({v[0].x, v[1].x, v[2].x}) >> 4) + 1);
    const int y1 = std::min(kSize - 1, (std::max({v[0].y, v[1].y, v[2].y}) >> 4) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            std::uint16_t& p = t.At(x, y);
            count[y * kSize + x] += p != 0;
            p = 0;
        }
}

// A grid of cells over [x0, x0 + 16 cells * cell) x [y0, ...) whose inner
// vertices are moved at random by less than a quarter cell, each cell split
// along a random diagonal.  Its triangles share every inner edge and together
// cover the rectangle exactly.
struct Mesh {
    std::vector<swr::ClipVertex> triangles;  // three per triangle
    std::int32_t left, top, right, bottom;   // 28.4
};

Mesh JitteredGrid(std::mt19937& rng, int cells, std::int32_t cell, std::int32_t x0, std::int32_t y0) {
    std::uniform_int_distribution<std::int32_t> jitter(-(cell / 4 - 1), cell / 4 - 1), coin(0, 1);
    std::vector<swr::ClipVertex> grid((cells + 1) * (cells + 1));
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const bool inner = i > 0 && j > 0 && i < cells && j < cells;
            grid[j * (cells + 1) + i] =
                V(x0 + i * cell + (inner ? jitter(rng) : 0), y0 + j * cell + (inner ? jitter(rng) : 0));
        }
    Mesh m{{}, x0, y0, x0 + cells * cell, y0 + cells * cell};
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const swr::ClipVertex p00 = grid[j * (cells + 1) + i], p10 = grid[j * (cells + 1) + i + 1];
            const swr::ClipVertex p01 = grid[(j + 1) * (cells + 1) + i], p11 = grid[(j + 1) * (cells + 1) + i + 1];
            swr::ClipVertex tris[2][3] = {{p00, p01, p11}, {p00, p11, p10}};
            if (coin(rng)) {
                swr::ClipVertex other[2][3] = {{p00, p01, p10}, {p10, p01, p11}};
                std::copy(&other[0][0], &other[0][0] + 6, &tris[0][0]);
            }
            for (auto& tri : tris) {
                Orient(tri[0], tri[1], tri[2]);
                m.triangles.insert(m.triangles.end(), tri, tri + 3);
            }
        }
    return m;
}

TEST(Coverage, TrianglesSharingEdgesLeaveNoGapAndNoOverlap) {
    RasterTarget t(kSize, kSize);
    std::mt19937 rng(99);
    std::uniform_int_distribution<std::int32_t> offset(-600, 300);
    int triangles = 0;
    for (std::int32_t cell : {13, 16, 23, 40, 77}) {
        for (int round = 0; round < 6; ++round) {
            const Mesh m = JitteredGrid(rng, 1200 / cell, cell, offset(rng), offset(rng));
            std::vector<int> count(kSize * kSize, 0);
            t.Clear(0, 0xFFFF);
            for (size_t k = 0; k < m.triangles.size(); k += 3) {
                const swr::ClipVertex* v = &m.triangles[k];
                swrtest::DrawTriangle(0, v[0], v[1], v[2]);
                CollectAndClear(t, count, v);
                ++triangles;
            }
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const bool inside = 16 * x >= m.left && 16 * x < m.right && 16 * y >= m.top && 16 * y < m.bottom;
                    ASSERT_EQ(count[y * kSize + x], inside ? 1 : 0)
                        << "cell " << cell << " round " << round << " pixel " << x << "," << y;
                }
        }
    }
    EXPECT_GT(triangles, 4000);
    EXPECT_EQ(t.CountNot(0), 0) << "a triangle drew outside its bounding box";
}

TEST(Coverage, AFanOfSliversAroundOnePointCoversEachPixelOnce) {
    RasterTarget t(kSize, kSize);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(0.0, 0.9);
    std::uniform_int_distribution<std::int32_t> radius(100, 2000);
    for (int round = 0; round < 20; ++round) {
        // Angles spread round the circle, so no gap reaches half a turn.
        std::vector<double> angles(60);
        for (size_t i = 0; i < angles.size(); ++i) angles[i] = (i + jitter(rng)) * 6.283185307179586 / 60;
        const swr::ClipVertex centre = V(512 + round * 7, 500 - round * 5);
        std::vector<swr::ClipVertex> rim;
        for (double a : angles) {
            const std::int32_t r = radius(rng);
            rim.push_back(V(centre.x + static_cast<std::int32_t>(r * std::cos(a)),
                            centre.y + static_cast<std::int32_t>(r * std::sin(a))));
        }
        std::vector<int> count(kSize * kSize, 0);
        t.Clear(0, 0xFFFF);
        for (size_t i = 0; i < rim.size(); ++i) {
            // Counter-clockwise on the screen (y down) is decreasing angle; a
            // sliver whose rounded rim points turned it round is culled.
            const swr::ClipVertex v[3] = {centre, rim[(i + 1) % rim.size()], rim[i]};
            if (swrtest::Area(v[0], v[1], v[2]) > 0) swrtest::DrawTriangle(0, v[0], v[1], v[2]);
            CollectAndClear(t, count, v);
        }
        for (int k = 0; k < kSize * kSize; ++k) ASSERT_LE(count[k], 1) << round << " pixel " << k;
        // The pixel at the centre's sample point region is covered.
        EXPECT_EQ(count[((centre.y + 15) / 16 + 1) * kSize + (centre.x + 15) / 16], 1);
    }
}

}  // namespace
