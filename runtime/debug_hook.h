// The per-line debugger hook of the debug form of a translated program, and
// the symbol tables it shows a debugger.
//
// In the debug form (build::kDebugLines, the desktop build) every translated
// line first calls DebugLineHook with its module, its line number and the
// locals table of its routine; every routine keeps such a table (its
// parameters, in declaration order) and raises the call depth while it runs;
// the unit registers its globals in one global table at load.  Other builds
// compile the same program with empty stand-ins (NoDebugLocals,
// NoGlobalSymbol, NoDebugUnit), so their code carries none of it.  The hook's
// body is the desktop platform's (platform/win32/debugger_hook.cpp).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "config/build_constants.h"

// Type codes of a symbol: a number (the address of its value) or a numeric
// array (the address of its NumArray record).
inline constexpr std::int32_t kSymbolNumber = 0;
inline constexpr std::int32_t kSymbolNumArray = 2;
inline constexpr int kSymbolTableRoom = 1024;

struct SymbolEntry {
    const char* name;
    std::int32_t type;
    void* address;
};

struct SymbolTable {
    std::int32_t count = 0;
    SymbolEntry entries[kSymbolTableRoom];
};

// Records the line as the current one and stops there when the debugger asks
// for it (see the desktop's debugger_hook.h); returns when the line may run.
void DebugLineHook(int module, int line, SymbolTable* locals);

// The depth of the routine that runs: 1 while the unit's globals exist, one
// more in every routine.
extern std::int32_t CallDepth;

// A routine's locals table and its share of the call depth, for its lifetime.
class DebugLocals {
public:
    struct Parameter {
        const char* name;
        BasicNumber* value;
    };
    DebugLocals();
    DebugLocals(std::initializer_list<Parameter> parameters);
    ~DebugLocals();
    DebugLocals(const DebugLocals&) = delete;
    DebugLocals& operator=(const DebugLocals&) = delete;

    SymbolTable table;
};

// A global's entry in the global table, for its lifetime.
class GlobalSymbol {
public:
    GlobalSymbol(const char* name, std::int32_t type, void* address);
    ~GlobalSymbol();
    GlobalSymbol(const GlobalSymbol&) = delete;
    GlobalSymbol& operator=(const GlobalSymbol&) = delete;

private:
    void* address_;
};

// The unit's load: the call depth raised, the debugger's record set up for a
// first stop at the first line; at exit the depth lowered again.
class DebugUnit {
public:
    DebugUnit();
    ~DebugUnit();
};

// The stand-ins of the builds without the debug form.
struct NoDebugLocals {
    constexpr NoDebugLocals() = default;
    constexpr NoDebugLocals(std::initializer_list<DebugLocals::Parameter>) {}
};
struct NoGlobalSymbol {
    constexpr NoGlobalSymbol(const char*, std::int32_t, const void*) {}
};
struct NoDebugUnit {
    constexpr NoDebugUnit() = default;
};

using RoutineLocals = std::conditional_t<build::kDebugLines, DebugLocals, NoDebugLocals>;
using UnitGlobal = std::conditional_t<build::kDebugLines, GlobalSymbol, NoGlobalSymbol>;
using UnitLoad = std::conditional_t<build::kDebugLines, DebugUnit, NoDebugUnit>;

// The hook call at the start of a translated line of module 0; nothing outside
// the debug form.
template <typename Locals>
inline void AtLine(int line, Locals& locals) {
    if constexpr (std::is_same_v<Locals, DebugLocals>) DebugLineHook(0, line, &locals.table);
}
