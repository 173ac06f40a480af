// The commands that load pictures and fonts through the media archive, the
// text commands, and the background commands with the cross-fade.
//
// Every file name goes through ResolveMediaFile first: a file on disk wins,
// else a member of the packed archive is extracted to a temporary file.  A font
// slot never ends up without a font: when its file cannot be found or read the
// built-in font takes its place, silently.
#include "files/media_archive.h"
#include "gfx2d/commands2d.h"
#include "platform/graphics_context.h"
#include "platform/platform_roles.h"
#include "runtime/engine_singletons.h"
#include "runtime/numeric_convert.h"
#include "runtime/string/number_text.h"

int gCurrentFontSlot = 0;

namespace {

float F(BasicNumber v) { return conv::ToFloat(static_cast<double>(v)); }

// Replaces the name by the name of the file to open; false when there is none.
bool ResolveInPlace(BasicString& name) {
    BasicString found;
    if (!ResolveMediaFile(DataArchive, name.CStr(), found)) return false;
    name.Assign(found);
    return true;
}

// The desktop loads without a word when the name cannot be found, and loads
// the pictures of the default-key command as normal maps.
void LoadSpriteWithKey(BasicString& name, BasicNumber sprite, std::uint32_t key, bool reportMissing,
                       bool normalMap) {
    if (!gGraphics) return;
    const int n = conv::ToInt(static_cast<double>(sprite));
    gGraphics->ReleaseSprite(n);
    if (!ResolveInPlace(name)) {
        if (reportMissing && build::kProgram != build::Program::Win32)
            LogFormat("LOADSPRITE: failed to open file: %s\n", name.CStr());
        return;
    }
    gGraphics->LoadSpriteImage(n, name.CStr(), key, normalMap);
}

void EmptyBackground() {
    gGraphics->ReleaseBackground(0);
    ClearScreenBackBuffer();
}

}  // namespace

int FontSlotOf(BasicNumber slot) {
    const int n = conv::ToInt(static_cast<double>(slot));
    return n < 0 ? 0 : n > 31 ? 31 : n;
}

void CmdSelectFont(BasicNumber slot) { gCurrentFontSlot = FontSlotOf(slot); }

void CmdLoadFont(BasicString fileName, BasicNumber slot) {
    const int n = FontSlotOf(slot);
    gCurrentFontSlot = n;  // loading a font also selects it
    if (!gGraphics) return;
    if (!ResolveInPlace(fileName) || !gGraphics->LoadFontImage(n, fileName.CStr())) gGraphics->LoadBuiltinFont(n);
}

void CmdQueryFontSize(BasicNumber& width, BasicNumber& height) {
    int w = 0, h = 0;
    if (gGraphics) gGraphics->QueryFontSize(gCurrentFontSlot, w, h);
    width = w;
    height = h;
}

void CmdPrintText(const BasicString& text, BasicNumber x, BasicNumber y) {
    if (gGraphics) gGraphics->PrintText(gCurrentFontSlot, text.CStr(), F(x), F(y));
}

void CmdPrintNumber(BasicNumber number, BasicNumber x, BasicNumber y) {
    CmdPrintText(NumberToString(static_cast<double>(number)), x, y);
}

void LOADSPRITE(BasicString fileName, BasicNumber sprite) {
    LoadSpriteWithKey(fileName, sprite, gGraphics ? gGraphics->SpriteColourKey() : 0, true, false);
}

void CmdLoadSpriteDefaultKey(BasicString fileName, BasicNumber sprite) {
    LoadSpriteWithKey(fileName, sprite, OpenGLRevovavi::kDefaultSpriteKey, false,
                      build::kProgram == build::Program::Win32);
}

void CmdLoadAnimation(BasicString fileName, BasicNumber sprite, BasicNumber frameWidth, BasicNumber frameHeight) {
    LOADSPRITE(fileName, sprite);
    if (!gGraphics) return;
    const int n = conv::ToInt(static_cast<double>(sprite));
    int w = 0, h = 0;
    gGraphics->QuerySpriteSize(n, w, h);
    if (w > 0)
        gGraphics->SetAnimFrameSize(n, conv::ToInt(static_cast<double>(frameWidth)),
                                    conv::ToInt(static_cast<double>(frameHeight)));
}

void CmdLoadBackground(BasicString fileName) {
    LogLine("Loadbmp");
    LogLine("Vandreling");
    if (!gGraphics) return;
    if (!ResolveInPlace(fileName)) {
        LogLine("failed");
        EmptyBackground();
        return;
    }
    LogLine("OK?");
    if (gGraphics->LoadBackgroundImage(0, fileName.CStr()))
        gGraphics->BlitBackground(0);
    else
        EmptyBackground();
}

void CmdFadeToBackground(BasicString fileName) {
    if (!gGraphics || !ResolveInPlace(fileName)) return;
    gGraphics->CaptureBackground(2);
    gGraphics->LoadBackgroundImage(1, fileName.CStr());
    EmptyBackground();
    // Each frame starts black (slot 0 is empty) and adds old x t + new x (1 - t).
    const double end = ClockMs() + 1500.0;
    float t = 0.9f;
    do {
        ApplyBlendFactor(t);
        gGraphics->BlitBackground(2);
        ApplyBlendFactor(1.0f - t);
        gGraphics->BlitBackground(1);
        CmdFlipFrame();
        t = static_cast<float>((end - ClockMs()) / 1500.0);
    } while (t > 0.0f && t < 1.0f);
    gGraphics->ReleaseBackground(1);
    gGraphics->ReleaseBackground(2);
    gGraphics->LoadBackgroundImage(0, fileName.CStr());
    ApplyBlendFactor(0.0f);
    gGraphics->BlitBackground(0);
    CmdFlipFrame();
}

