// A program on the simulated handheld that draws with the polygon and frame
// commands, for the golden-frame tests: it starts the engine as a translated
// program does, draws three frames, flipping after each, and ends.  Its first
// argument is a folder for the pictures it writes and loads:
//   frame 1   coloured polygons (shaded fans, one cut by a viewport)
//   frame 2   textured polygons (plain, modulated, turned, repeating, keyed)
//   frame 3   animation frames turned, zoomed and stretched, with their key
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gfx2d/commands2d.h"
#include "runtime/error_state.h"
#include "runtime/frame_flip.h"
#include "runtime/program_end.h"
#include "tests/gfx2d/picture_writer.h"
#include "tests/support/frames_program_start.h"

namespace {

std::string gFolder;

// A 24-bit BMP in the picture folder; colour(x, y) is 0xBBGGRR.
std::string Picture(const char* name, int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
    const std::string path = gFolder + "/" + name;
    gfxtest::WriteBmpFile(path, w, h, colour);
    return path;
}

constexpr std::uint32_t kKey = 0x8000FF;

void Stripes() {
    for (int i = 0; i < 16; ++i)
        CmdFillRect(i * 20, 0, 20, 240, static_cast<double>(((i * 13) & 0xFF) | (((i * 7) & 0x3F) << 8) | 0x300000));
}

void Vertex(int x, int y, double u, double v, std::uint32_t colour) { CmdAddPolygonVertex(x, y, u, v, colour); }

void ColouredPolygons() {
    Stripes();
    CmdBeginPolygon(-1);
    Vertex(70, 10, 0, 0, 0x0000FF);
    Vertex(10, 110, 0, 0, 0x00FF00);
    Vertex(130, 110, 0, 0, 0xFF0000);
    CmdEndPolygon();
    // A hexagon fanned from its first corner, one colour per corner.
    const int hex[6][2] = {{220, 15}, {170, 40}, {170, 95}, {220, 120}, {270, 95}, {270, 40}};
    const std::uint32_t colours[6] = {0xFFFFFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF};
    CmdBeginPolygon(-1);
    for (int i = 0; i < 6; ++i) Vertex(hex[i][0], hex[i][1], 0, 0, colours[i]);
    CmdEndPolygon();
    // Slivers meeting in one point, given counter-clockwise on the screen (y
    // down): the left end first below the point, the right end first above it.
    for (int i = 0; i < 12; ++i) {
        const int x = 35 + (i % 6) * 9, y = i < 6 ? 235 : 125;
        const std::uint32_t colour = 0x0080FF * (i % 3) + 0x404040;
        CmdBeginPolygon(-1);
        Vertex(60, 180, 0, 0, 0xFFFFFF);
        if (y > 180) {
            Vertex(x, y, 0, 0, colour);
            Vertex(x + 3, y, 0, 0, 0x202020);
        } else {
            Vertex(x + 3, y, 0, 0, 0x202020);
            Vertex(x, y, 0, 0, colour);
        }
        CmdEndPolygon();
    }
    // A polygon larger than the viewport it is drawn in, coordinates relative
    // to the viewport's corner.
    CmdSetViewport(150, 140, 150, 90);
    CmdFillRect(0, 0, 150, 90, 0x202020);
    CmdBeginPolygon(-1);
    Vertex(-40, -30, 0, 0, 0x00C0FF);
    Vertex(30, 150, 0, 0, 0xC000FF);
    Vertex(200, 60, 0, 0, 0x40FF40);
    CmdEndPolygon();
}

// Sprite 2 on the rectangle (x0, y0)..(x1, y1), u from 0 to uRight picture
// pixels, v over the picture's 32 rows; colours at the top-left, bottom-left,
// bottom-right and top-right corners.
void TexturedRect(int x0, int y0, int x1, int y1, int uRight, const std::uint32_t (&colours)[4]) {
    CmdBeginPolygon(2);
    Vertex(x0, y0, 0, 0, colours[0]);
    Vertex(x0, y1, 0, 32, colours[1]);
    Vertex(x1, y1, uRight, 32, colours[2]);
    Vertex(x1, y0, uRight, 0, colours[3]);
    CmdEndPolygon();
}

void TexturedPolygons(const std::string& picture) {
    Stripes();
    LOADSPRITE(BasicString(picture.c_str()), 2);
    const std::uint32_t white = 0xFFFFFF;
    // The whole picture, the same modulated by a colour at each corner, and a
    // strip that repeats the picture three times across.
    TexturedRect(10, 10, 138, 74, 64, {white, white, white, white});
    TexturedRect(160, 10, 288, 74, 64, {0x0000FF, 0x00FF00, 0xFF0000, white});
    TexturedRect(10, 200, 310, 232, 192, {white, white, white, white});
    // A turned quad and a triangle cut from the picture's middle.
    CmdBeginPolygon(2);
    Vertex(60, 90, 0, 0, white);
    Vertex(20, 150, 0, 32, white);
    Vertex(80, 190, 64, 32, white);
    Vertex(120, 130, 64, 0, white);
    CmdEndPolygon();
    CmdBeginPolygon(2);
    Vertex(150, 100, 16, 8, white);
    Vertex(150, 180, 16, 24, 0x80FFFF);
    Vertex(230, 180, 48, 24, white);
    CmdEndPolygon();
}

void TurnedFrames(const std::string& strip) {
    Stripes();
    CmdLoadAnimation(BasicString(strip.c_str()), 3, 16, 16);
    const double angles[] = {0, 30, 90, 135, 200, 315};
    for (int i = 0; i < 6; ++i) CmdBlitAnimFrameRotZoom(3, i % 4, 10 + i * 50, 10, angles[i], 1);
    const double zooms[] = {0.5, 1.5, 2.5, 3.5};
    for (int i = 0; i < 4; ++i) CmdBlitAnimFrameRotZoom(3, i, 20 + i * 75, 70, angles[i + 1], zooms[i]);
    CmdBlitAnimFrameScaled(3, 0, 10.2, 150, 32, 32);
    CmdBlitAnimFrameScaled(3, 1, 60, 150.5, 64, 20);
    CmdBlitAnimFrameScaled(3, 2, 140, 140, 20, 90);
    CmdBlitAnimFrameScaled(3, 3, 180, 160, 130, 70);
}

}  // namespace

