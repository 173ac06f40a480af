// OpenGLRevovavi on the desktop: the one graphics context of game_win32, which
// keeps the members of the shared 2D context but draws through OpenGL 1.1 in
// the window the context opens (host/win32/desktop_window.h).
//
// It owns the 65536 sprite records (each a one-level texture for 2D drawing
// and a mipmapped one for 3D, the power-of-two texture size and the picture
// size: the picture sits in the texture's lower left corner, its bottom row
// first, so texture coordinate (0, 0) is its bottom left pixel), the 8
// background slots as grids of up to 8 x 8 textured tiles, the 32 framebuffer
// targets, the drawing alpha, the viewport, the window, the frame clock and the
// screen.  Fonts are sprites 65504..65535 (font n is sprite 65504 + n); sprite
// 65503 keeps the screen corner of the off-screen fallback.
//
// Sprite, font, background and target numbers outside their tables (sprites
// 0..65535, fonts 0..31, backgrounds 0..7, targets 0..31) do nothing or answer
// empty in every member, so no call reaches memory outside the tables.
//
// The members are implemented by role: graphics_context.cpp (construction,
// destruction, the viewport with the fixed 2D state, the size queries, the
// release of sprites and backgrounds), gl_window.cpp (the window, the GL
// context and full screen), frame_present.cpp (the present, the frame limiter
// and the message pump), gl_extensions.cpp (the extension entry points),
// texture_upload.cpp (pictures into textures), picture_slots.cpp (loading
// sprites, fonts and backgrounds), sprite_drawing.cpp (texture binding,
// blits, animation frames, backgrounds, polygons), primitives.cpp (pixels,
// lines, rectangles, read-back, the blend mode and the captures),
// text_drawing.cpp, offscreen_targets.cpp, image_saving.cpp,
// sprites_in_space.cpp (billboards and text placed in the 3D scene) and
// sprite_collision.cpp (pixel-exact collision on alpha masks).
#pragma once

#include <cstdint>

#include "files/grow_array.h"
#include "gfx2d/rgba_image.h"
#include "host/common/message_queue.h"

// A textured vertex of the 2D drawing: x, y, z, then u, v (an interleaved
// array with a stride of 20 bytes).
struct TexVertex {
    float x, y, z, u, v;
};

// The desktop's per-sprite record.
struct SpriteInfo {
    std::uint32_t texture;     // one-level texture of 2D drawing, 0 = none
    std::uint32_t mipTexture;  // mipmapped variant of 3D drawing, 0 = none
    std::int16_t texWidth;     // power of two, -1 when released
    std::int16_t texHeight;
    std::int16_t width;        // the picture
    std::int16_t height;
    std::int16_t frameWidth;   // animation frame size (kept by a release)
    std::int16_t frameHeight;
};

// A background picture as a grid of tiles, indexed [column][row].
struct BackgroundSlot {
    std::int32_t tileTextures[8][8];
    std::int32_t texWidths[8][8];
    std::int32_t texHeights[8][8];
    std::int32_t tileWidths[8][8];
    std::int32_t tileHeights[8][8];
    std::int32_t columns;  // 0 = empty slot
    std::int32_t rows;
};

// An off-screen target on a framebuffer object (offscreen_targets.cpp).
struct FramebufferTarget {
    std::uint32_t framebuffer;
    std::uint32_t depthBuffer;
    std::int32_t width;  // texture size; 0 = no usable framebuffer
    std::int32_t height;
    std::int32_t sprite;
    std::uint8_t created;  // 1 once CreateOffscreenTarget made the target

    // Makes a w x h framebuffer with the texture as its colour and a 24-bit
    // depth buffer, checked complete while bound; 1 usable, else 0 with the
    // names released (the target then uses the fallback).
    int Create(int w, int h, std::uint32_t texture);
    // Binds the framebuffer and attaches the texture; 0 when not usable.
    int AttachTexture(std::uint32_t texture);
    // Back to the window's framebuffer; 0 when not usable.
    int Unbind();
    // Deletes the names; the record becomes all zero.
    void Release();
};

