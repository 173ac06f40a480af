// The 3D commands (see commands3d.h).
#include "objects3d/commands3d.h"

#include <cmath>

#include "files/media_archive.h"
#include "gfx2d/commands2d.h"
#include "objects3d/revovavi3d.h"
#include "platform/graphics_context.h"
#include "runtime/array/byte_array.h"
#include "runtime/array/num_array.h"
#include "runtime/engine_log.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/numeric_convert.h"

// The texture pair that BindTexture3D hands to the 2D context before each object draw;
// SelectTexture3D sets both, and SetupCamera3D resets both to -1.
std::int32_t texture3DA = -1;
std::int32_t texture3DB = -1;
std::int32_t texture3DMode = 0;
// The cull mode the program last chose through SetCullMode3D. DrawBillboard3D forces -1 for its
// sprite and then restores this value, and SetupCamera3D resets it to 0.
std::int32_t savedCullMode = 0;

namespace {

// Converters from the BASIC number type to the int, unsigned and float arguments that the 3D
// context takes.
int I(BasicNumber v) { return conv::ToInt(static_cast<double>(v)); }
std::uint32_t U(BasicNumber v) { return cmd3d::UnsignedOf(v); }
float F(BasicNumber v) { return conv::ToFloat(static_cast<double>(v)); }

// Called by SelectTexture3D and by both draw commands, so the current selection and mode are in
// force when an object is drawn; it does nothing without a 2D context.
void BindTexture3D() {
    if (g3D && g3D->context2D) g3D->context2D->BindSpriteTexture(texture3DA, texture3DB, texture3DMode);
}

// The static points that the point and line commands hand on by address.
float gPointFrom[3], gPointTo[3];

}  // namespace

// ---- conversions -------------------------------------------------------------

std::uint32_t cmd3d::UnsignedOf(BasicNumber value) {
    // The build flag decides which of the two unsigned conversions applies to the value, and with
    // it how negative colours turn into bits.
    const double v = static_cast<double>(value);
    return build::kUnsignedKeepsNegativeBits ? conv::ToUIntKeepingNegativeBits(v) : conv::ToUInt(v);
}

// Only the sign counts: 2.5 gives 1, -0.1 gives -1, and only an exact 0 gives 0.
int cmd3d::CullModeOf(BasicNumber value) {
    if (value == 0) return 0;
    return value > 0 ? 1 : -1;
}

// Limits line widths and point sizes to 1 .. 512: 0.5 becomes 1, 1000 becomes 512, and 3.7 passes
// as 3.7f.
float cmd3d::ClampedWidth(BasicNumber value) {
    if (value < 1) return 1.0f;
    if (value > 512) return 512.0f;
    return F(value);
}

// Keeps the low 16 bits of the integer and reads them as signed: 40000 gives -25536, 65535 gives
// -1, and 65536 gives 0.
int cmd3d::BillboardSprite(BasicNumber sprite) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(I(sprite))));
}

// Sizes the byte array to the first dimension of the number array. Each element is scaled by 255
// and only its low 8 bits are kept, so 1.0 gives 255 and 2.0 (510) wraps to 254. Only index i of
// the first dimension is read.
void cmd3d::ShadeRampBytes(NumArray& array, ByteArray& bytes) {
    const int n = array.Size(0);
    bytes.Dim(static_cast<BasicNumber>(n));
    for (int i = 0; i < n; ++i) {
        const BasicNumber scaled = array.At(i, 0, 0, 0) * static_cast<BasicNumber>(255.0);
        bytes.Data()[i] = static_cast<std::uint8_t>(UnsignedOf(scaled) & 0xFF);
    }
}

// ---- commands ----------------------------------------------------------------

void End3D() {
    // A shadow pass left running would keep colour writes off for the 2D
    // drawing that follows (a score printed after the 3D scene).
    if (build::kViewportEndsShadowPass && g3D) g3D->SetFrameFlag(0);
    // Runs after the shadow flag is cleared, so the 2D viewport change is the last step.
    if (g3D && g3D->context2D) g3D->context2D->SetViewport(0, 0, 0, 0);
}

void SetTextureMode3D(BasicNumber mode) { texture3DMode = I(mode); }

