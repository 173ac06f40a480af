// The 2D commands: argument conversions around the graphics context's members.
#include "gfx2d/commands2d.h"

#include <cmath>

#include "objects3d/revovavi3d.h"
#include "platform/graphics_context.h"
#include "platform/platform_roles.h"
#include "runtime/engine_singletons.h"
#include "runtime/numeric_convert.h"

namespace {
// Every conversion goes through double first, so each argument reaches the conversion helpers the
// same way; apart from ToBool in CmdSetSmoothFiltering, I, U and F are the only routes a BASIC
// number takes into the graphics context here.
int I(BasicNumber v) { return conv::ToInt(static_cast<double>(v)); }
std::uint32_t U(BasicNumber v) { return conv::ToUInt(static_cast<double>(v)); }
float F(BasicNumber v) { return conv::ToFloat(static_cast<double>(v)); }
}  // namespace

// Slot 0 is released before the back buffer is cleared, so PresentFrame then finds no picture in
// slot 0 and clears each new frame instead of copying the old background into it.
void CmdClearBackground() {
    if (!gGraphics) return;
    gGraphics->ReleaseBackground(0);
    ClearScreenBackBuffer();
}

// The factor goes to ApplyBlendFactor as a float without consulting gGraphics, so this command
// does not depend on the context being present.
void CmdSetBlendMode(BasicNumber factor) { ApplyBlendFactor(F(factor)); }

void CmdBlitAnimFrame(BasicNumber sprite, BasicNumber frame, BasicNumber x, BasicNumber y) {
    if (gGraphics) gGraphics->BlitAnimFrame(I(sprite), I(frame), F(x), F(y));
}

void CmdBlitAnimFrameRotZoom(BasicNumber sprite, BasicNumber frame, BasicNumber x, BasicNumber y, BasicNumber angle,
                             BasicNumber zoom) {
    if (gGraphics) gGraphics->BlitAnimFrameRotZoom(I(sprite), I(frame), F(x), F(y), F(angle), F(zoom));
}

void CmdBlitAnimFrameScaled(BasicNumber sprite, BasicNumber frame, BasicNumber x, BasicNumber y, BasicNumber w,
                            BasicNumber h) {
    if (gGraphics) gGraphics->BlitAnimFrameScaled(I(sprite), I(frame), F(x), F(y), F(w), F(h));
}

// The int8 answer is reinterpreted as uint8 before widening: -1 from the context reaches BASIC as
// 255, and 1 stays 1.
BasicNumber CmdTestAnimCollision(BasicNumber spriteA, BasicNumber frameA, BasicNumber xa, BasicNumber ya,
                                 BasicNumber spriteB, BasicNumber frameB, BasicNumber xb, BasicNumber yb) {
    if (!gGraphics) return 0;
    const std::int8_t hit =
        gGraphics->TestAnimCollision(I(spriteA), I(frameA), I(xa), I(ya), I(spriteB), I(frameB), I(xb), I(yb));
    return static_cast<BasicNumber>(static_cast<std::uint8_t>(hit));
}

// The ToBool result is compared with 0, so any value it marks as true turns filtering on.
void CmdSetSmoothFiltering(BasicNumber flag) {
    if (gGraphics) gGraphics->SetSmoothFiltering(conv::ToBool(static_cast<double>(flag)) != 0);
}

// A rotated blit is the rotate-and-zoom blit with the zoom fixed at 1.0.
void CmdBlitSpriteRotated(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber angle) {
    if (gGraphics) gGraphics->BlitSpriteRotZoom(I(sprite), F(x), F(y), F(angle), 1.0f);
}

void CmdBlitSpriteRotZoom(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber angle, BasicNumber zoom) {
    if (gGraphics) gGraphics->BlitSpriteRotZoom(I(sprite), F(x), F(y), F(angle), F(zoom));
}

void CmdBlitSprite(BasicNumber sprite, BasicNumber x, BasicNumber y) {
    if (gGraphics) gGraphics->BlitSprite(I(sprite), F(x), F(y));
}

void CmdBlitSpriteScaled(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h) {
    if (gGraphics) gGraphics->BlitSpriteScaled(I(sprite), F(x), F(y), F(w), F(h));
}

// A sprite with no record draws nothing; the arithmetic stays in BasicNumber until the final float
// conversion.
void CmdBlitSpriteZoomed(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber zoomX, BasicNumber zoomY) {
    if (!gGraphics) return;
    const int n = I(sprite);
    const SpriteInfo* r = gGraphics->Info(n);
    if (!r) return;
    // In BASIC-number arithmetic: the zoomed picture keeps the centre the
    // unzoomed sprite has when drawn at (x, y).
    const BasicNumber w = r->width, h = r->height;
    const BasicNumber zw = w * zoomX, zh = h * zoomY;
    // Example: a 32 x 16 sprite at (100, 50) with zoom 2 and 0.5 gives 64 x 8, left 100 - 16 = 84
    // and top 50 + 4 = 54; both pictures centre on (116, 58).
    const BasicNumber left = (zw - w) * BasicNumber(-0.5) + x, top = (zh - h) * BasicNumber(-0.5) + y;
    gGraphics->BlitSpriteScaled(n, F(left), F(top), F(zw), F(zh));
}

