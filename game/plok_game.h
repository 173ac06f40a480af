// The falling-blocks game, as translated from its BASIC source: global numbers,
// the two global arrays, the DATA table and the program's routines.
#pragma once

#include "config/build_constants.h"
#include "runtime/array/num_array.h"
#include "runtime/data_block.h"
#include "runtime/engine_startup.h"

namespace plok {

extern BasicNumber x, y, a, c;
extern BasicNumber lines, lines_old;
extern BasicNumber sx, sy;
extern BasicNumber bg_anim;
extern BasicNumber game_status;
extern BasicNumber q_block, q_block_next, q_direction, q_direction_new;
extern BasicNumber q_xpos, q_ypos;
extern BasicNumber fall;

}  // namespace plok

// The project's options: on the handheld and the pocket device 320 x 240, full
// screen, 60 frames per second, no debug report, no multisampling, the pointer
// shown; on the desktop 800 x 600 in a window, 60 frames per second, debug on,
// no multisampling, no mouse device.
inline constexpr ProjectOptions kPlokProjectOptions =
    build::kProgram == build::Program::Win32 ? ProjectOptions{800, 600, 0, 60, 1, 0, 0}
                                             : ProjectOptions{320, 240, 1, 60, 0, 0, 0};

extern NumArray keycodes;
extern NumArray plok_map;
extern DataBlock gPlokData;
extern const DataItem kPlokDataItems[2436];

// d = 0: 1 when shape b in rotation u with its grid at playfield cell (qx, qy)
// overlaps a cell that is not empty, else 0.  d = 1: draws it there in 6-pixel
// steps and answers 0.  Any other d: 0.
BasicNumber PieceTestOrDraw(BasicNumber qx, BasicNumber qy, BasicNumber b, BasicNumber u, BasicNumber d);
// Writes the piece into the playfield, brings the next piece in and ends the
// game when that has no room.
BasicNumber PlacePiece(BasicNumber qx, BasicNumber qy, BasicNumber b, BasicNumber u);
// The BASIC main program: never returns.
[[noreturn]] void MainProgram();

// Defined by the source, called by nothing.
BasicNumber EmptySub();
BasicNumber ApplyProjectOptions();
BasicNumber RowHasGap(BasicNumber r);
BasicNumber LoadPlayfieldData();

// The generated entry: stores the project options, starts the engine, runs the
// main program and ends it.
int ProgramEntry(void* instance, void* previousInstance, const char* commandLine, int showCommand);
