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
// The members are implemented by role: graphics_context.cpp (construction,
// destruction, the viewport with the fixed 2D state, the size queries, the
// release of sprites and backgrounds), gl_window.cpp (the window, the GL
// context and full screen), frame_present.cpp (the present, the frame limiter
// and the message pump), gl_extensions.cpp (the extension entry points) and
// drawing_stand_ins.cpp (the drawing members, which draw nothing yet).
#pragma once

#include <cstdint>

#include "files/grow_array.h"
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

// An off-screen target on a framebuffer object.
struct FramebufferTarget {
    std::uint32_t framebuffer;
    std::uint32_t depthBuffer;
    std::int32_t width;  // texture size; 0 = no usable framebuffer
    std::int32_t height;
    std::int32_t sprite;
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

    // ---- drawing (drawing_stand_ins.cpp: nothing is drawn yet) ----
    void BindSpriteTexture(int sprite, int secondSprite, int mipmapped);
    void BlitSprite(int sprite, float x, float y);
    void BlitSpriteScaled(int sprite, float x, float y, float w, float h);
    void BlitSpriteRotZoom(int sprite, float x, float y, float angle, float zoom);
    void SetAnimFrameSize(int sprite, int frameWidth, int frameHeight);
    void BlitAnimFrame(int sprite, int frame, float x, float y);
    void BlitAnimFrameRotZoom(int sprite, int frame, float x, float y, float angle, float zoom);
    void BlitAnimFrameScaled(int sprite, int frame, float x, float y, float w, float h);
    void BlitBackground(int slot);
    void BlitSprite3D(int sprite, float x, float y, float z, float size);
    void BeginPolygon(int sprite);
    void AddPolygonVertex(int x, int y, float u, float v, std::uint32_t colour);
    void FlushPolygon();
    void PlotPixel(float x, float y, std::uint32_t colour);
    std::uint32_t ReadPixel(int x, int y);
    void PlotLine(float x1, float y1, float x2, float y2, std::uint32_t colour);
    void FillRect(float x, float y, float w, float h, std::uint32_t colour);
    int CaptureSprite(int sprite, int x, int y, int w, int h);
    void CaptureBackground(int slot);
    void PrintText(int slot, const char* text, float x, float y, float z = 0.0f);
    void PrintText3D(int slot, const char* text, float x, float y, float z, float size);
    int LoadSpriteImage(int sprite, const char* fileName, std::uint32_t key, bool normalMap = false);
    int LoadBackgroundImage(int slot, const char* fileName);
    int LoadFontImage(int slot, const char* fileName);
    void LoadBuiltinFont(int slot);
    void SetColourKey(std::uint32_t colour);
    std::int8_t TestSpriteCollision(int a, int b, int xa, int ya, int xb, int yb);
    std::int8_t TestAnimCollision(int a, int frameA, int xa, int ya, int b, int frameB, int xb, int yb);
    void CreateOffscreenTarget(std::uint32_t target, int sprite, int w, int h);
    void SelectOffscreenTarget(std::uint32_t target);
    void ReleaseOffscreenTarget();
    int SaveScreenImage(const char* fileName);
    int SaveSpriteImage(int sprite, const char* fileName);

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

// The blend mode of the drawing (the blend-mode command, the fade and the
// frame reset): factor 0 plain, positive adding, negative mixing, and the
// context's alpha min(|factor|, 1) as the alpha of the white drawing colour.
void ApplyBlendFactor(float factor);

// The window procedure of the main window (win32_frame_flip.cpp).
std::intptr_t MainWindowProc(hostcommon::WindowId window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam);