class OpenGLRevovavi {
public:
    static constexpr int kSpriteCount = 65536;
    static constexpr int kBackgroundCount = 8;
    static constexpr int kFontCount = 32;
    static constexpr int kTargetCount = 32;
    static constexpr int kFirstFontSprite = 65504;
    static constexpr int kTargetSaveSprite = 65503;
    static constexpr std::uint32_t kDefaultSpriteKey = 0x8000FF;

    OpenGLRevovavi();
    virtual ~OpenGLRevovavi();
    OpenGLRevovavi(const OpenGLRevovavi&) = delete;
    OpenGLRevovavi& operator=(const OpenGLRevovavi&) = delete;

    // ---- window and GL context (gl_window.cpp) ----
    // 1 with the window open and the context current on it, 0 when the window
    // cannot be made.
    int InitScreen(void* instance, int width, int height, int colourDepth, int framesPerSecond, int multisample);
    int EnterFullscreen();
    int EnterWindowMode();
    int LeaveFullscreen();
    int ChangeScreenMode(int width, int height, int colourDepth, int fullscreen);
    void CloseScreen();
    void SetFrameRateLimit(int framesPerSecond);

    // ---- the frame (frame_present.cpp) ----
    int PumpMessages();
    void StartFrameClock();
    double PresentFrame();
    // The frame clock in milliseconds.
    double ClockNow() const;

    // ---- viewport, sizes, the release of pictures (graphics_context.cpp) ----
    void SetViewport(int x, int y, int w, int h);
    void SetScreenSize(int w, int h);
    void QuerySpriteSize(int sprite, int& width, int& height);
    void QueryFontSize(int slot, int& width, int& height);
    void SetSmoothFiltering(int on);
    void ReleaseSprite(int sprite);
    void ReleaseBackground(int slot);

    // ---- texture binding and sprite drawing (sprite_drawing.cpp) ----
    // Binds sprite a (and b on a second unit) for drawing: with two sprites
    // the second goes to unit 0 and the first to unit 1; a negative a binds
    // nothing.  mipmapped picks the sprites' mipmapped textures; a table gives
    // the texture names instead, indexed by the two numbers.  Numbers outside
    // the sprite table (or the table) bind texture 0.
    void BindSpriteTexture(int a, int b, int mipmapped, const GrowArray<std::int32_t>* table = nullptr);
    // Min and mag filter of the bound texture from smoothFiltering.
    void ApplyTextureFilter();
    // One four-corner polygon; each corner is x, y, s, t.
    void DrawTexturedRect(const float (&corners)[4][4]);
    // Draws `vertices` in one call with the primitive mode; result 0.
    int DrawVertexArray(int mode);
    void BlitSprite(int sprite, float x, float y);
    void BlitSpriteScaled(int sprite, float x, float y, float w, float h);
    void BlitSpriteRotZoom(int sprite, float x, float y, float angle, float zoom);
    void SetAnimFrameSize(int sprite, int frameWidth, int frameHeight);
    void BlitAnimFrame(int sprite, int frame, float x, float y);
    void BlitAnimFrameRotZoom(int sprite, int frame, float x, float y, float angle, float zoom);
    void BlitAnimFrameScaled(int sprite, int frame, float x, float y, float w, float h);
    void BlitBackground(int slot);
    void SetColourKey(std::uint32_t colour);
    void BeginPolygon(int sprite);
    void AddPolygonVertex(int x, int y, float u, float v, std::uint32_t colour);
    void FlushPolygon();

    // ---- primitives and captures (primitives.cpp) ----
    void PlotPixel(float x, float y, std::uint32_t colour);
    // 0xBBGGRR of the back-buffer pixel at window pixel (x, y); 0 outside.
    std::uint32_t ReadPixel(int x, int y);
    void PlotLine(float x1, float y1, float x2, float y2, std::uint32_t colour);
    // Negative sizes extend left or up: (10, 10, -5, -5) fills x and y 6..10.
    void FillRect(float x, float y, float w, float h, std::uint32_t colour);
    // The sprite key as the frame buffer stores it, as 0xRRGGBB00 (0 when the
    // key is 0), worked out from the buffer's channel bits: nothing is drawn.
    std::uint32_t QuantizedColourKey();
    // Copies the screen rectangle, clipped to the screen, into the sprite;
    // 1 when something was copied.
    int CaptureSprite(int sprite, int x, int y, int w, int h);
    void CaptureBackground(int slot);

