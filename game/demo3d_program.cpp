// The 3D test program of the desktop build, as translated from its BASIC
// source: a yard scene and objects loaded from binary and text object files
// (game/demo3d_media, beside the program), a camera, two GL lights, linear fog,
// a cel-shaded ship with its outline, a bump-mapped box, the ship again
// through a GLSL shader slot, the objects' shadows from the effect light of
// shadows, and points, lines, the axes and the wire shapes of the collision
// commands.  Everything moves with the frame number, not the clock, so every
// run draws the same frames.
//
// Words on the command line switch parts off, for the picture tests:
// "noshadow", "nofog", "nolights", "noshader".  Escape (or the window's close)
// ends it.
#include <cstring>

#include "game/demo3d_program.h"
#include "gfx2d/commands2d.h"
#include "objects3d/collision_commands.h"
#include "objects3d/commands3d.h"
#include "platform/platform_roles.h"
#include "runtime/engine_startup.h"
#include "runtime/string/basic_string.h"

namespace {

BasicNumber frame = 0;
BasicNumber shadows = 1, fog = 1, lights = 1, shader = 1;
BasicNumber shaderLoaded = 0;

// The command line holds the word.
BasicNumber Switch(const char* word) { return std::strstr(gCommandLine.CStr(), word) ? 0 : 1; }

BasicNumber Rgb(int r, int g, int b) { return static_cast<BasicNumber>(r + g * 256 + b * 65536); }

void LoadMedia() {
    BasicString name;
    name.AssignText("demo3d_media/yard.ddw");
    LoadObject3D(name, 1);
    name.AssignText("demo3d_media/ship.txt");
    LoadObject3D(name, 2);
    name.AssignText("demo3d_media/box.ddd");
    LoadObject3D(name, 3);
    LOADSPRITE(BasicString("demo3d_media/bricks.bmp"), 10);
    // The default-key form makes a normal map of the height map.
    CmdLoadSpriteDefaultKey(BasicString("demo3d_media/bumps.bmp"), 11);
    shaderLoaded = LoadShader3D(5, BasicString("demo3d_media/glow.vs"), BasicString("demo3d_media/glow.fs"));
}

// The ship, turning and breathing between its two frames, at (x, y, z) and
// the size given.
void DrawShip(BasicNumber x, BasicNumber y, BasicNumber z, BasicNumber size) {
    PushMatrix3D();
    MoveMatrix3D(x, y, z);
    ScaleMatrix3D(size, size, size);
    RotateMatrix3D(frame * 3, 0, 1, 0);
    RotateMatrix3D(20, 1, 0, 0);
    const BasicNumber phase = (static_cast<int>(frame) % 40) / 40.0;
    DrawObject3D(2, 0, 1, phase, 1);
    PopMatrix3D();
}

void DrawBox(BasicNumber x, BasicNumber y, BasicNumber z) {
    PushMatrix3D();
    MoveMatrix3D(x, y, z);
    RotateMatrix3D(frame * -2 + 30, 0, 1, 0);
    DrawObjectFrame3D(3, 0);
    PopMatrix3D();
}

void DrawYard() {
    SelectTexture3D(-1, -1);
    DrawObjectFrame3D(1, 0);
}

void DrawScene() {
    SetupCamera3D(1, 300, 60);
    LookAt3D(0, 70, 130, 0, 5, 0);
    // The objects' front faces are clockwise.
    SetCullMode3D(1);
    if (lights != 0) {
        SetLight3D(0, Rgb(200, 200, 190), 0, 0, 0, -0.4, -1, -0.3, 180);
        SetLight3D(1, Rgb(255, 150, 60), -70, 40, 60, 0, 0, 0, 120);
    }
    if (fog != 0) SetFog3D(Rgb(110, 120, 140), 0, 110, 260);
    else SetFog3D(-1, 0, 0, 0);

    DrawYard();

    // The cel-shaded ship with its outline.
    SetLight3D(-2, Rgb(255, 255, 255), 60, 120, 120, 0, 0, 0, 1);
    DrawShip(-45, 22, 25, 1);
    SetLight3D(-2, 0, 0, 0, 0, 0, 0, 0, 0);

    // The bump-mapped box: colour map and normal map.
    SelectTexture3D(10, 11);
    SetLight3D(-1, Rgb(255, 255, 255), 80, 60, 120, 0, 0, 0, 1);
    DrawBox(45, 0, 25);
    SetLight3D(-1, 0, 0, 0, 0, 0, 0, 0, 0);
    SelectTexture3D(-1, -1);

    // The ship through the shader slot.
    if (shader != 0 && shaderLoaded != 0) {
        UseShader3D(5);
        SetShaderValue3D(BasicString("glow"), 0.5 + 0.5 * ((static_cast<int>(frame) % 20) / 20.0));
    }
    DrawShip(0, 40, -50, 2);
    UseShader3D(-1);

    // Markers: points, lines, the axes, the wire shapes of the collision tests.
    DrawPoint3D(-90, 10, -60, 12, Rgb(255, 255, 0));
    DrawPoint3D(-80, 10, -60, 6, Rgb(0, 255, 255));
    DrawLine3D(-100, 2, -80, -60, 30, -80, 3, Rgb(255, 0, 255));
    DrawLine3D(-100, 30, -80, -60, 2, -80, 1, Rgb(255, 255, 255));
    DrawAxes3D(-75, 0, -40);
    SphereCollision3D(1, 0, 6, 0, 36, 0);
    BoxCollision3D(3, 0, 45, 8, 25, 24, 18);

    // Shadows: the casters again under the effect light of shadows.
    if (shadows != 0) {
        SetLight3D(-3, Rgb(255, 255, 255), 60, 160, 90, 0, 0, 0, 1);
        DrawShip(-45, 22, 25, 1);
        DrawBox(45, 0, 25);
        SetLight3D(-3, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    SetFog3D(-1, 0, 0, 0);
    for (int light = 0; light < 2; ++light) SetLight3D(light, 0, 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace

[[noreturn]] void Demo3dProgram() {
    shadows = Switch("noshadow");
    fog = Switch("nofog");
    lights = Switch("nolights");
    shader = Switch("noshader");
    LoadMedia();
    for (;;) {
        DrawScene();
        End3D();
        CmdPrintText(BasicString("3D test"), 8, 8);
        CmdFlipFrame();
        frame = frame + 1;
    }
}
