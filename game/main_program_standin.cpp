// Temporary stand-in for the game's main program: it sets up the arrays and
// the DATA table as the game does and then flips frames for ever, drawing
// nothing.  The translated game replaces this file.
#include "game/plok_game.h"
#include "gfx2d/commands2d.h"
#include "platform/platform_roles.h"

void MainProgram() {
    keycodes.Dim(256);
    plok_map.Dim(14, 174);
    CmdSetFrameRateLimit(15);
    CmdQueryScreenSize(plok::sx, plok::sy);
    DataRestore(gPlokData);
    for (plok::y = 0; plok::y <= 173; plok::y += 1)
        for (plok::x = 0; plok::x <= 13; plok::x += 1)
            DataRead(plok_map.At2(static_cast<int>(plok::x), static_cast<int>(plok::y)));
    for (;;) CmdFlipFrame();
}
