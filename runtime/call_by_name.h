// CALLBYNAME: calling one of the program's own subroutines whose name is known
// only at run time.
//
// The translated program supplies its call table: one entry per subroutine
// that takes no arguments and returns nothing, in the order in which the
// program lists them.  Every program that calls CallByName defines
// gProgramCallTable exactly once (the game in game/, each test program its
// own); the table is constant data, ready before main.  Only the table's
// entries can ever be called, so a name from outside the program reaches
// nothing else.  Library functions are bound through library_registry.h.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "runtime/library_registry.h"
#include "runtime/string/basic_string.h"

using CallByNameFunction = void (*)();

struct CallByNameEntry {
    CallByNameFunction function;
    const char* name;
};

struct CallTable {
    const CallByNameEntry* entries;
    std::int32_t count;
};

// The table of the program being linked.
extern const CallTable gProgramCallTable;

// Calls the first subroutine of the program's table whose name equals name
// exactly (letter case included) and returns 1.0 when it has returned.  When
// none has that name: sends CALLBYNAME "name" *** failed *** and a line feed to
// DebugPrint and returns 0.0.
BasicNumber CallByName(const BasicString& name);
// The same against a given table.
BasicNumber CallByNameIn(const CallTable& table, const BasicString& name);
