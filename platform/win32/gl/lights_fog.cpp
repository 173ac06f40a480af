// The eight fixed-function lights, the effect light and fog (see render3d.h).
//
// A light number from 0 up drives GL light (n mod 8); a negative one sets the
// effect light that object drawing uses: -1 bump mapping, -3 stencil shadows
// (which also starts or ends the shadow pass), any other cel shading.  The
// spot value chooses the kind of GL light: 0 (or NaN) off, 180 directional,
// above 90 a point light, else a spot light with that cut-off.  Positions and
// directions are taken in the model-view space current at the call, normally
// the camera's.  Colours are 0xBBGGRR.
#include <GL/gl.h>

#include <cmath>

#include "objects3d/revovavi3d.h"

namespace {

void Components(std::uint32_t colour, float (&out)[4]) {
    out[0] = static_cast<float>(colour & 255) / 255.0f;
    out[1] = static_cast<float>((colour >> 8) & 255) / 255.0f;
    out[2] = static_cast<float>((colour >> 16) & 255) / 255.0f;
    out[3] = 1.0f;
}

// Scales to unit length when the squared length is above 1e-7.
void Normalise3(float& x, float& y, float& z) {
    const float squared = x * x + y * y + z * z;
    if (!(static_cast<double>(squared) > 1e-7)) return;
    const float length = std::sqrt(squared);
    x /= length, y /= length, z /= length;
}

}  // namespace

void Revovavi3D::SetLight(int light, std::uint32_t colour, float x, float y, float z, float dx, float dy, float dz,
                          float angle, int debug) {
    // A spot value that is no number switches the light off.
    if (std::isnan(angle)) angle = 0.0f;
    if (light < 0) {
        shadowLight = angle != 0.0f ? 1 : 0;
        shadowLightPos[0] = x, shadowLightPos[1] = y, shadowLightPos[2] = z;
        float c[4];
        Components(colour, c);
        for (int k = 0; k < 3; ++k) shadowLightColour[k] = c[k];
        if (light == -3) {
            shadowLightKind = kShadowLight;
            SetFrameFlag(angle != 0.0f ? 1 : 0);
        } else {
            shadowLightKind = light == -1 ? kBumpLight : kCelLight;
        }
        return;
    }
    const int i = light % 8;
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + i);
    if (angle == 0.0f) {
        glDisable(id);
        lightMask = static_cast<std::uint8_t>(lightMask & ~(1u << i));
        if (lightMask == 0) glDisable(GL_LIGHTING);
        return;
    }
    float c[4];
    Components(colour, c);
    const float position[4] = {x, y, z, 1.0f};
    float direction[4] = {dx, dy, dz, 0.0f};
    glEnable(GL_LIGHTING);
    glEnable(id);
    lightMask = static_cast<std::uint8_t>(lightMask | (1u << i));
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const float noSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const bool allZero = x == 0.0f && y == 0.0f && z == 0.0f && dx == 0.0f && dy == 0.0f && dz == 0.0f;
    bool spot = false;
    if (allZero) {
        const float fromZ[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        glLightfv(id, GL_POSITION, fromZ);
        glLightfv(id, GL_DIFFUSE, c);
        glLightfv(id, GL_SPECULAR, noSpecular);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
    } else if (angle == 180.0f) {
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        float v[4] = {-dx, -dy, -dz, 0.0f};
        Normalise3(v[0], v[1], v[2]);
        glLightfv(id, GL_POSITION, v);
        glLightfv(id, GL_DIFFUSE, c);
        glLightfv(id, GL_SPECULAR, noSpecular);
    } else if (angle > 90.0f) {
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        glLightfv(id, GL_POSITION, position);
        glLightfv(id, GL_DIFFUSE, c);
        glLightfv(id, GL_SPECULAR, c);
    } else {
        spot = true;
        glLightf(id, GL_SPOT_CUTOFF, angle);
        Normalise3(direction[0], direction[1], direction[2]);
        glLightfv(id, GL_POSITION, position);
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        glLightfv(id, GL_DIFFUSE, c);
        glLightfv(id, GL_SPECULAR, c);
    }
    glPopMatrix();
    if (debug && !allZero) {
        const float at[3] = {x, y, z};
        DrawPoint(at, 0x80C8FF, 40.0f);
        if (spot) {
            const float to[3] = {x + 500.0f * direction[0], y + 500.0f * direction[1], z + 500.0f * direction[2]};
            DrawLine(at, to, 0x6CAAE1, 3.0f);
        }
    }
}

void Revovavi3D::SetEyeLight(int light, std::uint32_t colour) {
    SetLight(light, colour, eye[0], eye[1], eye[2], -eye[0], -eye[1], -eye[2], 180.0f, 0);
}

void Revovavi3D::SetFog(std::uint32_t colour, int mode, float start, float end) {
    if (colour == 0xFFFFFFFFu) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    if (mode != 0) {
        glFogi(GL_FOG_MODE, GL_EXP);
        glFogf(GL_FOG_DENSITY, start);
    } else {
        glFogi(GL_FOG_MODE, GL_LINEAR);
        if (start == 0.0f && end == 0.0f) {
            start = nearPlane;
            end = farPlane;
        }
        glFogf(GL_FOG_START, start);
        glFogf(GL_FOG_END, end);
    }
    float c[4];
    Components(colour, c);
    c[3] = 0.0f;
    glFogfv(GL_FOG_COLOR, c);
}
