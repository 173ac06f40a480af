// The clip rectangle of the rasterizer (see rasterizer.h).
#include "softrender/rasterizer.h"

#include <algorithm>

namespace swr {

namespace {
// Any value below 1 gives 0 and the rest are capped at limit: with a 240-wide buffer, -5 gives 0
// and 300 gives 240.
std::int32_t ClampToBuffer(std::int64_t v, std::int32_t limit) {
    if (v < 1) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>(v, limit));
}
}  // namespace

void RasterizerTemplateShaderBase::SetClipRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    clipX0 = ClampToBuffer(x, bufferWidth);
    clipY0 = ClampToBuffer(y, bufferHeight);
    // The sum is formed in 64 bits so that x + w cannot wrap before it is clamped.
    clipX1 = ClampToBuffer(static_cast<std::int64_t>(x) + w, bufferWidth);
    clipY1 = ClampToBuffer(static_cast<std::int64_t>(y) + h, bufferHeight);
}

}  // namespace swr
