// Interim render context: the state operations the 2D layer calls, doing
// nothing.  Replaced by the software renderer's context.
#include "softrender/matrix_stack.h"
#include "softrender/render_context.h"

namespace swr {
void BindRenderTarget(std::uint16_t*, std::uint16_t*, std::int32_t, std::int32_t) {}
void SetRenderBuffers(std::uint16_t*, std::uint16_t*) {}
void SetColorKey(std::uint16_t, std::uint8_t) {}
void EnableDepthTest(std::int32_t) {}
void SetCullFace(std::int32_t) {}
void SetViewport(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void SetTexture(const std::uint16_t*, std::int32_t, std::int32_t) {}
void LoadIdentity() {}
void Ortho(std::int32_t, std::int32_t, std::int32_t, std::int32_t, float, float) {}
}  // namespace swr