    // ---- text (text_drawing.cpp, sprites_in_space.cpp) ----
    void PrintText(int slot, const char* text, float x, float y, float z = 0.0f);
    void BlitSprite3D(int sprite, float x, float y, float z, float scale);
    void PrintText3D(int slot, const char* text, float x, float y, float z, float size);

    // ---- picture slots (picture_slots.cpp) ----
    int LoadSpriteImage(int sprite, const char* fileName, std::uint32_t key, bool normalMap = false);
    int LoadBackgroundImage(int slot, const char* fileName);
    int LoadFontImage(int slot, const char* fileName);
    void LoadBuiltinFont(int slot);
    void ReleaseAllSprites();

    // ---- collision (sprite_collision.cpp) ----
    std::int8_t TestSpriteCollision(int a, int b, int xa, int ya, int xb, int yb);
    std::int8_t TestAnimCollision(int a, int frameA, int xa, int ya, int b, int frameB, int xb, int yb);
    // Scans the screen rectangle x0 <= x < x1, y0 <= y < y1 for a pixel solid
    // in both pictures, whose top left pixels lie at (oxa, oya) and (oxb, oyb).
    bool TestPixelOverlap(int a, std::int64_t oxa, std::int64_t oya, int b, std::int64_t oxb, std::int64_t oyb,
                          std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
    // Reads the sprite's alpha into its mask unless it has one.
    void FetchSpriteAlpha(int sprite);

    // ---- off-screen targets (offscreen_targets.cpp) ----
    void CreateOffscreenTarget(std::uint32_t target, int sprite, int w, int h);
    void SelectOffscreenTarget(std::uint32_t target);
    void ReleaseOffscreenTarget();

    // ---- image saving (image_saving.cpp) ----
    int SaveScreenImage(const char* fileName);
    int SaveSpriteImage(int sprite, const char* fileName);
    // Saves the lower left w x h pixels of a block of B, G, R pixels (stride
    // pixels a row, rows bottom first): PNG for a name ending in ".png" in any
    // letter case, else BMP; pixels of the sprite key are singled out.
    int SaveImageFile(const char* fileName, const std::uint8_t* bgr, int w, int h, int stride, int rows);

    // The record of a sprite; null for a number outside the table.
    SpriteInfo* Info(int sprite) { return sprite >= 0 && sprite < kSpriteCount && sprites ? &sprites[sprite] : nullptr; }
    // The key that sprite loading takes (0xBBGGRR).
    std::uint32_t SpriteColourKey() const { return spriteKey; }

    GrowArray<TexVertex> vertices{128, 512};
    std::int32_t boundSprite = -1;
    std::int32_t boundSecond = -1;
    std::int32_t boundMipmapped = 0;
    SpriteInfo* sprites = nullptr;
    float alpha = 0.0f;
    FramebufferTarget targets[kTargetCount];
    std::int32_t currentTarget = -1;
    std::uint8_t* masks[kSpriteCount];
    BackgroundSlot backgrounds[kBackgroundCount];
    std::uint8_t smoothFiltering = 1;
    hostcommon::WindowId window = 0;
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t colourBits = 0;
    std::uint8_t fullscreen = 0;
    std::int32_t multisample = 0;
    std::int32_t viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    std::uint32_t spriteKey = kDefaultSpriteKey;
    std::uint32_t fontKey = 0;
    std::uint8_t glReady = 0;
    double clockBase = 0.0;
    double framePeriod = 0.0;
    double counterFrequency = 0.0;
    std::int32_t hasCounter = 0;
    void* instance = nullptr;
    // Non-zero while the process's one GL context serves this context.
    std::uintptr_t glContext = 0;
};

// What the 2D viewport and the 3D camera set-up both switch off: fog, point,
// line and polygon smoothing, the stencil test, point polygon offset,
// automatic and normalised normals, lighting.
void DisableSetUpSwitches();

// The blend mode of the drawing (the blend-mode command, the fade and the
// frame reset): factor 0 plain, positive adding, negative mixing, and the
// context's alpha min(|factor|, 1) as the alpha of the white drawing colour.
void ApplyBlendFactor(float factor);

// The window procedure of the main window (win32_frame_flip.cpp).
std::intptr_t MainWindowProc(hostcommon::WindowId window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam);
