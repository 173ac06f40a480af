// A program on the simulated handheld that draws built 3D objects, for the
// golden-frame tests: it starts the engine as a translated program does, draws
// four frames through the 3D commands, flipping after each, and ends.  Its
// first argument is a folder for the picture it writes and loads; a second,
// such as "640x480", is the screen size the project asks for (320 x 240
// without it):
//   frame 1   a coloured cube and pyramid overlapping under the depth test,
//             placed with push, move, rotate, scale and pop
//   frame 2   a textured object with the sprite's colour key, turned and
//             tilted, beside the same object untextured
//   frame 3   cull modes 0, 1 and -1 side by side, each object a strip facing
//             the camera and a fan facing away
//   frame 4   a far object drawn over a near one after the depth clear
#include <array>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <string>

#include "gfx2d/commands2d.h"
#include "objects3d/commands3d.h"
#include "objects3d/revovavi3d.h"
#include "runtime/engine_singletons.h"
#include "runtime/error_state.h"
#include "runtime/frame_flip.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/objects3d/frames_program_scenes.h"
#include "tests/support/frames_program_start.h"

namespace {

using framesprogram::BuildCube;
using framesprogram::Camera;
using framesprogram::DrawPlaced;
using framesprogram::Ground;

constexpr std::uint32_t kKey = 0x8000FF;

// A pyramid on a square base, a vertex colour per corner.
void BuildPyramid(int slot) {
    BeginObject3D(slot);
    const float apex[3] = {0, 1.5f, 0};
    const float base[4][3] = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
    const std::uint32_t colours[4] = {0x2080FF, 0x20FF80, 0xFF8020, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) {
        const float(&a)[3] = base[i];
        const float(&b)[3] = base[(i + 1) % 4];
        NewStrip3D();
        AddVertex3D(a[0], a[1], a[2], 0, 0, colours[i]);
        AddVertex3D(b[0], b[1], b[2], 0, 0, colours[(i + 1) % 4]);
        AddVertex3D(apex[0], apex[1], apex[2], 0, 0, 0x808080);
    }
    EndObject3D();
}

void DepthTestedObjects() {
    Ground();
    Camera();
    BuildCube(1);
    BuildPyramid(2);
    DrawPlaced(1, -0.6, 0, 0, 1, {{30, 0, 1, 0}, {20, 1, 0, 0}});
    // Stretched upward: a scale of its own on the pushed level.
    PushMatrix3D();
    MoveMatrix3D(0.9, -0.8, 0.8);
    ScaleMatrix3D(1.4, 1.6, 1.4);
    RotateMatrix3D(-25, 0, 1, 0);
    DrawObjectFrame3D(2, 0);
    PopMatrix3D();
    // A small cube behind both, seen only where they leave it free.
    DrawPlaced(1, 2.6, 1.4, -3, 0.8);
}

// A quad of texture coordinates 0..1 (v from the bottom), white, tilted.
void BuildTexturedQuad(int slot) {
    BeginObject3D(slot);
    AddVertex3D(-1, -1, 0, 0, 0, 0xFFFFFF);
    AddVertex3D(1, -1, 0, 1, 0, 0xFFFFFF);
    AddVertex3D(-1, 1, 0, 0, 1, 0xFFFFFF);
    AddVertex3D(1, 1, 0, 1, 1, 0xFFFFFF);
    EndObject3D();
}

void TexturedObject(const std::string& picture) {
    Ground();
    LOADSPRITE(BasicString(picture.c_str()), 4);
    Camera();
    BuildTexturedQuad(3);
    SelectTexture3D(4, -1);
    DrawPlaced(3, -1.3, 0.5, 0, 1.2, {{-30, 0, 1, 0}, {15, 0, 0, 1}});
    // Tilted back: the texture in perspective, its key colour left out.
    DrawPlaced(3, 1.5, 0, -0.5, 1.3, {{-60, 1, 0, 0}});
    SelectTexture3D(-1, -1);
    DrawPlaced(3, 0, -1.6, 1, 0.5);
}

// Left half a strip facing the camera (red to yellow), right half a fan
// facing away (blue to cyan).
void BuildTwoFacedObject(int slot) {
    BeginObject3D(slot);
    AddVertex3D(-1, -1, 0, 0, 0, 0x0000FF);
    AddVertex3D(0, -1, 0, 0, 0, 0x0000FF);
    AddVertex3D(-1, 1, 0, 0, 0, 0x00FFFF);
    AddVertex3D(0, 1, 0, 0, 0, 0x00FFFF);
    g3D->AddControlVertex(2);
    AddVertex3D(0.1, 0, 0, 0, 0, 0xFF0000);
    AddVertex3D(0.1, 1, 0, 0, 0, 0xFFFF00);
    AddVertex3D(1, 1, 0, 0, 0, 0xFFFF00);
    AddVertex3D(1, -1, 0, 0, 0, 0xFF0000);
    AddVertex3D(0.1, -1, 0, 0, 0, 0xFF0000);
    EndObject3D();
}

void CullModes() {
    Ground();
    SetupCamera3D(1, 100, 60);
    LookAt3D(0, 0, 6, 0, 0, 0);
    BuildTwoFacedObject(5);
    const double modes[3] = {0, 1, -1};
    for (int i = 0; i < 3; ++i) {
        SetCullMode3D(modes[i]);
        DrawPlaced(5, -2.3 + 2.3 * i, 0, 0, 1);
    }
}

void DepthClear() {
    Ground();
    Camera();
    BuildCube(1);
    BuildPyramid(2);
    DrawPlaced(1, -0.8, 0, 2, 1, {{40, 0, 1, 0}});
    ClearZBuffer3D();
    // Farther away, but drawn over the near cube.
    DrawPlaced(2, 0.6, -0.5, -2, 1.5);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    // A 32 x 32 picture: a checker of two greens, a white border and a
    // key-coloured disc.
    const std::string picture = folder + "/checker.bmp";
    gfxtest::WriteBmpFile(picture, 32, 32, [](int x, int y) -> std::uint32_t {
        if ((x - 20) * (x - 20) + (y - 12) * (y - 12) < 30) return kKey;
        if (x == 0 || y == 0 || x == 31 || y == 31) return 0xFFFFFF;
        if (y < 4) return 0x0000C0;  // a band along the picture's top rows
        return ((x / 8 + y / 8) % 2) ? 0x40C040 : 0x206020;
    });

    int width = 320, height = 240;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) return 2;
    testsupport::StartFramesProgram(argc, argv, "objects3d", width, height);
    DepthTestedObjects();
    CmdFlipFrame();
    TexturedObject(picture);
    CmdFlipFrame();
    CullModes();
    CmdFlipFrame();
    DepthClear();
    CmdFlipFrame();
    std::remove(picture.c_str());
    RaiseErrorAndEnd();
}
