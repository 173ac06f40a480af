// The fixed-function lights, the effect light and fog, read back from GL.
#include <cmath>

#include "tests/platform_win32/gl/render3d_test_support.h"

namespace {

using render3dtest::FreshCamera;

// The array starts zeroed, so any component GL does not write reads as 0.
std::array<float, 4> LightVector(int light, GLenum what) {
    std::array<float, 4> v{};
    glGetLightfv(GL_LIGHT0 + light, what, v.data());
    return v;
}

float LightValue(int light, GLenum what) {
    float v = 0;
    glGetLightfv(GL_LIGHT0 + light, what, &v);
    return v;
}

TEST(Lights3D, EachKindOfLightReadsBack) {
    Revovavi3D& c = FreshCamera();
    const float nan = std::nanf("");
    struct Case {
        int number;
        std::uint32_t colour;
        float x, y, z, dx, dy, dz, spot;
        int light;
        std::array<float, 4> position;
        float cutoff;
        bool specular;
    };
    // In each case, w = 0 in the expected position marks a directional light and w = 1 a
    // positioned one. A spot angle above 90, as with 90.5, reads back as cut-off 180, while
    // exactly 90 is kept.
    const Case cases[] = {
        // Directional: shines along the direction, from its negation.
        {0, 0x0000FF, 5, 5, 5, 0, 0, -2, 180, 0, {0, 0, 1, 0}, 180, false},
        // Number 9 is light 1; a point light.
        {9, 0xFF0000, 1, 2, 3, 0, 0, 0, 90.5f, 1, {1, 2, 3, 1}, 180, true},
        // A spot light at exactly 90.
        {2, 0x00FF00, 1, 2, 3, 0, -3, 0, 90, 2, {1, 2, 3, 1}, 90, true},
        // All zero: from +z, no specular light.
        {3, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 45, 3, {0, 0, 1, 0}, 180, false},
    };
    for (const Case& k : cases) {
        c.SetLight(k.number, k.colour, k.x, k.y, k.z, k.dx, k.dy, k.dz, k.spot, 0);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + k.light)) << k.number;
        EXPECT_TRUE(c.lightMask & (1 << k.light));
        const auto position = LightVector(k.light, GL_POSITION);
        // The tolerance leaves room for the normalisation, which turns the direction (0, 0, -2)
        // into the position (0, 0, 1, 0).
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(position[i], k.position[i], 1e-6) << k.number << " " << i;
        EXPECT_EQ(LightValue(k.light, GL_SPOT_CUTOFF), k.cutoff) << k.number;
        const auto diffuse = LightVector(k.light, GL_DIFFUSE);
        // The low byte of the colour is red and bits 16 to 23 are blue. For example, 0x0000FF
        // gives a diffuse of 1, 0, 0.
        EXPECT_FLOAT_EQ(diffuse[0], (k.colour & 255) / 255.0f);
        EXPECT_FLOAT_EQ(diffuse[2], ((k.colour >> 16) & 255) / 255.0f);
        const auto specular = LightVector(k.light, GL_SPECULAR);
        EXPECT_EQ(specular[0] + specular[1] + specular[2] > 0, k.specular) << k.number;
    }
    // The spot direction (0, -3, 0) for light 2 must come back with length 1.
    const auto direction = LightVector(2, GL_SPOT_DIRECTION);
    EXPECT_NEAR(direction[1], -1.0f, 1e-6) << "normalised";
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));

    // Off one by one: lighting stays while any light is on.
    for (int light : {0, 1, 2}) {
        // All-zero arguments switch a light off. GL_LIGHTING stays on until the last light goes.
        c.SetLight(light, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + light));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    }
    // A spot value that is no number switches the light off too.
    c.SetLight(3, 0xFFFFFF, 1, 1, 1, 0, 0, 0, nan, 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    // With lights 0 to 3 all off, the mask is empty and lighting is disabled together with the
    // last light.
    EXPECT_EQ(c.lightMask, 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint depth = 0;
    // A depth of 1 shows that SetLight left the modelview stack as it found it.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

TEST(Lights3D, PositionsAreTakenInTheCameraSpaceOfTheCall) {
    Revovavi3D& c = FreshCamera();
    c.SetLookAt(0, 0, 10, 0, 0, 0);
    c.SetLight(0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 120, 0);
    c.SetLight(1, 0xFFFFFF, 1, 0, 0, 0, 0, 0, 120, 0);
    // GL keeps positions in eye space.
    EXPECT_NEAR(LightVector(1, GL_POSITION)[2], -10.0f, 1e-5);
    // The default light sits at the eye, shining toward the origin.
    c.SetEyeLight(4, 0x808080);
    const auto p = LightVector(4, GL_POSITION);
    EXPECT_NEAR(p[3], 0.0f, 1e-6);
    EXPECT_NEAR(p[2], 1.0f, 1e-5);
    // Switches off the three lights this test turned on.
    for (int i : {0, 1, 4}) c.SetLight(i, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

TEST(Lights3D, TheDebugMarkerLeavesLightingOn) {
    Revovavi3D& c = FreshCamera();
    // The final 1 is what the test name calls the debug marker. Drawing it must leave lighting on
    // and the draw state clean.
    c.SetLight(5, 0xFFFFFF, 0, 0, -10, 0, 0, -1, 30, 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    render3dtest::ExpectCleanDrawState(1.0f);
    c.SetLight(5, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

TEST(Lights3D, NegativeNumbersSetTheEffectLight) {
    Revovavi3D& c = FreshCamera();
    struct Case {
        int number;
        std::uint8_t kind;
    };
    // -1 gives the bump light, -2 and -7 the cel light, and -3 the shadow light.
    for (const Case& k : {Case{-1, Revovavi3D::kBumpLight}, Case{-2, Revovavi3D::kCelLight},
                          Case{-7, Revovavi3D::kCelLight}, Case{-3, Revovavi3D::kShadowLight}}) {
        c.SetLight(k.number, 0x3366FF, 1, 2, 3, 9, 9, 9, 1, 0);
        EXPECT_EQ(c.shadowLight, 1);
        EXPECT_EQ(c.shadowLightKind, k.kind) << k.number;
        EXPECT_EQ(c.shadowLightPos[2], 3.0f);
        // 0x3366FF has FF in the low byte, which is red, so channel 0 is 1 and channel 2 is 0x33 /
        // 255.
        EXPECT_FLOAT_EQ(c.shadowLightColour[0], 0xFF / 255.0f);
        EXPECT_FLOAT_EQ(c.shadowLightColour[2], 0x33 / 255.0f);
        // Setting the effect light never touches the mask of fixed-function lights.
        EXPECT_EQ(c.lightMask, 0);
    }
    EXPECT_EQ(c.shadowPass, 1) << "-3 starts the shadow pass";
    c.SetLight(-3, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.shadowLight, 0);
    EXPECT_EQ(c.shadowPass, 0);
    // A NaN spot angle on -3 does not start the shadow pass again.
    c.SetLight(-3, 0, 0, 0, 0, 0, 0, 0, std::nanf(""), 0);
    EXPECT_EQ(c.shadowPass, 0);
}

TEST(Fog3D, ModesAndTheirDefaults) {
    Revovavi3D& c = FreshCamera();
    c.SetupCamera(2, 80, 60);
    struct Case {
        std::uint32_t colour;
        int mode;
        float a, b;
        bool on;
        GLint glMode;
        float start, end, density;
    };
    // A start or density of -1 marks a value the case does not check. With a mode of 0 and zero
    // distances, fog falls back to the camera's 2 and 80 set above. 0xFFFFFFFE still turns fog on,
    // while 0xFFFFFFFF turns it off.
    const Case cases[] = {
        {0x0000FF, 0, 0, 0, true, GL_LINEAR, 2, 80, -1},  {0x00FF00, 0, 5, 50, true, GL_LINEAR, 5, 50, -1},
        {0xFF0000, 1, 0.25f, 9, true, GL_EXP, -1, -1, 0.25f}, {0xFFFFFFFE, 0, 1, 2, true, GL_LINEAR, 1, 2, -1},
        {0xFFFFFFFF, 0, 1, 2, false, 0, -1, -1, -1},
    };
    for (const Case& k : cases) {
        c.SetFog(k.colour, k.mode, k.a, k.b);
        EXPECT_EQ(glIsEnabled(GL_FOG) != 0, k.on) << std::hex << k.colour;
        if (!k.on) continue;
        GLint mode = 0;
        glGetIntegerv(GL_FOG_MODE, &mode);
        EXPECT_EQ(mode, k.glMode);
        float v = 0;
        if (k.start >= 0) {
            glGetFloatv(GL_FOG_START, &v);
            EXPECT_EQ(v, k.start);
            glGetFloatv(GL_FOG_END, &v);
            EXPECT_EQ(v, k.end);
        }
        if (k.density >= 0) {
            glGetFloatv(GL_FOG_DENSITY, &v);
            EXPECT_EQ(v, k.density);
        }
        float colour[4];
        glGetFloatv(GL_FOG_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], (k.colour & 255) / 255.0f);
        // Whatever colour is given, the fog colour is read back with alpha 0.
        EXPECT_EQ(colour[3], 0.0f);
    }
}

}  // namespace
