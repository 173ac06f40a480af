// The render context of the software renderer and its state operations.
#pragma once

#include <cstdint>

namespace swr {

void BindRenderTarget(std::uint16_t* colourBuffer, std::uint16_t* depthBuffer, std::int32_t pitch,
                      std::int32_t height);
void SetRenderBuffers(std::uint16_t* colourBuffer, std::uint16_t* depthBuffer);
void SetColorKey(std::uint16_t key, std::uint8_t enabled);
void EnableDepthTest(std::int32_t flag);
void SetCullFace(std::int32_t face);
void SetViewport(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
void SetTexture(const std::uint16_t* pixels, std::int32_t width, std::int32_t height);

}  // namespace swr
