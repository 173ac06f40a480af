// The 2D commands of the BASIC program.  Each converts its BASIC arguments,
// calls one operation of the graphics context through the engine pointer and
// converts the result back; with no context (before start-up) they do nothing
// and answer 0.
//
// Conversions: int arguments are truncated toward zero and saturate; colours
// are unsigned (negative gives 0); coordinates become 32-bit floats; font slots
// are clamped to 0..31.  File names are taken by value: a command may overwrite
// its copy with the name finally opened.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

// The font slot the text commands use (0..31).
extern int gCurrentFontSlot;

// Sprites, backgrounds and drawing.
void CmdClearBackground();
void CmdSetBlendMode(BasicNumber factor);
void CmdBlitAnimFrame(BasicNumber sprite, BasicNumber frame, BasicNumber x, BasicNumber y);
void CmdBlitAnimFrameRotZoom(BasicNumber sprite, BasicNumber frame, BasicNumber x, BasicNumber y, BasicNumber angle,
                             BasicNumber zoom);
void CmdBlitAnimFrameScaled(BasicNumber sprite, BasicNumber frame, BasicNumber x, BasicNumber y, BasicNumber w,
                            BasicNumber h);
BasicNumber CmdTestAnimCollision(BasicNumber spriteA, BasicNumber frameA, BasicNumber xa, BasicNumber ya,
                                 BasicNumber spriteB, BasicNumber frameB, BasicNumber xb, BasicNumber yb);
void CmdSetSmoothFiltering(BasicNumber flag);
void CmdBlitSpriteRotated(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber angle);
void CmdBlitSpriteRotZoom(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber angle, BasicNumber zoom);
void CmdBlitSprite(BasicNumber sprite, BasicNumber x, BasicNumber y);
void CmdBlitSpriteScaled(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h);
void CmdBlitSpriteZoomed(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber zoomX, BasicNumber zoomY);
void CmdCaptureSprite(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h);
void CmdCaptureBackground();
void CmdSetColourKey(BasicNumber colour);
std::uint32_t CmdQuerySpriteHandle(int sprite);
BasicNumber CmdTestSpriteCollision(BasicNumber spriteA, BasicNumber xa, BasicNumber ya, BasicNumber spriteB,
                                   BasicNumber xb, BasicNumber yb);
void CmdPlotLine(BasicNumber x1, BasicNumber y1, BasicNumber x2, BasicNumber y2, BasicNumber colour);
void CmdPlotPixel(BasicNumber x, BasicNumber y, BasicNumber colour);
void CmdFillRect(BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h, BasicNumber colour);
BasicNumber CmdReadPixel(BasicNumber x, BasicNumber y);
void CmdQuerySpriteSize(BasicNumber sprite, BasicNumber& width, BasicNumber& height);
void CmdQueryScreenSize(BasicNumber& width, BasicNumber& height);
void CmdSetViewport(BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h);
void CmdCreateOffscreen(BasicNumber target, BasicNumber sprite, BasicNumber w, BasicNumber h);
void CmdSelectOffscreen(BasicNumber target);
void CmdSetFrameRateLimit(BasicNumber framesPerSecond);

// Polygons: a triangle fan built vertex by vertex (a negative sprite draws it
// untextured; u and v are picture pixels from the top left).
void CmdBeginPolygon(BasicNumber sprite);
void CmdAddPolygonVertex(BasicNumber x, BasicNumber y, BasicNumber u, BasicNumber v, BasicNumber colour);
void CmdEndPolygon();
void CmdSaveScreenImage(BasicString fileName);
void CmdSaveSpriteImage(BasicString fileName, BasicNumber sprite);

// Fonts and text.
void CmdSelectFont(BasicNumber slot);
void CmdLoadFont(BasicString fileName, BasicNumber slot);
void CmdQueryFontSize(BasicNumber& width, BasicNumber& height);
void CmdPrintText(const BasicString& text, BasicNumber x, BasicNumber y);
void CmdPrintNumber(BasicNumber number, BasicNumber x, BasicNumber y);

// Loading pictures, and the background every frame starts from.
void LOADSPRITE(BasicString fileName, BasicNumber sprite);
void CmdLoadSpriteDefaultKey(BasicString fileName, BasicNumber sprite);
void CmdLoadAnimation(BasicString fileName, BasicNumber sprite, BasicNumber frameWidth, BasicNumber frameHeight);
void CmdLoadBackground(BasicString fileName);
void CmdFadeToBackground(BasicString fileName);

// A font slot from a BASIC number: truncated, then clamped to 0..31.
int FontSlotOf(BasicNumber slot);
