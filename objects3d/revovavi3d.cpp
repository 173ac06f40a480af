// The 3D context: construction, the object slots and the stored switches (see
// revovavi3d.h).
#include "objects3d/revovavi3d.h"

#include <cmath>

#include "objects3d/object_loading.h"

void MatrixLevel::Reset(const Matrix4f& base) {
    storedCount = 0;
    rotationCount = 0;
    scale[0] = scale[1] = scale[2] = 1.0f;
    translation[0] = translation[1] = translation[2] = 0.0f;
    combined = base;
    valid = 1;
}

void ObjectSlot::FreeTextures() {
    for (std::int32_t i = 0; i < textureIds.count; ++i) FreeSceneTexture(textureIds.items[i]);
    textureIds.count = 0;
}

Revovavi3D::Revovavi3D(OpenGLRevovavi* context) : context2D(context) {
    lightMask = 0;
    stackIndex = 0;
    normalMode = 2;
    shadowPass = 0;
    // Room for every slot at once: the slot array never moves afterwards.
    slots.Reserve(kSlotCount);
    slots.count = kSlotCount;
    for (MatrixLevel& level : levels) level.Reset(Matrix4f::Identity());
    SetCameraFields(0.0f, 0.0f, 0.0f);
}

Revovavi3D::~Revovavi3D() {
    for (int s = slots.count - 1; s >= 0; --s) ResetSlot(s);
    slots.Release();
}

ObjectSlot* Revovavi3D::Slot(int slot) { return slot >= 0 && slot < slots.count ? &slots.items[slot] : nullptr; }

void Revovavi3D::ResetSlot(int slot) {
    ObjectSlot* s = Slot(slot);
    if (!s) return;
    if (buildSlot == slot) buildSlot = -1;
    // Destroying the meshes clears each with release (their batches go back).
    s->meshes.Release();
    s->loaded = 0;
    s->scene = 0;
    s->FreeTextures();
    s->textureIds.Release();
}

void Revovavi3D::ClearMesh(MeshObject& mesh, int flag) { mesh.Clear(static_cast<std::uint8_t>(flag & 0xFF)); }

void Revovavi3D::SetTextureOffset(float u, float v) {
    textureOffsetU = u;
    textureOffsetV = v;
}

void Revovavi3D::SetUpVector(float x, float y, float z) {
    up[0] = x;
    up[1] = y;
    up[2] = z;
}

void Revovavi3D::SetCameraFields(float nearValue, float farValue, float fieldOfView) {
    shadowPass = 0;
    // The field of view widened by 5 degrees, at most 89.
    const float widened = fieldOfView + 5.0f;
    const float angle = widened > 89.0f ? 1.5533430576324463f : widened * 0.017453292f;
    cullTangent = static_cast<float>(std::tan(static_cast<double>(angle)));
    up[0] = 0.0f, up[1] = 1.0f, up[2] = 0.0f;
    nearPlane = nearValue;
    farPlane = farValue;
    shadowLight = 0;
    environmentMap = 0;
    ResetStack();
    cullMode = 0;
    textureOffsetU = textureOffsetV = 0.0f;
    eye[0] = eye[1] = eye[2] = 0.0f;
    target[0] = target[1] = 0.0f, target[2] = -1.0f;
}