void SelectTexture3D(BasicNumber a, BasicNumber b) {
    texture3DA = I(a);
    texture3DB = I(b);
    BindTexture3D();
}

void SetTextureOffset3D(BasicNumber u, BasicNumber v) {
    if (g3D) g3D->SetTextureOffset(F(u), F(v));
}

void SetEyeLight3D(BasicNumber light, BasicNumber colour) {
    if (g3D) g3D->SetEyeLight(I(light), U(colour));
}

void SetLight3D(BasicNumber light, BasicNumber colour, BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber dx,
                BasicNumber dy, BasicNumber dz, BasicNumber angle) {
    if (g3D)
        g3D->SetLight(I(light), U(colour), F(x), F(y), F(z), F(dx), F(dy), F(dz), F(angle), gProjectOptions.debug);
}

void DrawAxes3D(BasicNumber x, BasicNumber y, BasicNumber z) {
    if (g3D) g3D->DrawAxes(F(x), F(y), F(z));
}

void SetNormalMode3D(BasicNumber mode) {
    // The C++ remainder keeps the sign: 4 gives 1, but -1 stays -1.
    if (g3D) g3D->normalMode = I(mode) % 3;
}

void BeginObject3D(BasicNumber slot) {
    if (g3D) g3D->BeginObject(I(slot), 1);
}

void AddVertex3D(BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber u, BasicNumber v, BasicNumber colour) {
    if (g3D) g3D->AddVertex(F(x), F(y), F(z), F(u), F(v), U(colour));
}

void NewStrip3D() {
    if (g3D) g3D->AddControlVertex(1);
}

void EndObject3D() {
    if (g3D) g3D->EndObject();
}

BasicNumber SaveObject3D(const BasicString& name, BasicNumber slot) {
    return g3D ? static_cast<BasicNumber>(g3D->SaveObject(name.CStr(), I(slot))) : 0;
}

// The texture is bound first so that this draw uses the current selection; the mode number becomes
// a bool.
void DrawObject3D(BasicNumber slot, BasicNumber frameA, BasicNumber frameB, BasicNumber factor, BasicNumber mode) {
    if (!g3D) return;
    BindTexture3D();
    g3D->DrawObject(I(slot), I(frameA), I(frameB), F(factor), conv::ToBool(static_cast<double>(mode)));
}

void DrawObjectFrame3D(BasicNumber slot, BasicNumber frame) {
    if (!g3D) return;
    BindTexture3D();
    // Draws one frame by passing it as both frames with a factor of 0.
    g3D->DrawObject(I(slot), I(frame), I(frame), 0.0f, 0);
}

void SetUpVector3D(BasicNumber x, BasicNumber y, BasicNumber z) {
    if (g3D) g3D->SetUpVector(F(x), F(y), F(z));
}

void LookAt3D(BasicNumber eyeX, BasicNumber eyeY, BasicNumber eyeZ, BasicNumber targetX, BasicNumber targetY,
              BasicNumber targetZ) {
    if (g3D) g3D->SetLookAt(F(eyeX), F(eyeY), F(eyeZ), F(targetX), F(targetY), F(targetZ));
}

void RotateMatrix3D(BasicNumber angle, BasicNumber x, BasicNumber y, BasicNumber z) {
    if (g3D) g3D->RotateMatrix(F(angle), F(x), F(y), F(z));
}

void SetCullMode3D(BasicNumber value) {
    if (!g3D) return;
    // Stored before it is applied, so that DrawBillboard3D can restore it.
    savedCullMode = cmd3d::CullModeOf(value);
    g3D->SetCullMode(savedCullMode);
}

void DrawBillboard3D(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber size) {
    if (!g3D) return;
    // Billboards are drawn with cull mode -1. Afterwards the mode is put back to savedCullMode,
    // not to whatever the context held before.
    g3D->SetCullMode(-1);
    if (g3D->context2D) g3D->context2D->BlitSprite3D(cmd3d::BillboardSprite(sprite), F(x), F(y), F(z), F(size));
    g3D->SetCullMode(savedCullMode);
}

void SetFog3D(BasicNumber colour, BasicNumber mode, BasicNumber start, BasicNumber end) {
    // The colour is cut to a 64-bit integer and used as 32 bits: -1 (no fog)
    // stays 0xFFFFFFFF.
    const auto bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(conv::ToInt64(static_cast<double>(colour))));
    if (g3D) g3D->SetFog(bits, I(mode), F(start), F(end));
}

