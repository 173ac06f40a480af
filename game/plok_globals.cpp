// The translated program's static objects, in the order the translator emits
// them: keycodes, the DATA block, plok_map.  The arrays are constant-initialised
// (not dimensioned) and release their blocks at exit, plok_map first.
#include "game/plok_game.h"

namespace plok {
BasicNumber x = 0, y = 0, a = 0;
BasicNumber lines = 0, lines_old = 0;
BasicNumber sx = 0, sy = 0;
BasicNumber bg_anim = 0;
BasicNumber game_status = 0;
BasicNumber q_block = 0, q_block_next = 4, q_direction = 0, q_direction_new = 0;
BasicNumber q_xpos = 5, q_ypos = 1;
BasicNumber fall = 0;
}  // namespace plok

NumArray keycodes;
DataBlock gPlokData = {kPlokDataItems, 2436, 0};
NumArray plok_map;
