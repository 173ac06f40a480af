// Draws the scenes of the desktop's 2D golden frames with the OpenGL graphics
// context, headless, and writes each as <folder>/<scene>.png (800 x 600, 8-bit
// RGB, read back from the back buffer).  Usage: desktop_frames_program <folder>
// <scene>...  The pictures the scenes draw are made here, in the folder.
//
// It runs on the engine's pinned clock (GAME_CLOCK_MS), so the background
// fade shows the same frames every run; with GAME_GL_NO_ALPHA=1 the frame
// buffer has no alpha and captures take their other path.
#include <GL/gl.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/media_archive.h"
#include "gfx2d/commands2d.h"
#include "gfx2d/image_files.h"
#include "host/win32/desktop_window.h"
#include "platform/graphics_context.h"
#include "platform/platform_roles.h"
#include "platform/win32/gl/gl_extensions.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "tests/gfx2d/picture_writer.h"

namespace {

std::string g_folder;
OpenGLRevovavi* g = nullptr;

std::string At(const std::string& name) { return g_folder + "/" + name; }

void WriteBmp(const std::string& name, int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
    gfxtest::WriteBmpFile(At(name), w, h, colour);
}
void WritePng(const std::string& name, int w, int h, const std::function<std::uint32_t(int, int)>& rgba) {
    gfxtest::WritePngFile(At(name), w, h, rgba);
}

void MakePictures() {
    // A sprite with a gradient, a transparent frame and a half-transparent bar.
    WritePng("sprite.png", 40, 24, [](int x, int y) -> std::uint32_t {
        if (x < 2 || y < 2 || x >= 38 || y >= 22) return 0;
        const std::uint32_t a = y >= 18 ? 0x80 : 0xFF;
        return std::uint32_t(x * 6) << 24 | std::uint32_t(y * 10) << 16 | std::uint32_t(255 - x * 6) << 8 | a;
    });
    // A red ring on the key colour 0x8000FF.
    WriteBmp("keyed.bmp", 24, 24, [](int x, int y) -> std::uint32_t {
        const int dx = x - 12, dy = y - 12, d = dx * dx + dy * dy;
        return d < 100 && d > 30 ? 0x0000FFu : 0x8000FFu;
    });
    // Four 16 x 16 frames in a row of two, two rows: each a colour with a bar
    // at its frame number's height.
    WriteBmp("strip.bmp", 32, 32, [](int x, int y) -> std::uint32_t {
        const int frame = (y / 16) * 2 + x / 16;
        const std::uint32_t colours[4] = {0x00FFFF, 0xFFFF00, 0xFF00FF, 0x00FF00};
        if (y % 16 == 3 + frame * 3) return 0x000000;
        return colours[frame];
    });
    // The built-in font at twice its size, on the key colour of fonts, black.
    RgbaImage builtin;
    builtin.BuildBuiltinFontImage();
    WriteBmp("font.bmp", 256, 128, [&](int x, int y) -> std::uint32_t {
        const std::uint8_t* p = builtin.Pixel(x / 2, y / 2);
        return p[3] == 0 ? 0u : std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    });
    WriteBmp("old.bmp", 800, 600, [](int x, int y) -> std::uint32_t {
        return ((x / 50 + y / 50) % 2 ? 0x2040C0u : 0xC04020u);
    });
    WriteBmp("new.bmp", 800, 600, [](int x, int) -> std::uint32_t { return std::uint32_t(x * 255 / 799) << 8; });
}

void Load() {
    g->LoadSpriteImage(1, At("sprite.png").c_str(), g->spriteKey);
    g->LoadSpriteImage(2, At("keyed.bmp").c_str(), g->spriteKey);
    g->LoadSpriteImage(3, At("strip.bmp").c_str(), g->spriteKey);
    g->SetAnimFrameSize(3, 16, 16);
    g->LoadFontImage(1, At("font.bmp").c_str());
    g->LoadBuiltinFont(0);
}

// A grey backdrop with a few coloured bands, so blending shows.
void Backdrop() {
    g->FillRect(0, 0, 800, 600, 0x404040);
    for (int i = 0; i < 8; ++i) g->FillRect(i * 100.0f, 0, 50, 600, 0x102030u * (i + 1));
}

void Blits() {
    Backdrop();
    g->BlitSprite(1, 10, 10);
    g->BlitSprite(1, 60.3f, 10.7f);               // rounded up to whole pixels
    g->BlitSpriteScaled(1, 120, 10, 120, 72);     // stretched
    g->BlitSpriteScaled(1, 300, 10, -80, 48);     // mirrored left to right
    g->BlitSpriteScaled(1, 320, 10, 80, -48);     // top to bottom
    g->BlitSpriteScaled(1, 500, 60, -80, -48);    // both: half a turn
    g->BlitSpriteRotZoom(1, 40, 150, 30, 1);
    g->BlitSpriteRotZoom(1, 160, 150, -45, 2);
    g->BlitSpriteRotZoom(1, 320, 150, 90, 0.5f);
    CmdBlitSpriteZoomed(1, 500, 200, 3, 2);       // zoomed about its centre
    CmdBlitSpriteZoomed(1, 650, 200, -2, 2);
    g->SetSmoothFiltering(0);
    g->BlitSpriteScaled(1, 20, 300, 200, 120);    // nearest neighbour
    g->SetSmoothFiltering(1);
    g->BlitSpriteScaled(1, 240, 300, 200, 120);   // filtered
    g->BlitSprite(70000, 0, 0);                   // outside the table: nothing
}

void Frames() {
    Backdrop();
    for (int f = 0; f < 4; ++f) g->BlitAnimFrame(3, f, 10.0f + f * 20, 10);
    g->BlitAnimFrame(3, 9, 100, 10);     // past the picture: samples outside
    g->BlitAnimFrame(3, -1, 130, 10);
    for (int f = 0; f < 4; ++f) g->BlitAnimFrameRotZoom(3, f, 20.0f + f * 60, 100, f * 30.0f, 2);
    g->BlitAnimFrameScaled(3, 2, 10, 200, 64, 40);
    g->BlitAnimFrameScaled(3, 2, 150, 200, -64, 40);  // one negative size: nothing
    g->SetAnimFrameSize(4, 16, 16);                   // no picture, zero columns
    g->BlitAnimFrame(4, 0, 300, 10);
}

void Keyed() {
    Backdrop();
    g->FillRect(0, 0, 400, 300, 0xF0F0F0);
    g->BlitSprite(2, 10, 10);
    g->BlitSpriteScaled(2, 50, 10, 192, 192);   // edges filled from the ring, not black
    g->SetSmoothFiltering(0);
    g->BlitSpriteScaled(2, 250, 10, 96, 96);
    g->SetSmoothFiltering(1);
}

void Text() {
    Backdrop();
    g->PrintText(0, "Built-in font: 0123456789 !?", 10, 10);
    g->PrintText(1, "Loaded 256x128", 10.2f, 40);
    g->PrintText(1, "\xC1\xE2\xE3", 10, 80);   // bytes above 127 wrap: "Abc"
    g->PrintText(5, "never loaded", 10, 120);
    ApplyBlendFactor(-0.5f);
    g->PrintText(1, "mixed", 10, 160);
    ApplyBlendFactor(0.0f);
}

void Primitives() {
    Backdrop();
    const float factors[3] = {0.0f, 0.6f, -0.6f};
    for (int m = 0; m < 3; ++m) {
        ApplyBlendFactor(factors[m]);
        const float x = 20.0f + m * 260;
        g->FillRect(x, 20, 200, 60, 0x0080FF);
        g->FillRect(x + 220, 100, -50, -40, 0xFF8000);
        g->PlotLine(x, 120, x + 200, 200, 0x00FF00);
        g->PlotLine(x, 200, x + 200, 200, 0xFFFFFF);
        for (int i = 0; i < 20; ++i) g->PlotPixel(x + i * 10, 220, 0xFFFF00);
        g->FillRect(x, 240, 60, 60, g->spriteKey);   // the key: alpha 0
        g->BlitSprite(1, x + 80, 240);
    }
    ApplyBlendFactor(0.0f);
}

// Polygons wind counter-clockwise on the screen to face the viewer; one
// given the other way round is culled like any back face.
void Polygons() {
    Backdrop();
    g->BeginPolygon(-1);
    g->AddPolygonVertex(60, 200, 0, 0, g->spriteKey);   // alpha 0
    g->AddPolygonVertex(200, 250, 0, 0, 0xFF0000);
    g->AddPolygonVertex(250, 60, 0, 0, 0x00FF00);
    g->AddPolygonVertex(50, 50, 0, 0, 0x0000FF);
    g->FlushPolygon();
    g->BeginPolygon(1);
    g->AddPolygonVertex(300, 200, 0, 24, 0xFFFFFF);
    g->AddPolygonVertex(550, 250, 40, 24, 0x8080FF);
    g->AddPolygonVertex(500, 50, 40, 0, 0xFFFFFF);
    g->AddPolygonVertex(300, 50, 0, 0, 0xFFFFFF);
    g->FlushPolygon();
    ApplyBlendFactor(0.5f);
    g->BeginPolygon(-1);
    for (int i = 0; i < 12; ++i) {
        const double a = -i * 3.14159265358979 / 6;
        g->AddPolygonVertex(static_cast<int>(650 + 100 * std::cos(a)), static_cast<int>(400 + 100 * std::sin(a)), 0, 0,
                            0x00FFFF);
    }
    g->FlushPolygon();
    g->FlushPolygon();   // the same polygon again: twice as bright
    ApplyBlendFactor(0.0f);
    g->BeginPolygon(-1);  // clockwise on the screen: culled
    g->AddPolygonVertex(50, 400, 0, 0, 0xFFFFFF);
    g->AddPolygonVertex(250, 400, 0, 0, 0xFFFFFF);
    g->AddPolygonVertex(150, 550, 0, 0, 0xFFFFFF);
    g->FlushPolygon();
}

// Draws into a target, leaves it and shows the sprite that took the drawing.
void Target() {
    Backdrop();
    g->CreateOffscreenTarget(0, 10, 100, 50);
    g->SelectOffscreenTarget(0);
    g->FillRect(0, 0, 100, 50, 0x0000C0);
    g->PrintText(0, "TARGET", 4, 4);
    g->BlitSprite(2, 60, 10);
    g->PlotLine(0, 49, 99, 0, 0x00FF00);
    g->ReleaseOffscreenTarget();
    g->BlitSprite(10, 300, 300);
    g->BlitSpriteScaled(10, 420, 300, 200, 100);
    g->SelectOffscreenTarget(5);   // never created: nothing changes
    g->FillRect(0, 0, 20, 20, 0xFFFFFF);
}

void TargetFallback() {
    GlEntryPoints saved = gGl;
    gGl.glGenFramebuffersEXT = nullptr;
    gGl.glBindFramebufferEXT = nullptr;
    Target();
    gGl = saved;
}

void Captures() {
    Backdrop();
    g->FillRect(0, 0, 160, 120, 0x203040);
    g->FillRect(20, 20, 40, 40, g->spriteKey);   // the key colour, alpha 0
    g->PrintText(0, "CAPTURE", 70, 50);
    g->CaptureSprite(20, 0, 0, 160, 120);
    g->SetSmoothFiltering(0);
    g->BlitSpriteScaled(20, 200, 150, 480, 360);
    g->CaptureSprite(21, -20, -20, 60, 60);   // clipped to the screen
    g->BlitSprite(21, 700, 20);
    g->CaptureBackground(6);
    g->FillRect(0, 0, 800, 600, 0);
    g->SetViewport(100, 100, 600, 400);
    g->BlitBackground(6);                     // from the viewport's corner
    g->SetViewport(0, 0, 0, 0);
}

// The frame of the cross-fade where the old and the new picture weigh most
// alike: the fade is run once to count its frames and again to keep that one.
std::vector<std::uint8_t> g_kept;
long g_keepFrame = -1;
void KeepFrame(long shown) {
    if (shown != g_keepFrame) return;
    int w = 0, h = 0;
    g_kept = win32host::LastShownFrame(w, h);
}

void SaveShown(const std::string& scene, const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> bgra(800 * 600 * 4);
    for (std::size_t i = 0; i < 800 * 600 && i * 3 + 2 < rgb.size(); ++i) {
        bgra[i * 4] = rgb[i * 3 + 2];
        bgra[i * 4 + 1] = rgb[i * 3 + 1];
        bgra[i * 4 + 2] = rgb[i * 3];
        bgra[i * 4 + 3] = 255;
    }
    SavePngFile(At(scene + ".png").c_str(), bgra.data(), 800, 600);
}

void FadeMiddle() {
    DataArchive = new MediaArchive();
    win32host::KeepShownFrames(true);
    WriteBmp("start.bmp", 800, 600, [](int x, int y) -> std::uint32_t { return ((x / 50 + y / 50) % 2 ? 0x2040C0u : 0xC04020u); });
    long first = win32host::FramesShown();
    g->LoadBackgroundImage(0, At("start.bmp").c_str());
    CmdFadeToBackground(BasicString(At("new.bmp").c_str()));
    const long frames = win32host::FramesShown() - first;
    g->LoadBackgroundImage(0, At("start.bmp").c_str());
    g->BlitBackground(0);
    first = win32host::FramesShown();
    g_keepFrame = first + frames / 2;
    win32host::SetFrameObserver(&KeepFrame);
    CmdFadeToBackground(BasicString(At("new.bmp").c_str()));
    win32host::SetFrameObserver(nullptr);
    SaveShown("fade_middle", g_kept);
    g->ReleaseBackground(0);
}

void SaveBackBuffer(const std::string& scene) {
    std::vector<std::uint8_t> rgb(800 * 600 * 3), top(800 * 600 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int y = 0; y < 600; ++y) std::memcpy(&top[y * 2400], &rgb[(599 - y) * 2400], 2400);
    SaveShown(scene, top);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: desktop_frames_program <folder> <scene>...\n");
        return 2;
    }
    ::setenv("GAME_HEADLESS", "1", 1);
    g_folder = argv[1];
    gProjectOptions = ProjectOptions{800, 600, 0, 60, 1, 0, 0};
    g = new OpenGLRevovavi();
    if (!g->InitScreen(nullptr, 800, 600, 0, 60, 0)) return 1;
    gGraphics = g;
    MakePictures();
    Load();
    const std::map<std::string, void (*)()> scenes = {
        {"blits", Blits},         {"frames", Frames},   {"keyed", Keyed},
        {"text", Text},           {"primitives", Primitives}, {"polygons", Polygons},
        {"target", Target},       {"target_fallback", TargetFallback}, {"captures", Captures},
        {"fade_middle", FadeMiddle}};
    for (int i = 2; i < argc; ++i) {
        const auto it = scenes.find(argv[i]);
        if (it == scenes.end()) {
            std::fprintf(stderr, "no scene %s\n", argv[i]);
            return 2;
        }
        g->SetViewport(0, 0, 0, 0);
        ApplyBlendFactor(0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        it->second();
        if (it->first != "fade_middle") SaveBackBuffer(it->first);
    }
    return 0;
}
