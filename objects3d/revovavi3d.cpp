// The 3D context's construction and per-frame flag.
#include "objects3d/revovavi3d.h"

#include "runtime/numeric_convert.h"

std::int32_t texture3DMode = 0;

Revovavi3D::Revovavi3D(OpenGLRevovavi* context)
    : lightMask(0), context2D(context), normalMode(2) {
    stackIndex = 0;
    shadowPass = 0;
}

Revovavi3D::~Revovavi3D() = default;

void Revovavi3D::SetFrameFlag(int value) {
    std::uint8_t v = static_cast<std::uint8_t>(value & 0xFF);
    if (v != shadowPass) shadowPass = v;
}

void SetTextureMode3D(double mode) { texture3DMode = conv::ToInt(mode); }
