// The static render context and its state operations (see render_context.h).
#include "softrender/render_context.h"

#include <algorithm>

namespace swr {

// The single context is built at static initialisation, and every free function below works on
// this one object.
RenderContext gRenderContext;

// The vertex processor gets the address of the embedded rasterizer, which is declared before it
// and so is already constructed.
RenderContext::RenderContext() : vertexProcessor(&rasterizer) {}

RenderContext::~RenderContext() { DiscardBatches(); }

void RenderContext::DiscardBatches() { batches.Release(); }

void BindRenderTarget(std::uint16_t* colourBuffer, std::uint16_t* depthBuffer, std::int32_t pitch,
                      std::int32_t height) {
    RenderContext& c = gRenderContext;
    c.colourBuffer = colourBuffer;
    c.depthBuffer = depthBuffer;
    c.pitch = pitch;
    // A non-positive pitch or height becomes 0, and the clip rectangle then collapses to 0 width
    // or height, so nothing is drawn.
    c.rasterizer.bufferWidth = pitch > 0 ? pitch : 0;
    c.rasterizer.bufferHeight = height > 0 ? height : 0;
    // A clip rectangle set for an earlier target must not reach past this one.
    c.rasterizer.clipX0 = std::min(c.rasterizer.clipX0, c.rasterizer.bufferWidth);
    c.rasterizer.clipX1 = std::min(c.rasterizer.clipX1, c.rasterizer.bufferWidth);
    c.rasterizer.clipY0 = std::min(c.rasterizer.clipY0, c.rasterizer.bufferHeight);
    c.rasterizer.clipY1 = std::min(c.rasterizer.clipY1, c.rasterizer.bufferHeight);
    c.colourKey = kDefaultColourKey;
    c.colourKeyEnabled = 1;
    // Recording ends before the batches are freed, so no current batch index survives the release.
    c.currentBatch = -1;
    c.depthTestEnabled = 0;
    c.DiscardBatches();
    ++c.renderTargetBinds;
    c.rasterizer.perspectiveEnabled = 0;
}

// Pitch, buffer size and clip rectangle stay as bound, so the new buffers are taken to have the
// same dimensions.
void SetRenderBuffers(std::uint16_t* colourBuffer, std::uint16_t* depthBuffer) {
    gRenderContext.colourBuffer = colourBuffer;
    gRenderContext.depthBuffer = depthBuffer;
}

void SetColorKey(std::uint16_t key, std::uint8_t enabled) {
    gRenderContext.colourKey = key;
    gRenderContext.colourKeyEnabled = enabled;
}

void EnableDepthTest(std::int32_t flag) { gRenderContext.depthTestEnabled = flag != 0 ? 1 : 0; }

void SetCullFace(std::int32_t face) {
    // Front (0x404) gives mode 2 and back gives mode 1; FlushTriangles skips positive-area
    // triangles in mode 1 and the others in mode 2.
    std::int32_t mode = face == kFaceFront ? 2 : face == kFaceBack ? 1 : 0;
    gRenderContext.vertexProcessor.SetCullMode(mode);
}

void SetViewport(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // The viewport transform maps to this rectangle, and SetClipRect limits drawing to it after
    // cutting it to the bound buffers.
    gRenderContext.vertexProcessor.SetViewportTransform(x, y, w, h);
    gRenderContext.rasterizer.SetClipRect(x, y, w, h);
}

void SetTexture(const std::uint16_t* pixels, std::int32_t width, std::int32_t height) {
    // Only the pointer and size are stored; the pixels stay borrowed.
    gRenderContext.texturePixels = pixels;
    gRenderContext.textureWidth = width;
    gRenderContext.textureHeight = height;
}

}  // namespace swr
