// The drawing members of the 3D context on the desktop, as stand-ins until the
// 3D back end on OpenGL is built: the camera and cull settings are stored as
// the shared members keep them, objects are built, loaded and kept as
// everywhere, and nothing is drawn or projected.  The meshes' renderer batches belong to the
// software renderer, which this program does not have: a mesh records none.
#include "objects3d/mesh_object_x.h"
#include "objects3d/object_loading.h"
#include "objects3d/revovavi3d.h"

void Revovavi3D::ApplyMatrix() { UpdateMatrix(); }
void Revovavi3D::ClearZBuffer() {}
void Revovavi3D::SetCullMode(int mode) { cullMode = static_cast<std::int8_t>(mode); }

void Revovavi3D::SetupCamera(float nearValue, float farValue, float fieldOfView) {
    SetCameraFields(nearValue, farValue, fieldOfView);
    SetLookAt(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f);
}

int Revovavi3D::SetLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
    eye[0] = eyeX, eye[1] = eyeY, eye[2] = eyeZ;
    target[0] = targetX, target[1] = targetY, target[2] = targetZ;
    ResetStack();
    return 1;
}

void Revovavi3D::DrawMesh(MeshObjectX&, int, int, float, int) {}
void Revovavi3D::DrawObject(int, int, int, float, int) {}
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

// Textures come with the drawing on OpenGL; until then a scene keeps none.
std::int32_t MakeSceneTexture(const RgbaImage&, std::uint32_t) { return -1; }

void MeshObject::ReturnBatches() { batchIds.count = 0; }
bool MeshObjectX::BatchesStale() const { return false; }
void MeshObjectX::RecordBatches() {}
std::int32_t FreeMeshBatchCount() { return 0; }
