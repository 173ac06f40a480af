// The 2D commands that start-up and the game call (temporary stand-in: they
// keep sizes and the current font slot but draw nothing).
#pragma once

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

extern int gCurrentFontSlot;

void CmdClearBackground();
void CmdQueryScreenSize(BasicNumber& width, BasicNumber& height);
void CmdLoadFont(BasicString fileName, BasicNumber slot);
void CmdQueryFontSize(BasicNumber& width, BasicNumber& height);
void CmdPrintText(const BasicString& text, BasicNumber x, BasicNumber y);
void CmdSetFrameRateLimit(BasicNumber framesPerSecond);

// The rest of the game's commands (interim: they do nothing yet).
void CmdFillRect(BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h, BasicNumber colour);
void CmdCaptureSprite(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h);
void CmdSetSmoothFiltering(BasicNumber flag);
void CmdBlitSpriteScaled(BasicNumber sprite, BasicNumber x, BasicNumber y, BasicNumber w, BasicNumber h);
