// The 3D commands of the BASIC program.
//
// Each command converts its BASIC numbers (toward zero to int; to unsigned for
// colours, a negative number giving 0, or its two's-complement bits on the
// desktop; rounded to float; a flag is 1 for any number but 0) and calls the
// one 3D context g3D, or the 2D context for the viewport, sprites and text.
// End3D on the desktop first ends a running shadow pass.  Without a 3D
// context a command does nothing and answers 0.  The command layer keeps the
// texture chosen for 3D drawing (bound again before every object is drawn, as
// 2D drawing may bind another) and the cull mode that a billboard restores.
// Per frame the flip calls SetTextureMode3D (0).
//
// The light, fog, shading-ramp, axes, line, point, text, billboard, shader and
// projection commands convert their arguments all the same and hand them to
// members that draw nothing in the software-drawing builds.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

class NumArray;
class ByteArray;

// Command-level state.
extern std::int32_t texture3DA;
extern std::int32_t texture3DB;
extern std::int32_t texture3DMode;
extern std::int32_t savedCullMode;

// The conversions of the commands, by themselves.
namespace cmd3d {
// A colour or packed value: toward zero to 32 bits unsigned; 2^32 and above
// give 0xFFFFFFFF; a negative number gives 0, or on the desktop the low 32
// bits of its two's complement (-1 gives 0xFFFFFFFF).
std::uint32_t UnsignedOf(BasicNumber value);
// 0 for 0, 1 above 0, -1 below 0 and for NaN.
int CullModeOf(BasicNumber value);
// A line width or point size: below 1 gives 1, above 512 gives 512.
float ClampedWidth(BasicNumber value);
// The sprite number of a billboard: the low 16 bits, signed.
int BillboardSprite(BasicNumber sprite);
// The shading ramp of an array: byte i = UnsignedOf(array(i) x 255), low 8
// bits, for i below the size of the first dimension.
void ShadeRampBytes(NumArray& array, ByteArray& bytes);
}  // namespace cmd3d

void End3D();
void SetTextureMode3D(BasicNumber mode);
void SelectTexture3D(BasicNumber a, BasicNumber b);
void SetTextureOffset3D(BasicNumber u, BasicNumber v);
void SetEyeLight3D(BasicNumber light, BasicNumber colour);
void SetLight3D(BasicNumber light, BasicNumber colour, BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber dx,
                BasicNumber dy, BasicNumber dz, BasicNumber angle);
void DrawAxes3D(BasicNumber x, BasicNumber y, BasicNumber z);
void SetNormalMode3D(BasicNumber mode);
void BeginObject3D(BasicNumber slot);
void AddVertex3D(BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber u, BasicNumber v, BasicNumber colour);
void NewStrip3D();
void EndObject3D();
// The slot's first mesh written as a binary object file: 1 written, 0 not.
BasicNumber SaveObject3D(const BasicString& name, BasicNumber slot);
void DrawObject3D(BasicNumber slot, BasicNumber frameA, BasicNumber frameB, BasicNumber factor, BasicNumber mode);
void DrawObjectFrame3D(BasicNumber slot, BasicNumber frame);
void SetUpVector3D(BasicNumber x, BasicNumber y, BasicNumber z);
void LookAt3D(BasicNumber eyeX, BasicNumber eyeY, BasicNumber eyeZ, BasicNumber targetX, BasicNumber targetY,
              BasicNumber targetZ);
void RotateMatrix3D(BasicNumber angle, BasicNumber x, BasicNumber y, BasicNumber z);
void SetCullMode3D(BasicNumber value);
void DrawBillboard3D(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber size);
void SetFog3D(BasicNumber colour, BasicNumber mode, BasicNumber start, BasicNumber end);
// The three variables are set only when the projection answers; these builds
// project nothing, so they keep their values.
void WorldToScreen3D(BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber& screenX, BasicNumber& screenY,
                     BasicNumber& depth);
void ScreenToWorld3D(BasicNumber screenX, BasicNumber screenY, BasicNumber depth, BasicNumber& x, BasicNumber& y,
                     BasicNumber& z);
void DrawText3D(const BasicString& text, BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber size);
void ClearZBuffer3D();
void DrawLine3D(BasicNumber x1, BasicNumber y1, BasicNumber z1, BasicNumber x2, BasicNumber y2, BasicNumber z2,
                BasicNumber width, BasicNumber colour);
void DrawPoint3D(BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber size, BasicNumber colour);
void PopMatrix3D();
void SetEnvironmentMap3D(BasicNumber on);
void UseShader3D(BasicNumber slot);
BasicNumber LoadShader3D(BasicNumber slot, const BasicString& vertexFile, const BasicString& fragmentFile);
void SetShaderValue3D(const BasicString& name, BasicNumber value);
// The array becomes 3 x 9: per corner x, y, z, u, v, colour, nx, ny, nz of
// triangle `face` (counted over the slot's meshes in frame `frame`); all zero
// when there is no such triangle.
void GetFace3D(BasicNumber slot, BasicNumber frame, BasicNumber face, NumArray& array);
BasicNumber CountFaces3D(BasicNumber slot);
void SetupCamera3D(BasicNumber nearValue, BasicNumber farValue, BasicNumber fieldOfView);
void MoveMatrix3D(BasicNumber x, BasicNumber y, BasicNumber z);
void ScaleMatrix3D(BasicNumber x, BasicNumber y, BasicNumber z);
void PushMatrix3D();
// Loads an object or scene file into the slot: 1 loaded, 0 not.  The name is
// first resolved through the media archive, in place: the variable then holds
// the name of the file that was read (a temporary file for a member of the
// archive).  A name found nowhere leaves the slot as it was.
BasicNumber LoadObject3D(BasicString& name, BasicNumber slot);
void SetShadeRamp3D(NumArray& array);
void AppendMatrix3D(NumArray& array);

