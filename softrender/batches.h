// Batches and vertex arrays: how geometry enters the software renderer.
//
// DrawArrays converts an array of float vertex records to 16.16 once, builds
// a list of triangles for a triangle list, strip or fan, and either draws it at
// once or, while a batch is being recorded, stores it in that batch.  Batches
// keep converted geometry between frames (the 3D objects record one per mesh
// frame and redraw it every frame); RenderBatch picks the shader variant from
// the batch's flags and the render state and hands the triangles, one at a
// time, to the vertex processor.  Batch numbers are checked: a number that
// names no batch records and draws nothing.
#pragma once

#include <cstdint>

#include "softrender/render_context.h"

namespace swr {

// Primitive modes of DrawArrays.
inline constexpr std::int32_t kModeTriangles = 4;
inline constexpr std::int32_t kModeTriangleStrip = 5;
inline constexpr std::int32_t kModeTriangleFan = 6;

// Appends n empty batches; returns the number of the first.
std::int32_t ReserveBatches(std::int32_t n);
// Frees the vertex and index arrays of batch i; the batch stays, empty, under
// its number (the 3D objects reuse freed batches for their next build).
void FreeBatch(std::int32_t i);
// Empties batch i and records the following DrawArrays calls into it.
std::int32_t BeginBatch(std::int32_t i);
// Stops recording; returns its argument.
std::int32_t EndBatch(std::int32_t passThrough);
// count records of floats: x, y, [z], [nx, ny, [nz]], u, v, [r, g, b, alpha]
// (the colour floats present with hasColor or colorSlots).
void DrawArrays(std::int32_t mode, std::int32_t count, const float* data, std::int32_t hasZ,
                std::int32_t hasNormals, std::int32_t hasTexCoord, std::int32_t hasColor, std::int32_t colorSlots);
// Draws batches first .. first + count - 1 with the current matrices and state.
void DrawBatches(std::int32_t first, std::int32_t count);
void RenderBatch(const Batch& batch);

// The shader variant RenderBatch chooses for a batch under the current state.
ShaderIndex ShaderIndexFor(const Batch& batch);

}  // namespace swr
