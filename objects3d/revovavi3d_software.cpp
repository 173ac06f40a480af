// The members of the 3D context that draw, as the software-drawing builds have
// them (see revovavi3d.h): the camera and cull state go to the software
// renderer, objects are drawn by replaying their frames' batches under the
// current matrix level, and the depth clear fills the depth buffer the screen
// bound to the renderer.  The lights, fog, shading ramp, axes, points, lines,
// the collision commands' debug shapes, the projections and the shader slots
// have nothing to draw with here and return at once.
#include <algorithm>

#include "gfx2d/opengl_revovavi.h"
#include "gfx2d/surface565.h"
#include "objects3d/object_loading.h"
#include "objects3d/revovavi3d.h"
#include "softrender/batches.h"
#include "softrender/matrix_stack.h"
#include "softrender/render_context.h"

void Revovavi3D::SetFrameFlag(int value) {
    const std::uint8_t v = static_cast<std::uint8_t>(value & 0xFF);
    if (v != shadowPass) shadowPass = v;
}

void Revovavi3D::ApplyMatrix() {
    UpdateMatrix();
    swr::MultMatrix(CurrentLevel().combined.m);
}

void Revovavi3D::ClearZBuffer() {
    const swr::RenderContext& c = swr::gRenderContext;
    if (!c.depthBuffer || c.pitch <= 0 || c.rasterizer.bufferHeight <= 0) return;
    std::fill(c.depthBuffer, c.depthBuffer + static_cast<std::size_t>(c.pitch) * c.rasterizer.bufferHeight,
              static_cast<std::uint16_t>(0xFFFF));
}

void Revovavi3D::SetCullMode(int mode) {
    cullMode = static_cast<std::int8_t>(mode);
    if (mode == 0) swr::SetCullFace(0);
    else if (mode == 1) swr::SetCullFace(swr::kFaceBack);
    else if (mode == -1) swr::SetCullFace(swr::kFaceFront);
}

void Revovavi3D::SetupCamera(float nearValue, float farValue, float fieldOfView) {
    SetCameraFields(nearValue, farValue, fieldOfView);
    float aspect = 1.0f;
    if (context2D)
        aspect = static_cast<float>(context2D->viewportW) / static_cast<float>(context2D->viewportH);
    swr::Perspective(fieldOfView, aspect, nearValue, farValue);
    swr::EnableDepthTest(1);
    swr::SetCullFace(0);
    if (context2D) context2D->BindSpriteTexture(-1, -1, 0);
    SetLookAt(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
}

int Revovavi3D::SetLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
    eye[0] = eyeX, eye[1] = eyeY, eye[2] = eyeZ;
    target[0] = targetX, target[1] = targetY, target[2] = targetZ;
    swr::LoadIdentity();
    swr::LookAt(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, up[0], up[1], up[2]);
    ResetStack();
    return 1;
}

void Revovavi3D::DrawMesh(MeshObjectX& mesh, int frameA, int, float, int, const GrowArray<std::int32_t>*) {
    if (mesh.frames.count == 0) return;
    // Batches recorded before the last binding of a render target are gone.
    if (mesh.BatchesStale()) mesh.RecordBatches();
    const int frame = std::clamp(frameA, 0, mesh.frames.count - 1);
    if (frame >= mesh.batchIds.count) return;
    swr::PushMatrix();
    UpdateMatrix();
    swr::MultMatrix(CurrentLevel().combined.m);
    swr::DrawBatches(mesh.batchIds.items[frame], 1);
    swr::PopMatrix();
}

void Revovavi3D::DrawObject(int slot, int frameA, int frameB, float factor, int flag) {
    ObjectSlot* s = Slot(slot);
    if (!s) return;
    if (s->scene) {
        for (std::int32_t i = 0; i < s->meshes.count; ++i) {
            if (s->textureIds.count == 0 && context2D) context2D->BindSpriteTexture(-1, -1, 0);
            DrawMesh(s->meshes.items[i], frameA, frameB, factor, flag);
        }
    } else if (s->meshes.count > 0) {
        DrawMesh(s->meshes.items[0], frameA, frameB, factor, flag);
    }
}

int Revovavi3D::WorldToScreen(float, float, float, float&, float&, float&) { return 0; }
int Revovavi3D::ScreenToWorld(float, float, float, float&, float&, float&) { return 0; }
void Revovavi3D::SetShadeRamp(const std::uint8_t*, int) {}
void Revovavi3D::SetFog(std::uint32_t, int, float, float) {}
void Revovavi3D::SetLight(int, std::uint32_t, float, float, float, float, float, float, float, int) {}
void Revovavi3D::SetEyeLight(int, std::uint32_t) {}
void Revovavi3D::DrawAxes(float, float, float) {}
void Revovavi3D::DrawPoint(const float (&)[3], std::uint32_t, float) {}
void Revovavi3D::DrawLine(const float (&)[3], const float (&)[3], std::uint32_t, float) {}
void Revovavi3D::DrawDebugSphere(const Vector3&, float, std::uint32_t, float) {}
void Revovavi3D::DrawDebugBox(const Vector3&, const Vector3&, const Vector3&, const Vector3&, std::uint32_t, float) {}
int Revovavi3D::LoadShader(std::uint32_t, const char*, const char*, ShaderLogCallback) { return 0; }
void Revovavi3D::UseShader(std::uint32_t) {}
void Revovavi3D::SetShaderUniform(const char*, float) {}

// Nothing of the picture stays on these builds: it is decoded, made a surface
// as a texture would be, and dropped.
std::int32_t MakeSceneTexture(const RgbaImage& image, std::uint32_t colourKey) {
    Surface565 surface;
    surface.CreateFromImage(image, colourKey);
    return -1;
}

void FreeSceneTexture(std::int32_t) {}
