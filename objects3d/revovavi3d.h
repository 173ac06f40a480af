// Revovavi3D: the one 3D context of the engine.  It keeps the object slots, the
// 16-level matrix stack, the camera, the cull mode and a few render switches,
// and a pointer to the 2D graphics context whose viewport and sprites the 3D code
// uses.  Start-up creates it right after the network session record; nothing
// releases it, so it lives until the process ends.
//
// This is the beginning of the class: construction, the per-frame flag and the
// camera and switch fields.  The object slots and the 3D operations follow with
// the 3D subsystem.
#pragma once

#include <cstdint>

class OpenGLRevovavi;

class Revovavi3D {
public:
    explicit Revovavi3D(OpenGLRevovavi* context2D);
    virtual ~Revovavi3D();

    // Stores the low 8 bits of value when they differ from the stored flag.
    void SetFrameFlag(int value);

    float frustumPlanes[6][4] = {};
    std::uint8_t shadowPass = 0;
    std::int8_t cullMode = 0;
    std::int32_t stackIndex = 0;
    float textureOffsetU = 0.0f, textureOffsetV = 0.0f;
    std::uint8_t lightMask = 0;
    std::uint8_t environmentMap = 0;
    OpenGLRevovavi* context2D = nullptr;
    std::uint8_t shadowLight = 0;
    float up[3] = {0.0f, 1.0f, 0.0f};
    float eye[3] = {};
    float target[3] = {};
    float cullTangent = 0.0f;
    float nearPlane = 0.0f, farPlane = 0.0f;
    std::int32_t normalMode = 2;
};

// Command-level 3D state: the texture mode passed with every 3D texture bind.
extern std::int32_t texture3DMode;
// Stores the mode, truncated toward zero.
void SetTextureMode3D(double mode);
