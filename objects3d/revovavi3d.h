// Revovavi3D: the one 3D context of the engine.  It keeps the 4096 object
// slots, the 16-level matrix stack, the camera, the cull mode and a few render
// switches, and a pointer to the 2D graphics context whose viewport and sprites
// the 3D code uses.  Start-up creates it right after the network session
// record; nothing releases it, so it lives until the process ends.
//
// The members are implemented by role: revovavi3d.cpp (construction, the slots
// and the stored switches), matrix_levels.cpp (the matrix stack),
// object_builder.cpp (building objects vertex by vertex), object_loading.cpp
// and ddd_file.cpp (loading objects and scenes, saving objects),
// revovavi3d_software.cpp (what draws through the software renderer: camera,
// culling, the depth clear and the objects; the lights, fog, shading ramp,
// axes, points, lines, debug shapes, projections and shader slots are empty
// there) and collision_queries.cpp (spheres, boxes, rays and cones against
// objects).  The desktop program draws through OpenGL instead: its bodies of
// the drawing members, and the members only it has, are in platform/win32/gl
// (render3d.h).
//
// Slot numbers outside 0..4095 name an empty slot that cannot be filled:
// nothing is drawn or built there.  Without a 2D context the camera's aspect
// ratio is 1 and no texture is bound.
#pragma once

#include <cstdint>

#include "files/grow_array.h"
#include "objects3d/matrix4f.h"
#include "objects3d/mesh_object_x.h"
#include "objects3d/vector3.h"

class OpenGLRevovavi;
class NumArray;

// A GLSL program slot of the desktop: the program and its two shaders (GL
// object names, 0 = none).
struct ShaderSlot {
    std::uint32_t program = 0;
    std::uint32_t vertexShader = 0;
    std::uint32_t fragmentShader = 0;
};

// Where compiler and linker messages of the shader slots go.
using ShaderLogCallback = void (*)(const char* text);

// One object slot: a plain object (one mesh) or a scene (a mesh per object and
// a texture list).
struct ObjectSlot {
    std::uint8_t loaded = 0;
    std::uint8_t scene = 0;
    GrowArray<MeshObjectX> meshes;
    GrowArray<std::int32_t> textureIds;

    // Gives back the texture list's textures and empties it (its memory
    // kept), so that a slot emptied or filled again holds on to none.
    void FreeTextures();
};

// One level of the matrix stack: the operations the program gave it since it
// was last rebuilt from its parent, folded lazily into `combined`.
struct MatrixLevel {
    static constexpr int kMaxRotations = 16;
    static constexpr int kMaxStored = 16;

    std::int32_t storedCount = 0;
    std::int32_t rotationCount = 0;
    float rotations[kMaxRotations][4] = {};  // angle in degrees, axis x, y, z
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float translation[3] = {0.0f, 0.0f, 0.0f};
    Matrix4f stored[kMaxStored] = {};
    Matrix4f combined = Matrix4f::Identity();
    std::int32_t valid = 1;

    // No record, `combined` = the given matrix.
    void Reset(const Matrix4f& base);
};

class Revovavi3D {
public:
    static constexpr int kSlotCount = 4096;
    static constexpr int kLevelCount = 16;
    static constexpr int kShaderSlotCount = 255;
    // The kinds of the effect light (shadowLightKind).
    static constexpr std::uint8_t kBumpLight = 1, kCelLight = 2, kShadowLight = 3;

    explicit Revovavi3D(OpenGLRevovavi* context2D);
    virtual ~Revovavi3D();
    Revovavi3D(const Revovavi3D&) = delete;
    Revovavi3D& operator=(const Revovavi3D&) = delete;

    // The slot of a number, null outside the slot array.
    ObjectSlot* Slot(int slot);
    // Empties a slot: its meshes freed, its flags 0, its texture list and the
    // textures in it freed.  A slot being built is no longer built.
    void ResetSlot(int slot);
    // MeshObject::Clear with the low 8 bits of the flag.
    void ClearMesh(MeshObject& mesh, int flag);

    // ---- stored switches (revovavi3d.cpp) ----
    // The shadow pass: on for a non-zero low byte, off for 0.  Where there is
    // no stencil drawing only the flag is kept (the low 8 bits).
    void SetFrameFlag(int value);
    void SetTextureOffset(float u, float v);
    // The up vector of the next look-at.
    void SetUpVector(float x, float y, float z);

