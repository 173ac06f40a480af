// Interim 2D commands of the game until the graphics layer lands: they draw
// nothing.
#include "gfx2d/commands2d.h"

void CmdFillRect(BasicNumber, BasicNumber, BasicNumber, BasicNumber, BasicNumber) {}
void CmdCaptureSprite(BasicNumber, BasicNumber, BasicNumber, BasicNumber, BasicNumber) {}
void CmdSetSmoothFiltering(BasicNumber) {}
void CmdBlitSpriteScaled(BasicNumber, BasicNumber, BasicNumber, BasicNumber, BasicNumber) {}
