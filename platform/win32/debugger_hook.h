// The desktop's debugger hook: the program's side of a source-level debugger's
// protocol.  Every translated line of the debug form calls DebugLineHook
// (runtime/debug_hook.h), which records the line for error reports and stops
// where the debugger asks: at a breakpoint, on a break request, or by the
// stepping rules.  At a stop the record DebugBlock tells the debugger where the
// program is and where its symbols are; the debugger writes its command (step
// over, into, out, run), its breakpoints and requests into it, and resumes.
//
// The debugger is another program on the desktop, which reads and writes the
// block in the game's memory.  None exists on this host: the block lives in the
// process with native pointers (its fields in the desktop's order), no debugger
// is ever attached, and the messages ("BP" with the block's address, "TX" with
// debug text) go nowhere.  A test can stand in for the debugger: it then
// receives every message while the game waits and may write the block.
#pragma once

#include <cstdint>

#include "runtime/debug_hook.h"

inline constexpr int kMaxBreakpoints = 1024;

// The step commands the debugger leaves in the command field.
inline constexpr std::int32_t kStepOver = 0;
inline constexpr std::int32_t kStepInto = 1;
inline constexpr std::int32_t kStepOut = -1;
inline constexpr std::int32_t kRun = 100;

struct DebugBlock {
    std::int32_t breakpointCount;  // debugger: entries in the two arrays (read as 0..1024)
    std::int32_t globalCount;      // program, at each stop
    std::int32_t localCount;       // program, at each stop
    std::int32_t breakRequest;     // debugger: stop at the next line; 1000 at load
    std::int32_t module;           // program: where it stopped
    std::int32_t line;
    std::int32_t stopRequest;      // debugger: end the program at the next stop
    std::int32_t command;          // debugger: the step command; program: 1 stepping, 0 running
    std::int32_t* breakpointModules;
    std::int32_t* breakpointLines;
    SymbolEntry* globalEntries;
    SymbolEntry* localEntries;
};

extern DebugBlock gDebugBlock;
extern std::int32_t gBreakpointModules[kMaxBreakpoints];
extern std::int32_t gBreakpointLines[kMaxBreakpoints];
extern SymbolTable gGlobalSymbols;
// The depth up to which stepping stops.
extern std::int32_t StepTarget;

// Announces a stop and returns when the debugger lets the game go on.
void NotifyDebugger(DebugBlock* block);
// Always false on this host, unless a test stands in.
bool IsDebuggerPresent();

// A stand-in for the debugger: receives each message while the game waits.
using DebuggerStandIn = void (*)(const char* message);
DebuggerStandIn SetDebuggerStandIn(DebuggerStandIn standIn);

// Set while the hook has hidden the main window for a stop; the next frame
// flip shows it again.
extern bool gWindowHiddenByDebugger;
