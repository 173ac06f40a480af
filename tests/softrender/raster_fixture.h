// A render target for the rasterizer tests: colour and depth buffers bound to
// the render context with guard rows above and below them, so a test can tell
// that nothing was written outside the bound buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "softrender/rasterizer.h"
#include "softrender/render_context.h"

namespace swrtest {

inline constexpr std::uint16_t kGuard = 0x5A5A;

class RasterTarget {
public:
    // width x height pixels plus `guard` rows above and below.
    RasterTarget(int width, int height, int guard = 4)
        : width_(width), height_(height), guard_(guard), pitch_(width),
          colour_(static_cast<size_t>(pitch_) * (height + 2 * guard), kGuard),
          depth_(colour_.size(), kGuard) {
        swr::BindRenderTarget(Colour(), Depth(), pitch_, height_);
        swr::SetViewport(0, 0, width, height);
        Clear(0, 0xFFFF);
    }

    std::uint16_t* Colour() { return colour_.data() + Offset(); }
    std::uint16_t* Depth() { return depth_.data() + Offset(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    std::uint16_t& At(int x, int y) { return colour_[Offset() + static_cast<size_t>(y) * pitch_ + x]; }
    std::uint16_t& DepthAt(int x, int y) { return depth_[Offset() + static_cast<size_t>(y) * pitch_ + x]; }

    void Clear(std::uint16_t colour, std::uint16_t depth) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                At(x, y) = colour;
                DepthAt(x, y) = depth;
            }
    }

    // Every guard row still holds the guard value.
    bool GuardsIntact() const {
        for (int y = -guard_; y < height_ + guard_; ++y) {
            if (y >= 0 && y < height_) continue;
            for (int x = 0; x < width_; ++x) {
                size_t i = static_cast<size_t>(y + guard_) * pitch_ + x;
                if (colour_[i] != kGuard || depth_[i] != kGuard) return false;
            }
        }
        return true;
    }

    // The pixels that differ from 0, row by row, as (x, y).
    std::vector<std::pair<int, int>> Covered() {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) != 0) out.emplace_back(x, y);
        return out;
    }

    // Number of pixels not equal to `background`.
    int CountNot(std::uint16_t background) {
        int n = 0;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) n += At(x, y) != background;
        return n;
    }

private:
    size_t Offset() const { return static_cast<size_t>(guard_) * pitch_; }
    int width_, height_, guard_, pitch_;
    std::vector<std::uint16_t> colour_, depth_;
};

// A projected vertex: x, y in 28.4, then z, w and the varyings.
inline swr::ClipVertex V(std::int32_t x, std::int32_t y, std::initializer_list<std::int32_t> varyings = {},
                         std::int32_t z = 0, std::int32_t w = 0x10000) {
    swr::ClipVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    int i = 0;
    for (std::int32_t value : varyings) v.varyings[i++] = value;
    return v;
}

inline swr::RasterizerSubdivAffine& Rasterizer() { return swr::gRenderContext.rasterizer; }

// Doubled area as the vertex processor computes it: positive when a, b, c run
// counter-clockwise on the screen.
inline std::int64_t Area(const swr::ClipVertex& a, const swr::ClipVertex& b, const swr::ClipVertex& c) {
    return (std::int64_t{c.y} - b.y) * (std::int64_t{a.x} - b.x) - (std::int64_t{a.y} - b.y) * (std::int64_t{c.x} - b.x);
}

// Draws one triangle with the routine of `index`, as given.
inline void DrawTriangle(swr::ShaderIndex index, const swr::ClipVertex& a, const swr::ClipVertex& b,
                         const swr::ClipVertex& c) {
    Rasterizer().SelectShader(index);
    Rasterizer().DrawTriangle(&a, &b, &c);
}

// Draws one triangle in the order the vertex processor would hand it over.
inline void DrawAnyOrder(swr::ShaderIndex index, const swr::ClipVertex& a, const swr::ClipVertex& b,
                         const swr::ClipVertex& c) {
    if (Area(a, b, c) > 0) DrawTriangle(index, a, b, c);
    else DrawTriangle(index, c, b, a);
}

// The perspective path is never taken once a render target is bound; the tests
// switch it on through the rasterizer's own fields.
inline void UsePerspectivePath(bool on, std::int32_t minArea = 0) {
    Rasterizer().perspectiveEnabled = on ? 1 : 0;
    Rasterizer().perspectiveMinArea = minArea;
}

}  // namespace swrtest
