// OpenGLRevovavi: the one graphics context of the software-drawing builds.
//
// It owns every 2D resource the BASIC program names by number (65536 sprites, 8
// background slots, 32 bitmap fonts, 32 off-screen targets) with the screen
// size, the viewport, the two colour keys, the blend alpha and the frame timing.
// The 2D commands and the frame flip work through this one object; pixels go
// through the back buffer of the program's screen (platform/screen_device.h),
// RGB565 surfaces and the software renderer.
//
// Members take sprite numbers 0..65535, background slots 0..7, font slots 0..31
// and targets 0..31; a number outside its table is ignored (or answers empty),
// so no call touches memory outside the tables.
//
// The members are implemented by role: graphics_context.cpp (construction and
// the tables), frame_present.cpp, primitives2d.cpp, sprites.cpp,
// offscreen_targets.cpp, polygons.cpp, text.cpp and image_saving.cpp.
#pragma once

#include <cstdint>

#include "gfx2d/bitmap_font.h"
#include "gfx2d/sprite_frames.h"
#include "gfx2d/surface565.h"

// The per-sprite record.  The texture handles are never set in the software
// builds; the texture size is what texture coordinates are normalised by, the
// width and height are the picture size the program sees in frame arithmetic.
struct SpriteInfo {
    std::uint32_t texture;
    std::uint32_t texture2;
    std::int16_t textureWidth;
    std::int16_t textureHeight;
    std::int16_t width;
    std::int16_t height;
    std::int16_t frameWidth;
    std::int16_t frameHeight;
};

// An off-screen target: the sprite that receives its drawing.
struct OffscreenTarget {
    std::int32_t sprite;
};

class OpenGLRevovavi {
public:
    static constexpr int kSpriteCount = 65536;
    static constexpr int kBackgroundCount = 8;
    static constexpr int kFontCount = 32;
    static constexpr int kTargetCount = 32;
    // The save buffer of the screen corner while a target is selected.
    static constexpr int kTargetSaveSprite = 65503;
    static constexpr std::uint32_t kDefaultSpriteKey = 0x8000FF;

    OpenGLRevovavi();
    virtual ~OpenGLRevovavi();
    OpenGLRevovavi(const OpenGLRevovavi&) = delete;
    OpenGLRevovavi& operator=(const OpenGLRevovavi&) = delete;

    // Screen set-up and the end of each frame (frame_present.cpp).  InitScreen
    // answers 1 with the screen open, 0 when the display could not be opened;
    // it records the size the screen has, which may not be the one asked for
    // (the handheld's is always 320 x 240).
    int InitScreen(void* instance, int width, int height, int colourDepth, int framesPerSecond, int multisample,
                   int fullscreen);
    double PresentFrame();
    void SetFrameRateLimit(int framesPerSecond);
    void StartFrameClock();
    // Dispatches the pending messages of the context's window (none on the
    // handheld); 1, so the program goes on.
    int PumpMessages();
    int EnterFullscreen();
    int LeaveFullscreen();
    // Where the screen records modes (the pocket device), stores each of
    // width, height and depth that is not 0; the display does not change, and
    // the full-screen value is not used.  The handheld changes nothing.
    void ChangeScreenMode(int width, int height, int colourDepth, int fullscreen);

    // Viewport and primitives (primitives2d.cpp).
    void SetViewport(int x, int y, int w, int h);
    void PlotPixel(float x, float y, std::uint32_t colour);
    std::uint32_t ReadPixel(int x, int y);
    void PlotLine(float x1, float y1, float x2, float y2, std::uint32_t colour);
    void FillRect(float x, float y, float w, float h, std::uint32_t colour);
    std::uint32_t QuantizedColourKey() const;
    void SetSmoothFiltering(bool smooth);

    // Sprites, backgrounds and collision (sprites.cpp).
    // normalMap: the OpenGL context's form; the software builds draw no normal
    // maps and load the picture as it is.
    int LoadSpriteImage(int sprite, const char* fileName, std::uint32_t key, bool normalMap = false);
    int LoadBackgroundImage(int slot, const char* fileName);
    void ReleaseSprite(int sprite);
    void ReleaseBackground(int slot);
    int CaptureSprite(int sprite, int x, int y, int w, int h);
    void CaptureBackground(int slot);
    void BlitSprite(int sprite, float x, float y);
    void BlitSpriteScaled(int sprite, float x, float y, float w, float h);
    void BlitSpriteRotZoom(int sprite, float x, float y, float angle, float zoom);
    void SetAnimFrameSize(int sprite, int frameWidth, int frameHeight);
    void BlitAnimFrame(int sprite, int frame, float x, float y);
    void BlitBackground(int slot);
    void QuerySpriteSize(int sprite, int& width, int& height);
    void SetColourKey(std::uint32_t colour);
    // The key that sprite loading takes (0xBBGGRR).
    std::uint32_t SpriteColourKey() const { return spriteColourKey; }
    std::int8_t TestSpriteCollision(int a, int b, int xa, int ya, int xb, int yb);
    std::int8_t TestAnimCollision(int a, int frameA, int xa, int ya, int b, int frameB, int xb, int yb);
    void BlitSprite3D(int sprite, float x, float y, float z, float size);

