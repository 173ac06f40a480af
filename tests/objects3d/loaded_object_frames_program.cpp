// A program on the simulated handheld that draws loaded 3D objects, for the
// golden-frame tests: it starts the engine as a translated program does,
// writes object files into the folder given as its first argument, loads them
// through the 3D commands and draws five frames, flipping after each:
//   frame 1   an animated binary object of three frames drawn at frames 0, 1,
//             -1 and 3 (the last two clamped to 0 and 2)
//   frame 2   a text object with normals and a colour per face
//   frame 3   a scene of three objects (binary, text, binary) and a picture
//   frame 4   a built cube
//   frame 5   the same cube saved, loaded into another slot and drawn there:
//             the same picture as frame 4
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "objects3d/commands3d.h"
#include "runtime/error_state.h"
#include "runtime/frame_flip.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/objects3d/frames_program_scenes.h"
#include "tests/objects3d/object_file_bytes.h"
#include "tests/support/frames_program_start.h"

namespace {

using objfiletest::AssembleDdd;
using objfiletest::DddFrame;
using objfiletest::DddContents;
using framesprogram::BuildCube;
using framesprogram::Camera;
using framesprogram::DrawPlaced;
using framesprogram::Ground;

int Load(const std::string& name, int slot) {
    BasicString variable(name.c_str());
    return static_cast<int>(LoadObject3D(variable, slot));
}

void WriteText(const std::string& path, const char* text) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

// A strip of four corners, one colour each, in three frames: a square, a tall
// narrow one, and a trapezoid (the same items, other bytes).
DddContents AnimatedQuad() {
    DddContents s;
    s.colours = {0xFFFFFFFEu, 0x2020FF, 0x20FF20, 0xFF4020, 0x20FFFF};
    s.pairs = {0, 0, 0, 0, 1, 0, 0, 1, 1, 1};
    const std::vector<objfiletest::DddItem> square = {
        {0, 0, 0, 0, 0}, {0, 0, 0, 5, 1}, {255, 0, 0, 5, 2}, {0, 255, 0, 5, 3}, {255, 255, 0, 5, 4}};
    std::vector<objfiletest::DddItem> trapezoid = square;
    trapezoid[1].x = 80, trapezoid[2].x = 175;
    s.frames.push_back(DddFrame{{127.5f, 127.5f, 0}, {2.0f / 255, 2.0f / 255, 1}, square, {}});
    s.frames.push_back(DddFrame{{127.5f, 127.5f, 0}, {1.0f / 255, 3.0f / 255, 1}, square, {}});
    s.frames.push_back(DddFrame{{127.5f, 127.5f, 0}, {2.4f / 255, 2.0f / 255, 1}, trapezoid, {}});
    return s;
}

void AnimatedObject(const std::string& folder) {
    Ground();
    Camera();
    testsupport::WriteFileBytes(folder + "/animated.ddd", AssembleDdd(AnimatedQuad()));
    Load(folder + "/animated.ddd", 1);
    const int frames[4] = {0, 1, -1, 3};
    for (int i = 0; i < 4; ++i) DrawPlaced(1, -3.3 + 2.2 * i, 0, 0, 0.9, {}, frames[i]);
}

// A pyramid on a square base: four sides as fans with a colour each and the
// base as one fan of four corners, normals along the faces.
const char* kPyramidText =
    "DDDA 1.1\n"
    "# corners of the texture\n"
    "3 0 0 1 0 0.5 1\n"
    "5\n"
    "255 64 64 3  0 0 1 1 4 2\n"
    "64 255 64 3  1 0 2 1 4 2\n"
    "64 64 255 3  2 0 3 1 4 2\n"
    "255 255 64 3  3 0 0 1 4 2\n"
    "160 160 160 4  3 0 2 1 1 2 0 0\n"
    "1\n"
    "5\n"
    "-1 0 1  0 0.5 1\n"
    "1 0 1  1 0.5 0\n"
    "1 0 -1  0 0.5 -1\n"
    "-1 0 -1  -1 0.5 0\n"
    "0 1.6 0  0 1 0\n";

void TextObject(const std::string& folder) {
    Ground();
    Camera();
    WriteText(folder + "/pyramid.txt", kPyramidText);
    Load(folder + "/pyramid.txt", 2);
    DrawPlaced(2, 0, -0.8, 0, 1.6, {{35, 0, 1, 0}, {12, 1, 0, 0}});
}

// Three objects in one scene, each placed by its own coordinates.
void ThreeObjectScene(const std::string& folder) {
    Ground();
    Camera();
    const std::string scene = folder + "/scene";
    ::mkdir(scene.c_str(), 0755);
    DddContents left = AnimatedQuad();
    left.frames.resize(1);
    left.frames[0].offset[0] = 350;  // x from -2.7 to -0.7
    DddContents back = AnimatedQuad();
    back.frames.erase(back.frames.begin());
    back.frames.resize(1);
    back.frames[0].offset[2] = 2;  // z = -2
    testsupport::WriteFileBytes(scene + "/left.ddd", AssembleDdd(left));
    testsupport::WriteFileBytes(scene + "/back.ddd", AssembleDdd(back));
    WriteText(scene + "/right.txt",
              "DDDA 1.0 0 2 255 255 255 3 0 0 1 0 2 0  255 128 0 3 0 0 2 0 3 0 "
              "1 4 1 -1 0 3 -1 0 3 1 0 1 1 0");
    gfxtest::WriteBmpFile(scene + "/stripes.bmp", 8, 8, [](int x, int) -> std::uint32_t { return x % 2 ? 0xFFFFFF : 0; });
    WriteText((scene + "/three.ddw").c_str(),
              ";DDW\n[textures]\ncount=1\n1=stripes.bmp\n"
              "[objects]\ncount=3\n1=left.ddd\n2=right.txt\n3=back.ddd\n1ta=1\n");
    Load(scene + "/three.ddw", 3);
    DrawPlaced(3, 0, 0, 0, 1, {{-15, 0, 1, 0}});
}

void DrawCube(int slot) {
    Ground();
    Camera();
    DrawPlaced(slot, 0, 0, 0, 1.4, {{30, 0, 1, 0}, {25, 1, 0, 0}});
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    testsupport::StartFramesProgram(argc, argv, "objects3d");
    AnimatedObject(folder);
    CmdFlipFrame();
    TextObject(folder);
    CmdFlipFrame();
    ThreeObjectScene(folder);
    CmdFlipFrame();
    BuildCube(4);
    DrawCube(4);
    CmdFlipFrame();
    SaveObject3D(BasicString((folder + "/cube.ddd").c_str()), 4);
    Load(folder + "/cube.ddd", 5);
    DrawCube(5);
    CmdFlipFrame();
    RaiseErrorAndEnd();
}