void WorldToScreen3D(BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber& screenX, BasicNumber& screenY,
                     BasicNumber& depth) {
    if (!g3D) return;
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    // On a zero return the three outputs are left as they were.
    if (g3D->WorldToScreen(F(x), F(y), F(z), sx, sy, sz) == 0) return;
    screenX = sx, screenY = sy, depth = sz;
}

void ScreenToWorld3D(BasicNumber screenX, BasicNumber screenY, BasicNumber depth, BasicNumber& x, BasicNumber& y,
                     BasicNumber& z) {
    if (!g3D) return;
    const float height = g3D->context2D ? static_cast<float>(g3D->context2D->screenHeight) : 0.0f;
    float wx = 0.0f, wy = 0.0f, wz = 0.0f;
    // The screen y is flipped against the 2D height: with a height of 480, y 0 becomes 479.
    // Without a 2D context the height is 0, so y becomes -1 - y.
    if (g3D->ScreenToWorld(F(screenX), (height - 1.0f) - F(screenY), F(depth), wx, wy, wz) == 0) return;
    x = wx, y = wy, z = wz;
}

void DrawText3D(const BasicString& text, BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber size) {
    if (g3D && g3D->context2D)
        g3D->context2D->PrintText3D(gCurrentFontSlot, text.CStr(), F(x), F(y), F(z), F(size));
}

void ClearZBuffer3D() {
    if (g3D) g3D->ClearZBuffer();
}

void DrawLine3D(BasicNumber x1, BasicNumber y1, BasicNumber z1, BasicNumber x2, BasicNumber y2, BasicNumber z2,
                BasicNumber width, BasicNumber colour) {
    if (!g3D) return;
    // The coordinates go into the file's static arrays, whose addresses are passed on. Every point
    // or line command overwrites them.
    gPointFrom[0] = F(x1), gPointFrom[1] = F(y1), gPointFrom[2] = F(z1);
    gPointTo[0] = F(x2), gPointTo[1] = F(y2), gPointTo[2] = F(z2);
    g3D->DrawLine(gPointFrom, gPointTo, U(colour), cmd3d::ClampedWidth(width));
}

void DrawPoint3D(BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber size, BasicNumber colour) {
    if (!g3D) return;
    gPointFrom[0] = F(x), gPointFrom[1] = F(y), gPointFrom[2] = F(z);
    g3D->DrawPoint(gPointFrom, U(colour), cmd3d::ClampedWidth(size));
}

void PopMatrix3D() {
    if (g3D) g3D->PopMatrix();
}

void SetEnvironmentMap3D(BasicNumber on) {
    if (g3D) g3D->environmentMap = static_cast<std::uint8_t>(conv::ToBool(static_cast<double>(on)));
}

void UseShader3D(BasicNumber slot) {
    if (g3D) g3D->UseShader(static_cast<std::uint32_t>(I(slot)));
}

BasicNumber LoadShader3D(BasicNumber slot, const BasicString& vertexFile, const BasicString& fragmentFile) {
    if (!g3D) return 0;
    const int n = I(slot);
    // A slot number the program cannot have touches nothing.
    if (n < 0) return 0;
    // An empty name gives no shader of that kind.
    const char* vertex = vertexFile.CStr()[0] ? vertexFile.CStr() : nullptr;
    const char* fragment = fragmentFile.CStr()[0] ? fragmentFile.CStr() : nullptr;
    // Load errors are reported through WriteErrorLog; success is returned as 1, failure as 0.
    return g3D->LoadShader(static_cast<std::uint32_t>(n), vertex, fragment, WriteErrorLog) ? 1 : 0;
}

void SetShaderValue3D(const BasicString& name, BasicNumber value) {
    if (g3D) g3D->SetShaderUniform(name.CStr(), F(value));
}