int main(int argc, char** argv) {
    gFolder = argc > 1 ? argv[1] : "/tmp";
    // A 64 x 32 picture: a checker of two blues with a yellow diagonal band, an
    // orange frame and key-coloured holes.
    const std::string picture = Picture("texture.bmp", 64, 32, [](int x, int y) -> std::uint32_t {
        if ((x - 40) * (x - 40) + (y - 10) * (y - 10) < 20) return kKey;
        if (x == 0 || y == 0 || x == 63 || y == 31) return 0x0080FF;
        if (std::abs(x - 2 * y) < 3) return 0x00FFFF;
        return ((x / 8 + y / 8) % 2) ? 0xC04000 : 0x803000;
    });
    // Four 16 x 16 frames side by side: a letter-like mark on a coloured
    // ground, key-coloured corners.
    const std::string strip = Picture("strip.bmp", 64, 16, [](int x, int y) -> std::uint32_t {
        const int frame = x / 16, fx = x % 16;
        if ((fx < 3 || fx > 12) && (y < 3 || y > 12)) return kKey;
        if (fx >= 4 && fx <= 6 && y >= 3) return 0xFFFFFF;
        if (y >= 3 && y <= 5 && fx >= 4 && fx <= 11) return 0x000000;
        const std::uint32_t grounds[4] = {0x2020E0, 0x20C020, 0xE04020, 0x20C0E0};
        return grounds[frame];
    });

    testsupport::StartFramesProgram(argc, argv, "polygons");
    ColouredPolygons();
    CmdFlipFrame();
    TexturedPolygons(picture);
    CmdFlipFrame();
    TurnedFrames(strip);
    CmdFlipFrame();
    std::remove(picture.c_str());
    std::remove(strip.c_str());
    RaiseErrorAndEnd();
}
