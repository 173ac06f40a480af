// The desktop's 3D back end on OpenGL: what its units share and what the
// tests reach by itself.
//
// The members of Revovavi3D that draw on the desktop are implemented by role
// in this folder: camera3d.cpp (the camera, the cull mode, the model matrix,
// the shadow pass switch and the axes), frustum_projection.cpp (the frustum
// planes, sphere tests and the two projections), lights_fog.cpp (the eight GL
// lights, the effect light and fog), primitives3d.cpp (points, lines, the
// wire sphere and box), shader_slots.cpp (the GLSL program slots),
// shadow_volumes.cpp (edge adjacency, lit faces and the stencil volumes) and
// object_rendering.cpp (objects, frame blending, bump mapping, cel shading).
//
// The helpers below hold the arithmetic of those units, apart from GL, so that
// it can be checked case by case.
#pragma once

#include <cstdint>
#include <vector>

#include "files/grow_array.h"
#include "objects3d/mesh_object.h"

namespace render3d {

// Which frames a draw blends: the vertex drawn is W + (V - W) x weight, so
// weight 0 shows frame W.  V and W are within 0..frameCount - 1; the weight
// is finite.
struct FrameChoice {
    std::int32_t v;
    std::int32_t w;
    float weight;
};
// With interpolate the factor runs from frame a to frame b (a factor outside
// 0..1 wraps to |fmod(factor, 1)|, a NaN or infinite one counts as 0; the
// weight stays within 0..1);
// without it V = b, W = a and the factor is the weight (0 when not finite).
FrameChoice ChooseFrames(std::int32_t frameCount, std::int32_t frameA, std::int32_t frameB, float factor,
                         int interpolate);

// The tangent of x (radians, |x| below pi / 2) by the polynomial of the
// camera set-up.
float TangentApprox(float x);

// out = a x b (column order, as OpenGL keeps matrices).
void MultiplyMatrix(const float (&a)[16], const float (&b)[16], float (&out)[16]);
// The inverse by cofactors, in double precision; false (out untouched) when
// the determinant is 0 or the result is not finite.
bool InvertMatrix(const float (&m)[16], float (&out)[16]);
// p' = M x (p, 1), divided by nothing (M taken as affine).
void TransformPoint(const float (&m)[16], const float (&p)[3], float (&out)[3]);

// The process's shading ramp (brightness per step, 0..255); empty until set
// or until a shading texture is first built.
GrowArray<std::uint8_t>& ShadingRamp();
// Rows of a shading texture for a colour count: the smallest power of two at
// or above it (1 for none); above 32767 the count itself.
std::int32_t ShadingRows(std::int32_t colours);
// Width for a ramp length: 64, doubled (up to 512) until it reaches 4 x the
// length when that is 68 or more.
std::int32_t ShadingWidth(std::int32_t rampLength);
// RGBA texels, rows of `width`, one row per colour (rows past the table repeat
// colour 0; codes -1..-4 are grey by the ramp).  An empty ramp counts as one
// step of 255.
void ShadingTexels(const GrowArray<std::uint32_t>& colours, const GrowArray<std::uint8_t>& ramp, std::int32_t width,
                   std::int32_t rows, std::vector<std::uint8_t>& texels);

// The welded position id of each of frame 0's render vertices: the first of
// its packed vertices whose decoded position is within 0.00001 on each axis,
// -1 for none (NaN positions weld to nothing).
void WeldedPositionIds(const MeshGroup& frame, std::vector<std::int32_t>& ids);
// Neighbours of every triangle edge (3 per triangle, edge e from corner e to
// corner e + 1) from the corners' ids: edges that join the same two ids, in
// either direction, are neighbours; a later triangle's match overrides an
// earlier one, as a search of every later triangle would leave it.  Through a
// hash of the edges, so a mesh costs about its edge count.
void LinkEdges(const std::vector<std::int32_t>& ids, std::int32_t triangles, ShadowEdge* edges);
// Lit flags per triangle ((light - corner B) . ((A - B) x (C - B)) > 0) and
// the silhouette flag of each edge (a lit triangle's edge whose neighbour is
// none or unlit).
void MarkFaces(const BuildVertex* vertices, std::int32_t triangles, const float (&light)[3], std::uint8_t* flags,
               ShadowEdge* edges);

// The sphere's icosahedron (12 unit vertices, 20 faces).
extern const float kIcosahedronVertices[12][3];
extern const std::uint8_t kIcosahedronFaces[20][3];

}  // namespace render3d

// One triangle of the wire sphere, split depth times: at depth 0 one line loop
// through centre + radius x p, q, r; each level makes four of one.
void SubdivideLine(const float (&centre)[3], float radius, const float (&p)[3], const float (&q)[3],
                   const float (&r)[3], int depth);
