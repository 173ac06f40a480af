// The state-setting operations of the vertex processor (see vertex_processor.h).
#include "softrender/vertex_processor.h"

namespace swr {

// Stride and pointer are stored as given.
void VertexProcessor::SetStream(int stream, std::int32_t stride, const void* pointer) {
    if (stream < 0 || stream >= kStreamCount) return;
    streams[stream].stride = stride;
    streams[stream].pointer = pointer;
}

// The halves truncate toward zero: x 10, w 5 gives halfWidth 2 and centre 12. The sum is taken in
// unsigned arithmetic so a large x wraps instead of overflowing.
void VertexProcessor::SetViewportTransform(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    halfWidth = w / 2;
    halfHeight = h / 2;
    centreX = IntToFixed(static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(halfWidth)));
    centreY = IntToFixed(static_cast<std::int32_t>(static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(halfHeight)));
}

// The sums are taken in 64 bits: near 0, far 100 gives centre 50 and half-range 50.
void VertexProcessor::SetDepthRange(std::int32_t nearValue, std::int32_t farValue) {
    depthCentre = static_cast<std::int32_t>((static_cast<std::int64_t>(nearValue) + farValue) / 2);
    depthHalfRange = static_cast<std::int32_t>((static_cast<std::int64_t>(farValue) - nearValue) / 2);
}

}  // namespace swr
