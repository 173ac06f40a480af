// The translated program's static objects, in the order the translator emits
// them: keycodes, the DATA block, plok_map.  The arrays are constant-initialised
// (not dimensioned) and release their blocks at exit, plok_map first.
//
// In the debug form (runtime/debug_hook.h) the unit's load raises the call
// depth and sets up the debugger's record, and each global is registered, in
// the order it is declared, in the global symbol table; at exit the entries go
// again in the reverse order.  Elsewhere these records are empty.
#include "game/plok_game.h"
#include "runtime/debug_hook.h"

namespace {
// First of the unit's objects: made before, and gone after, the globals' entries.
[[maybe_unused]] UnitLoad g_unitLoad;
}  // namespace

namespace plok {
BasicNumber x = 0, y = 0, a = 0, c = 0;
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

namespace {
using namespace plok;
// The registration records, one per global, in declaration order.
[[maybe_unused]] UnitGlobal g_globals[] = {
    {"x", kSymbolNumber, &x},
    {"y", kSymbolNumber, &y},
    {"a", kSymbolNumber, &a},
    {"c", kSymbolNumber, &c},
    {"lines", kSymbolNumber, &lines},
    {"lines_old", kSymbolNumber, &lines_old},
    {"sx", kSymbolNumber, &sx},
    {"sy", kSymbolNumber, &sy},
    {"bg_anim", kSymbolNumber, &bg_anim},
    {"game_status", kSymbolNumber, &game_status},
    {"keycodes", kSymbolNumArray, &keycodes},
    {"q_block", kSymbolNumber, &q_block},
    {"q_block_next", kSymbolNumber, &q_block_next},
    {"q_direction", kSymbolNumber, &q_direction},
    {"q_direction_new", kSymbolNumber, &q_direction_new},
    {"q_xpos", kSymbolNumber, &q_xpos},
    {"q_ypos", kSymbolNumber, &q_ypos},
    {"fall", kSymbolNumber, &fall},
    {"plok_map", kSymbolNumArray, &plok_map},
};
}  // namespace
