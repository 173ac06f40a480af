// Mesh objects: the records of a 3D object.
//
// An object is one or more meshes (MeshObject); a mesh holds one or more
// animation frames (MeshGroup).  A frame keeps its items quantised: one byte per
// coordinate against the frame's offset and scale, one byte each for the normal,
// tangent and bitangent (indices into PackedNormalTable) and one for the colour
// (an index into the mesh's colour table).  Full-precision BuildVertex records
// exist only while an object is built or read, and as the decoded triangles of
// each frame (renderVertices), which drawing and the collision queries use.
//
// The item stream of a frame mixes vertices and control items: an item whose
// colour is -1, -2 or -3 starts a triangle list, strip or fan.  -4 (0xFFFFFFFC)
// is a plain white vertex.  Every frame of a mesh has the same item sequence;
// texture coordinates are stored once per item position (uList, vList).
//
// Building and normal generation are in mesh_finalise.cpp, the render data of
// the derived MeshObjectX in mesh_object_x.cpp.  Every index read from the
// packed form is guarded: a normal index past the table decodes as entry 0, an
// item past the u, v lists gets u = v = 0, a colour index past the colour table
// makes a white vertex.
#pragma once

#include <cstdint>

#include "files/grow_array.h"

inline constexpr int kPackedNormalCount = 162;
extern const float PackedNormalTable[kPackedNormalCount][3];

// Colour values with a meaning of their own.
inline constexpr std::uint32_t kCodeList = 0xFFFFFFFFu;   // -1
inline constexpr std::uint32_t kCodeStrip = 0xFFFFFFFEu;  // -2
inline constexpr std::uint32_t kCodeFan = 0xFFFFFFFDu;    // -3
inline constexpr std::uint32_t kCodeWhite = 0xFFFFFFFCu;  // -4: a white vertex

// -1, -2, -3: the item starts a primitive instead of being a vertex.
inline bool IsControlCode(std::uint32_t colour) { return colour >= kCodeFan; }
// -1 .. -4: a value that is no colour 0xBBGGRR (and takes its own colour-table
// entry whatever else the table holds).
inline bool IsSpecialColour(std::uint32_t colour) { return colour >= kCodeWhite; }

// The PackedNormalTable entry of an index; entry 0 for an index past the table.
const float* PackedNormal(std::uint8_t index);
// The table index nearest to a vector (given normalised): the entry with the
// smallest |n . (n - t)| (1 - n . t for a unit vector), the later one among
// equals; an exact match ends the search, so a zero vector gives entry 0.
std::uint8_t NearestPackedNormal(float x, float y, float z);
// Scales a mesh normal to unit length when its squared length, summed in
// double precision, is above 1e-7 and its single-precision square root is not
// 0; otherwise leaves it.  (The collision geometry's Normalise in vector3.h
// sums in single precision.)
void NormaliseVector(float& x, float& y, float& z);

struct PackedVertex {
    std::uint8_t x, y, z;
    std::uint8_t normalIndex;
    std::uint8_t tangentIndex;
    std::uint8_t bitangentIndex;
    std::uint8_t colourIndex;
};

// A full-precision vertex.  The desktop hands arrays of these records to
// OpenGL as one interleaved array (88 bytes a record): position at byte 0,
// normal at 12, u, v at 24, the light colour of bump mapping at 32 (free for
// the drawing), tangent at 44, bitangent at 56 (whose first two floats the cel
// shading overwrites with its ramp coordinates in the per-draw copy), colour at
// 68, colour index at 72 and r, g, b at 76.
struct BuildVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float lr, lg, lb;
    float tx, ty, tz;
    float bx, by, bz;
    std::uint32_t colour;
    std::uint8_t colourIndex;
    float r, g, b;
};

// Sets colour and r, g, b: the colour's bytes / 255, or 1.0 each for -4 .. -1.
void SetVertexColour(BuildVertex& v, std::uint32_t colour);

// One edge of a triangle for the desktop's shadow volumes: the triangle on
// its other side (-1 none) and whether it lies on the shadow's silhouette.
struct ShadowEdge {
    std::int32_t neighbour;
    std::uint8_t silhouette;
};

// One animation frame.  Offset, scale and bounds start at 0.
struct MeshGroup {
    GrowArray<PackedVertex> packed;
    GrowArray<BuildVertex> buildVertices;
    GrowArray<BuildVertex> renderVertices;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    float centre[3] = {0.0f, 0.0f, 0.0f};

    // Copies the other group's items, offset and scale; the bounds stay.
    MeshGroup& CopyFrom(const MeshGroup& other);
};

class MeshObject {
public:
    MeshObject() = default;
    // A copy takes the frames and lists, not the renderer batches: it records
    // its own the first time it is drawn.
    MeshObject(const MeshObject& other);
    MeshObject& operator=(const MeshObject& other);
    MeshObject(MeshObject&& other) noexcept;
    MeshObject& operator=(MeshObject&& other) noexcept;
    virtual ~MeshObject();

    // Turns the packed frames into what drawing needs; nothing in the base.
    virtual void BuildRenderData() {}

    // Empties the mesh.  Without release the blocks stay for reuse; with
    // release every array but batchIds is freed.  The mesh's renderer data go
    // back: the software renderer's batches (emptied) to the free list, with
    // batchIds emptied; the desktop's buffer objects, shading texture, edges
    // and copies.
    void Clear(std::uint8_t release);
    // Quantises the build vertices of every frame into packed items (mesh_finalise.cpp).
    void Finalise();
    // Vertex normals (and tangents) from the faces of the item stream.
    void GenerateNormals(int normals, int shareByPosition, int tangents);

    // Decodes packed item k of a frame: position, normal, tangent, bitangent,
    // u, v (v negated), colour and its components.
    BuildVertex DecodeItem(const MeshGroup& frame, std::int32_t k) const;
    // The colour-table entry of an index; -4 (white) past the table.
    std::uint32_t ColourOf(std::uint8_t colourIndex) const;

    GrowArray<MeshGroup> frames;
    GrowArray<BuildVertex> firstFrameTriangles;
    GrowArray<float> uList;
    GrowArray<float> vList;
    GrowArray<std::uint32_t> colourTable;
    std::int32_t normalsReady = 0;
    // The software renderer's batch of each frame, recorded while the render
    // target bound at batchGeneration was current (mesh_batches.cpp).
    GrowArray<std::int32_t> batchIds;
    std::uint32_t batchGeneration = 0;

    // The desktop's drawing data (platform/win32/gl): the per-draw copy of a
    // frame's render vertices, the buffer objects holding frame 0 (static) and
    // the last drawn vertices (stream), the cel shading's texture of colour
    // rows and its row step, the triangles' edges with their neighbours (built
    // once from frame 0) and the lit flag of each triangle.  A copy starts
    // without any of them; emptying or rebuilding the mesh lets them go.
    GrowArray<BuildVertex> workVertices;
    std::uint32_t staticBuffer = 0;
    std::uint32_t streamBuffer = 0;
    std::uint32_t shadingTexture = 0;
    float rowStep = 0.0f;
    GrowArray<ShadowEdge> edges;
    GrowArray<std::uint8_t> faceFlags;

protected:
    // Gives the mesh's renderer data back (see Clear).
    void ReturnBatches();

private:
    void CopyContents(const MeshObject& other);
    // Moves the desktop's drawing data over; the source keeps none.
    void TakeDrawingData(MeshObject& other) noexcept;
};