void GetFace3D(BasicNumber slot, BasicNumber frame, BasicNumber face, NumArray& array) {
    // The array is dimensioned 3 x 9 before any check, so each return leaves it resized. Row i
    // holds corner i as x, y, z, u, v, colour, nx, ny, nz.
    array.Dim(3, 9);
    ObjectSlot* s = g3D ? g3D->Slot(I(slot)) : nullptr;
    // A missing slot or a negative face number returns here.
    if (!s || !(face >= 0)) return;
    const int f = I(frame);
    double total = 0.0;
    for (std::int32_t m = 0; m < s->meshes.count; ++m) {
        const MeshObjectX& mesh = s->meshes.items[m];
        // Meshes that lack this frame are skipped, and their faces take no numbers.
        if (f < 0 || f >= mesh.frames.count) continue;
        const GrowArray<BuildVertex>& v = mesh.frames.items[f].renderVertices;
        const std::int32_t n = v.count / 3;
        // Faces are numbered across meshes in order. With 4 triangles in mesh 0 and 6 in mesh 1,
        // face 5 fails the test at mesh 0 (0 + 4 <= 5), then passes at mesh 1 (4 + 6 > 5) with
        // local face 1: render vertices 3 to 5 of mesh 1.
        if (total + n > static_cast<double>(face)) {
            const std::int64_t local = conv::ToInt64(static_cast<double>(face) - total);
            for (int i = 0; i < 3; ++i) {
                const BuildVertex& c = v.items[3 * local + i];
                const double values[9] = {c.x, c.y, c.z, c.u, c.v, static_cast<double>(c.colour), c.nx, c.ny, c.nz};
                for (int j = 0; j < 9; ++j) array.At2(i, j) = static_cast<BasicNumber>(values[j]);
            }
            return;
        }
        total += n;
    }
}

// Counts frame 0 of each mesh only, so other frames may give GetFace3D a different total. The
// vertices are summed before the division: 7 and 5 vertices give 12 / 3 = 4, where counting each
// mesh alone would give 2 + 1.
BasicNumber CountFaces3D(BasicNumber slot) {
    ObjectSlot* s = g3D ? g3D->Slot(I(slot)) : nullptr;
    if (!s) return 0;
    std::int64_t vertices = 0;
    for (std::int32_t m = 0; m < s->meshes.count; ++m) {
        const MeshObjectX& mesh = s->meshes.items[m];
        if (mesh.frames.count > 0) vertices += mesh.frames.items[0].renderVertices.count;
    }
    return static_cast<BasicNumber>(vertices / 3);
}

// Besides the camera, this resets the cull mode, shadow light, light mask and texture selection.
// It binds no texture but keeps the texture mode.
void SetupCamera3D(BasicNumber nearValue, BasicNumber farValue, BasicNumber fieldOfView) {
    if (!g3D) return;
    g3D->SetupCamera(F(nearValue), F(farValue), F(fieldOfView));
    savedCullMode = 0;
    g3D->SetCullMode(0);
    g3D->shadowLight = 0;
    g3D->lightMask = 0;
    texture3DA = texture3DB = -1;
    if (g3D->context2D) g3D->context2D->BindSpriteTexture(-1, -1, texture3DMode);
}

void MoveMatrix3D(BasicNumber x, BasicNumber y, BasicNumber z) {
    if (g3D) g3D->MoveMatrix(F(x), F(y), F(z));
}

void ScaleMatrix3D(BasicNumber x, BasicNumber y, BasicNumber z) {
    if (g3D) g3D->ScaleMatrix(F(x), F(y), F(z));
}

void PushMatrix3D() {
    if (g3D) g3D->PushMatrix();
}

BasicNumber LoadObject3D(BasicString& name, BasicNumber slot) {
    if (!g3D) return 0;
    // The name is both input and output of the lookup, so the resolved path replaces the caller's
    // string before the load. A failed lookup returns 0 without loading.
    if (!ResolveMediaFile(DataArchive, name, name)) return 0;
    return static_cast<BasicNumber>(g3D->LoadObject(name.CStr(), I(slot)));
}

void SetShadeRamp3D(NumArray& array) {
    if (!g3D) return;
    ByteArray bytes;
    cmd3d::ShadeRampBytes(array, bytes);
    // The length passed is the first dimension of the number array, the same count ShadeRampBytes
    // sized the bytes to.
    g3D->SetShadeRamp(bytes.Data(), array.Size(0));
}

void AppendMatrix3D(NumArray& array) {
    if (g3D) g3D->AppendMatrix(array);
}