void CmdCaptureSprite(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h) {
    if (gGraphics) gGraphics->CaptureSprite(I(sprite), I(x), I(y), I(w), I(h));
}

void CmdCaptureBackground() {
    if (gGraphics) gGraphics->CaptureBackground(0);
}

void CmdSetColourKey(BasicNumber colour) {
    if (gGraphics) gGraphics->SetColourKey(U(colour));
}

// Takes a plain int and answers the record's texture value, or 0 when there is no context or no
// record for that sprite.
std::uint32_t CmdQuerySpriteHandle(int sprite) {
    const SpriteInfo* r = gGraphics ? gGraphics->Info(sprite) : nullptr;
    return r ? r->texture : 0;
}

BasicNumber CmdTestSpriteCollision(BasicNumber spriteA, BasicNumber xa, BasicNumber ya, BasicNumber spriteB,
                                   BasicNumber xb, BasicNumber yb) {
    if (!gGraphics) return 0;
    // The context takes both sprites first and then the positions, unlike this command's order;
    // positions are truncated to ints, and -1 again becomes 255.
    const std::int8_t hit = gGraphics->TestSpriteCollision(I(spriteA), I(spriteB), I(xa), I(ya), I(xb), I(yb));
    return static_cast<BasicNumber>(static_cast<std::uint8_t>(hit));
}

void CmdPlotLine(BasicNumber x1, BasicNumber y1, BasicNumber x2, BasicNumber y2, BasicNumber colour) {
    if (gGraphics) gGraphics->PlotLine(F(x1), F(y1), F(x2), F(y2), U(colour));
}

void CmdPlotPixel(BasicNumber x, BasicNumber y, BasicNumber colour) {
    if (gGraphics) gGraphics->PlotPixel(F(x), F(y), U(colour));
}

void CmdFillRect(BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h, BasicNumber colour) {
    if (gGraphics) gGraphics->FillRect(F(x), F(y), F(w), F(h), U(colour));
}

// Without a context the answer is 0.
BasicNumber CmdReadPixel(BasicNumber x, BasicNumber y) {
    return gGraphics ? static_cast<BasicNumber>(gGraphics->ReadPixel(I(x), I(y))) : 0;
}

void CmdQuerySpriteSize(BasicNumber sprite, BasicNumber& width, BasicNumber& height) {
    // w and h start at 0, so both outputs are always written: 0 x 0 when there is no context.
    int w = 0, h = 0;
    if (gGraphics) gGraphics->QuerySpriteSize(I(sprite), w, h);
    width = w;
    height = h;
}

void CmdQueryScreenSize(BasicNumber& width, BasicNumber& height) {
    width = gGraphics ? gGraphics->screenWidth : 0;
    height = gGraphics ? gGraphics->screenHeight : 0;
}

// The shadow-pass check runs whether or not a graphics context exists.
void CmdSetViewport(BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h) {
    // A running shadow pass ends first, as at End3D: while it runs colour
    // writes are off, so nothing drawn in the new viewport would show.
    if (build::kViewportEndsShadowPass && g3D) g3D->SetFrameFlag(0);
    if (gGraphics) gGraphics->SetViewport(I(x), I(y), I(w), I(h));
}

// Example: a target of -1 becomes 4294967295 after the cast.
void CmdCreateOffscreen(BasicNumber target, BasicNumber sprite, BasicNumber w, BasicNumber h) {
    // A negative target converts to a number far past the table: nothing.
    if (gGraphics) gGraphics->CreateOffscreenTarget(static_cast<std::uint32_t>(I(target)), I(sprite), I(w), I(h));
}

void CmdSelectOffscreen(BasicNumber target) {
    if (!gGraphics) return;
    // The sign is tested on the number itself: -0.5 releases, 0.5 selects 0.
    if (target < 0)
        gGraphics->ReleaseOffscreenTarget();
    else
        gGraphics->SelectOffscreenTarget(static_cast<std::uint32_t>(I(target)));
}

void CmdSetFrameRateLimit(BasicNumber framesPerSecond) {
    if (gGraphics) gGraphics->SetFrameRateLimit(I(framesPerSecond));
}

void CmdSaveScreenImage(BasicString fileName) {
    if (gGraphics) gGraphics->SaveScreenImage(fileName.CStr());
}

// The context takes the sprite before the name, the reverse of this command's arguments.
void CmdSaveSpriteImage(BasicString fileName, BasicNumber sprite) {
    if (gGraphics) gGraphics->SaveSpriteImage(I(sprite), fileName.CStr());
}

// BeginPolygon, then AddPolygonVertex once per vertex, then EndPolygon flushes the fan; vertex
// positions are truncated to ints while u and v stay floats.
void CmdBeginPolygon(BasicNumber sprite) {
    if (gGraphics) gGraphics->BeginPolygon(I(sprite));
}

void CmdAddPolygonVertex(BasicNumber x, BasicNumber y, BasicNumber u, BasicNumber v, BasicNumber colour) {
    if (gGraphics) gGraphics->AddPolygonVertex(I(x), I(y), F(u), F(v), U(colour));
}

void CmdEndPolygon() {
    if (gGraphics) gGraphics->FlushPolygon();
}
