// The falling-blocks game, as translated from its BASIC source: global numbers,
// the two global arrays, the DATA table and the program's routines.
#pragma once

#include "config/build_constants.h"
#include "runtime/array/num_array.h"
#include "runtime/data_block.h"

namespace plok {

extern BasicNumber x, y, a;
extern BasicNumber lines, lines_old;
extern BasicNumber sx, sy;
extern BasicNumber bg_anim;
extern BasicNumber game_status;
extern BasicNumber q_block, q_block_next, q_direction, q_direction_new;
extern BasicNumber q_xpos, q_ypos;
extern BasicNumber fall;

}  // namespace plok

extern NumArray keycodes;
extern NumArray plok_map;
extern DataBlock gPlokData;
extern const DataItem kPlokDataItems[2436];

// The BASIC main program: never returns.
[[noreturn]] void MainProgram();

// The generated entry: stores the project options, starts the engine, runs the
// main program and ends it.
int ProgramEntry(void* instance, void* previousInstance, const char* commandLine, int showCommand);