    // ---- the matrix stack (matrix_levels.cpp) ----
    // Folds the current level's record into its combined matrix.
    void UpdateMatrix();
    // UpdateMatrix, then the renderer's modelview times the combined matrix.
    void ApplyMatrix();
    // A new level on top, combined = the current one's; ignored at level 15.
    void PushMatrix();
    // One level down; at level 0 level 0 becomes the identity.
    void PopMatrix();
    // The current level rebuilt from its parent with this translation (the
    // scale kept), or this scale (the translation kept).
    void MoveMatrix(float x, float y, float z);
    void ScaleMatrix(float x, float y, float z);
    // Records a rotation (a 17th is ignored).
    void RotateMatrix(float angle, float x, float y, float z);
    // Records the 16 elements of a one-dimensional 16-element array as a matrix
    // in column-major order (a 17th is ignored); other arrays change nothing.
    void AppendMatrix(NumArray& array);
    // Level 0 the identity and current.
    void ResetStack();
    MatrixLevel& CurrentLevel() { return levels[stackIndex]; }

    // ---- building objects (object_builder.cpp) ----
    // mode 0 list, 2 fan, anything else strip.
    void BeginObject(int slot, int mode);
    void AddVertex(float x, float y, float z, float u, float v, std::uint32_t colour);
    void AddControlVertex(int mode);
    void EndObject();

    // ---- object files (object_loading.cpp, ddd_file.cpp) ----
    // Fills the slot from a binary or text object file (one mesh) or a scene
    // file (a mesh per object); 1 loaded, 0 not.  The slot is emptied first
    // (a slot being built is no longer built), so a failed load leaves it
    // empty with its loaded flag 0.
    int LoadObject(const char* name, int slot);
    // Writes the slot's first mesh as a binary object file: 1 written; 0 when
    // it was not (the old file stays) or the slot holds no mesh.
    int SaveObject(const char* name, int slot);

