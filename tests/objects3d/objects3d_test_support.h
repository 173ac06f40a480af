// What the 3D tests share: a fresh 3D context installed as the engine's g3D
// (without a 2D context), the build state cleared, and a small colour and depth
// buffer bound to the software renderer so that objects can be drawn and their
// pixels read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "config/build_constants.h"
#include "objects3d/commands3d.h"
#include "objects3d/revovavi3d.h"
#include "runtime/engine_singletons.h"
#include "softrender/matrix_stack.h"
#include "softrender/render_context.h"

namespace objects3dtest {

// The capacity the engine's growth rule gives an array that needs n elements.
inline std::int32_t GrownCapacity(std::int32_t n) {
    const std::int32_t step = build::kGrowArrayStep, minimum = build::kGrowArrayMinCapacity;
    return n <= minimum ? minimum : step + step * (n / step);
}

class Context3DTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64, kHeight = 48;

    void SetUp() override {
        colour_.assign(kWidth * kHeight, 0);
        depth_.assign(kWidth * kHeight, 0xFFFF);
        swr::BindRenderTarget(colour_.data(), depth_.data(), kWidth, kHeight);
        swr::SetViewport(0, 0, kWidth, kHeight);
        swr::SetTexture(nullptr, 0, 0);
        buildSlot = -1;
        texture3DA = texture3DB = -1;
        texture3DMode = 0;
        savedCullMode = 0;
        context_ = std::make_unique<Revovavi3D>(nullptr);
        previous_ = g3D;
        g3D = context_.get();
    }
    void TearDown() override {
        g3D = previous_;
        context_.reset();
        swr::BindRenderTarget(nullptr, nullptr, 0, 0);
    }

    Revovavi3D& Ctx() { return *context_; }
    std::uint16_t Pixel(int x, int y) const { return colour_[y * kWidth + x]; }
    int CountPixels(std::uint16_t value) const {
        int n = 0;
        for (std::uint16_t p : colour_) n += p == value;
        return n;
    }
    void ClearColour() { std::fill(colour_.begin(), colour_.end(), 0); }

    std::vector<std::uint16_t> colour_, depth_;
    std::unique_ptr<Revovavi3D> context_;
    Revovavi3D* previous_ = nullptr;
};

}  // namespace objects3dtest