    // Polygons and textured frames, drawn by the software renderer (polygons.cpp).
    // A negative sprite binds no texture.
    void BindSpriteTexture(int sprite);
    // The 3D objects' form: only the first sprite is bound in this build.
    void BindSpriteTexture(int sprite, int secondSprite, int mode);
    void BeginPolygon(int sprite);
    void AddPolygonVertex(int x, int y, float u, float v, std::uint32_t colour);
    void FlushPolygon();
    void BlitAnimFrameRotZoom(int sprite, int frame, float x, float y, float angle, float zoom);
    void BlitAnimFrameScaled(int sprite, int frame, float x, float y, float w, float h);

    // Off-screen targets (offscreen_targets.cpp).
    void CreateOffscreenTarget(std::uint32_t target, int sprite, int w, int h);
    void SelectOffscreenTarget(std::uint32_t target);
    void ReleaseOffscreenTarget();

    // Fonts and text (text.cpp).
    int LoadFontImage(int slot, const char* fileName);
    void LoadBuiltinFont(int slot);
    void PrintText(int slot, const char* text, float x, float y);
    void QueryFontSize(int slot, int& width, int& height);
    void PrintText3D(int slot, const char* text, float x, float y, float z, float size);

    // Image saving (image_saving.cpp).
    int SaveImageFile(const char* fileName, const std::uint8_t* bgr, int width, int height, int stride);
    int SaveSpriteImage(int sprite, const char* fileName);
    int SaveScreenImage(const char* fileName);

    // Members no command calls.
    void SetScreenSize(int width, int height);
    void ReleaseAllSprites();

    // Table access; null for a number outside its table.
    SpriteInfo* Info(int sprite) { return sprite >= 0 && sprite < kSpriteCount ? &spriteTable[sprite] : nullptr; }
    Surface565* Sprite(int sprite) { return sprite >= 0 && sprite < kSpriteCount ? &sprites[sprite] : nullptr; }
    Surface565* Background(int slot) {
        return slot >= 0 && slot < kBackgroundCount ? &backgrounds[slot] : nullptr;
    }
    BitmapFont* Font(int slot) { return slot >= 0 && slot < kFontCount ? &fonts[slot] : nullptr; }

    SpriteInfo* spriteTable = nullptr;
    float alpha = 0.0f;
    OffscreenTarget targets[kTargetCount];
    std::int32_t currentTarget = -1;
    Surface565 sprites[kSpriteCount];
    Surface565 backgrounds[kBackgroundCount];
    BitmapFont fonts[kFontCount];
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t colourDepth = 0;
    std::uint8_t fullscreen = 0;
    std::int32_t multisample = 0;
    std::int32_t viewportX = 0, viewportY = 0, viewportW = 0, viewportH = 0;
    std::uint32_t spriteColourKey = kDefaultSpriteKey;
    std::uint32_t fontColourKey = 0;
    double frameDeadline = 0.0;
    double framePeriod = 0.0;
    // The window the context is bound to, whose messages PumpMessages
    // dispatches; 0 where there is none (the handheld; the pocket device's
    // context before its window exists).
    std::uintptr_t window = 0;

private:
    // Resets a sprite record: no textures, texture size -1 x -1, size 0 x 0;
    // the animation frame size stays.
    void ResetSpriteRecord(int sprite);
    // The source corner and size of an animation frame; false when the sprite
    // has no frame size or its frames do not fit its width.
    bool FrameRect(int sprite, int frame, int& sx, int& sy, int& fw, int& fh);
};

// The blend rule of the blend-mode command and the background fade: a factor in
// -1..1 becomes the screen's blend value (negative mixes, positive adds, 0 is a
// plain copy) and the context's alpha.
void ApplyBlendFactor(float factor);

// A 24-bit BMP of a surface; no caller in the engine.
int WriteBmpFile(const Surface565& surface, const char* fileName);