    // ---- drawing through the software renderer (revovavi3d_software.cpp) ----
    void ClearZBuffer();
    // -1, 0 or 1; any other value is stored and leaves the renderer alone.
    void SetCullMode(int mode);
    void SetupCamera(float nearValue, float farValue, float fieldOfView);
    // Replaces the camera; the stack is reset.  Answers 1.
    int SetLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ);
    // The mesh under the current level.  The software builds draw frame A
    // (clamped to the mesh's frames); the desktop blends frames A and B by the
    // factor and takes a scene's textures from its table.
    void DrawMesh(MeshObjectX& mesh, int frameA, int frameB, float factor, int flag,
                  const GrowArray<std::int32_t>* sceneTextures = nullptr);
    // Every mesh of a scene slot, else the first mesh of the slot.
    void DrawObject(int slot, int frameA, int frameB, float factor, int flag);
    // 0: these builds project nothing, and the outputs are left as they are.
    int WorldToScreen(float x, float y, float z, float& screenX, float& screenY, float& depth);
    int ScreenToWorld(float x, float y, float depth, float& worldX, float& worldY, float& worldZ);
    // Empty in these builds.
    void SetShadeRamp(const std::uint8_t* bytes, int count);
    void SetFog(std::uint32_t colour, int mode, float start, float end);
    void SetLight(int light, std::uint32_t colour, float x, float y, float z, float dx, float dy, float dz,
                  float angle, int debug);
    void SetEyeLight(int light, std::uint32_t colour);
    void DrawAxes(float x, float y, float z);
    void DrawPoint(const float (&point)[3], std::uint32_t colour, float size);
    // The line and the debug shapes are virtual so that a test can record
    // what the collision commands draw.
    virtual void DrawLine(const float (&from)[3], const float (&to)[3], std::uint32_t colour, float width);
    // A wire sphere, and the 12 edges of the box with corners centre +- a +- b
    // +- c, in the colour (0xBBGGRR) and line width; empty in these builds.
    virtual void DrawDebugSphere(const Vector3& centre, float radius, std::uint32_t colour, float width);
    virtual void DrawDebugBox(const Vector3& centre, const Vector3& a, const Vector3& b, const Vector3& c,
                              std::uint32_t colour, float width);

    // ---- GLSL shader slots (the desktop's; empty elsewhere) ----
    // Compiles and links the vertex and fragment files (either may be null)
    // into slot 0..254: 1 when the program linked, else 0.
    int LoadShader(std::uint32_t slot, const char* vertexFile, const char* fragmentFile, ShaderLogCallback log);
    // Slot 0..254 selects its program (none for an empty or failed slot);
    // larger numbers, -1 among them, the fixed-function pipeline.
    void UseShader(std::uint32_t slot);
    void SetShaderUniform(const char* name, float value);

    // ---- desktop only (platform/win32/gl) ----
    void FreeShader(std::uint32_t slot);
    // True when the object compiled (or linked); else its log to the callback.
    bool PrintShaderLog(std::uint32_t object, bool isShader, ShaderLogCallback log);
    // The viewing matrix of an eye looking at a target, loaded into the
    // current GL matrix.
    void LoadObjectMatrix(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                          float upY, float upZ);
    // frustumPlanes from the current projection and model-view matrices.
    void ExtractFrustum();
    // 0 when the sphere lies wholly outside one of the planes, else 1.
    int SphereInFrustum(float x, float y, float z, float radius) const;
    void BuildShadingTexture(MeshObjectX& mesh);
    void PrepareShadowEdges(MeshObjectX& mesh);
    void MarkLitFaces(MeshObjectX& mesh, const BuildVertex* vertices, const float (&light)[3]);
    void DrawShadowVolume(MeshObjectX& mesh, const BuildVertex* vertices, const float (&light)[3], int caps);

    // ---- collision queries (collision_queries.cpp) ----
    // One animation frame of a mesh, or of every mesh of a slot, against a
    // shape given in world space.  The shape is carried into object space with
    // the rigid inverse of the current level's combined matrix (a scale on the
    // level is not undone: collision expects unscaled levels), and the frame's
    // bounding sphere rejects far spheres, boxes and cones first.  A frame that
    // is not below the mesh's frame count (negative ones included), a frame of
    // fewer than 3 render vertices, a slot outside 0..4095 or without meshes:
    // a miss.
    // 1 when the sphere touches the frame's triangles, else 0.
    int SphereHitsMesh(const MeshObjectX& mesh, int frame, float radius, float x, float y, float z);
    int SphereHitsObject(int slot, int frame, float radius, float x, float y, float z);
    // 1 when the box (centre, half axes a, b, c) overlaps a triangle, else 0.
    int BoxHitsMesh(const MeshObjectX& mesh, int frame, const Vector3& centre, const Vector3& a, const Vector3& b,
                    const Vector3& c);
    int BoxHitsObject(int slot, int frame, const Vector3& centre, const Vector3& a, const Vector3& b,
                      const Vector3& c);
    // The distance along the direction (normalised first) to the nearest
    // crossing in front of the origin; when there is none, the nearest one
    // behind it, negative; 0 when the ray crosses nothing.
    float RayHitsMesh(const MeshObjectX& mesh, int frame, float x, float y, float z, float dx, float dy, float dz);
    float RayHitsObject(int slot, int frame, float x, float y, float z, float dx, float dy, float dz);
    // 1.0 when the cone (apex, direction, half angle in degrees; unbounded,
    // one nappe) reaches a triangle, else 0.
    float ConeHitsMesh(const MeshObjectX& mesh, int frame, float x, float y, float z, float dx, float dy, float dz,
                       float halfAngle);
    float ConeHitsObject(int slot, int frame, float x, float y, float z, float dx, float dy, float dz,
                         float halfAngle);

    GrowArray<ObjectSlot> slots;
    float frustumPlanes[6][4] = {};
    std::uint8_t shadowPass = 0;
    std::int8_t cullMode = 0;
    MatrixLevel levels[kLevelCount];
    std::int32_t stackIndex = 0;
    Matrix4f cameraMatrix = Matrix4f::Identity();
    float textureOffsetU = 0.0f, textureOffsetV = 0.0f;
    std::uint8_t lightMask = 0;
    std::uint8_t environmentMap = 0;
    OpenGLRevovavi* context2D = nullptr;
    // The effect light: on, its kind (kBumpLight, kCelLight, kShadowLight),
    // world position and colour (0..1).
    std::uint8_t shadowLight = 0;
    std::uint8_t shadowLightKind = 0;
    float shadowLightPos[3] = {0.0f, 0.0f, 0.0f};
    float shadowLightColour[3] = {0.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float eye[3] = {0.0f, 0.0f, 0.0f};
    float target[3] = {0.0f, 0.0f, -1.0f};
    float cullTangent = 0.0f;
    float nearPlane = 0.0f, farPlane = 0.0f;
    std::int32_t normalMode = 2;
    ShaderSlot shaderSlots[kShaderSlotCount];
    // The slot in use; -1 (or anything from 255 up) the fixed-function pipeline.
    std::int32_t currentShader = -1;

private:
    // The camera fields that a camera set-up gives (shared by construction
    // and SetupCamera): no shadow pass, cullTangent of the field of view, up
    // (0, 1, 0), near and far, no shadow light, no environment map, the stack
    // reset, cull mode 0, no texture offsets, eye at the origin looking at -z.
    void SetCameraFields(float nearValue, float farValue, float fieldOfView);
    // The slot being built, or null (also when its mesh or frame is gone).
    MeshGroup* BuildFrame();
};

// The slot being built, -1 when none.
extern std::int32_t buildSlot;
