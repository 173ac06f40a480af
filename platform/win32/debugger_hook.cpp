// The desktop's debugger hook (see debugger_hook.h), the registration of the
// debug form's symbols, and the desktop's debug text.
#include "platform/win32/debugger_hook.h"

#include <algorithm>
#include <cstdio>

#include "host/win32/desktop_window.h"
#include "platform/platform_roles.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_program.h"
#include "runtime/error_state.h"
#include "runtime/string/text_concat.h"

// Ready before any unit's initialisation runs: the first line stops.
constinit DebugBlock gDebugBlock = {0, 0, 0, 1000, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
// These are parallel arrays written by the debugger: entry i is a breakpoint at module
// gBreakpointModules[i], line gBreakpointLines[i].
constinit std::int32_t gBreakpointModules[kMaxBreakpoints] = {};
constinit std::int32_t gBreakpointLines[kMaxBreakpoints] = {};
constinit SymbolTable gGlobalSymbols{};
// Each DebugLocals and DebugUnit raises this for its lifetime, so it counts the calls in progress.
constinit std::int32_t CallDepth = 0;
constinit std::int32_t StepTarget = 0;
bool gWindowHiddenByDebugger = false;

namespace {

// This is the only thing that makes a debugger present; while it is null, messages go nowhere.
DebuggerStandIn g_standIn = nullptr;

void SendDebugString(const char* message) {
    if (g_standIn) g_standIn(message);
}

bool AtBreakpoint(int module, int line) {
    // The debugger writes the count, so it is clamped to the arrays' size before the linear
    // search.
    const int count = std::clamp(gDebugBlock.breakpointCount, 0, kMaxBreakpoints);
    for (int i = 0; i < count; ++i)
        if (gBreakpointModules[i] == module && gBreakpointLines[i] == line) return true;
    return false;
}

bool AddSymbol(SymbolTable& table, const char* name, std::int32_t type, void* address) {
    // A full table drops the symbol and answers false; the callers shown ignore the answer.
    if (table.count < 0 || table.count >= kSymbolTableRoom) return false;
    table.entries[table.count] = SymbolEntry{name, type, address};
    ++table.count;
    return true;
}

}  // namespace

bool IsDebuggerPresent() { return g_standIn != nullptr; }

DebuggerStandIn SetDebuggerStandIn(DebuggerStandIn standIn) {
    DebuggerStandIn previous = g_standIn;
    g_standIn = standIn;
    return previous;
}

void DebugLineHook(int module, int line, SymbolTable* locals) {
    SetCurrentLine(module, line);
    DebugBlock& b = gDebugBlock;
    // Stepping stops only at lines no deeper than StepTarget. After a step over at depth 3,
    // StepTarget is 3: lines inside a call at depth 4 run on, and the next line at depth 3 or less
    // stops.
    const bool stop = (b.command != 0 && CallDepth <= StepTarget) || b.breakRequest != 0 || AtBreakpoint(module, line);
    if (!stop) return;
    // A stop request takes effect at the next stop, before the debugger is told anything.
    if (b.stopRequest != 0) RaiseErrorAndEnd();

    // The block is refilled at every stop because the locals belong to whichever function is on
    // this line.
    b.line = line;
    b.module = module;
    b.globalCount = gGlobalSymbols.count;
    b.localCount = locals ? locals->count : 0;
    b.breakpointModules = gBreakpointModules;
    b.breakpointLines = gBreakpointLines;
    b.globalEntries = gGlobalSymbols.entries;
    b.localEntries = locals ? locals->entries : nullptr;
    NotifyDebugger(&b);

    // This command is the one the debugger wrote during NotifyDebugger. Each step command becomes
    // 1 (stepping) with a new depth limit, and run becomes 0, so afterwards only break requests
    // and breakpoints stop.
    switch (b.command) {
        case kStepOver:
            StepTarget = CallDepth;
            b.command = 1;
            break;
        case kStepInto:
            StepTarget = CallDepth + 1;
            b.command = 1;
            break;
        case kStepOut:
            StepTarget = CallDepth - 1;
            b.command = 1;
            break;
        case kRun:
            StepTarget = 0;
            b.command = 0;
            break;
        default:
            break;
    }
    // Cleared so that a break request, including the 1000 set at load, stops at one line only.
    b.breakRequest = 0;
}

void NotifyDebugger(DebugBlock* block) {
    if (!IsDebuggerPresent()) return;
    char message[32] = {};
    std::snprintf(message, sizeof message, "BP%jx", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(block)));
    // The flag lets the next frame flip show the window again.
    if (gMainWindow && win32host::ShowDesktopWindow(gMainWindow, false)) gWindowHiddenByDebugger = true;
    SendDebugString(message);
    gPaused = 0;
    if (gInput) {
        gInput->PollButtons();
        gInput->firstRead = 1;
    }
}

void DebugPrint(const BasicString& text) {
    if (!IsDebuggerPresent()) return;
    const BasicString message = ConcatStrings(BasicString("TX"), text);
    SendDebugString(message.CStr());
}

DebugLocals::DebugLocals() { ++CallDepth; }

DebugLocals::DebugLocals(std::initializer_list<Parameter> parameters) {
    ++CallDepth;
    // Each parameter goes into this call's table as a number symbol.
    for (const Parameter& p : parameters) AddSymbol(table, p.name, kSymbolNumber, p.value);
}

DebugLocals::~DebugLocals() { --CallDepth; }

GlobalSymbol::GlobalSymbol(const char* name, std::int32_t type, void* address) : address_(address) {
    AddSymbol(gGlobalSymbols, name, type, address);
}

GlobalSymbol::~GlobalSymbol() {
    SymbolTable& t = gGlobalSymbols;
    for (std::int32_t i = 0; i < t.count; ++i) {
        // Removes the first entry with this address by moving the last entry into its place, so
        // the table's order is not kept.
        if (t.entries[i].address != address_) continue;
        t.entries[i] = t.entries[t.count - 1];
        --t.count;
        return;
    }
}

DebugUnit::DebugUnit() {
    ++CallDepth;
    // Starting a unit empties the symbol table and resets the block, and breakRequest 1000 makes
    // the unit's first line stop.
    gGlobalSymbols.count = 0;
    DebugBlock& b = gDebugBlock;
    b.breakpointCount = 0;
    b.globalCount = 0;
    b.localCount = 0;
    b.globalEntries = nullptr;
    b.localEntries = nullptr;
    b.breakRequest = 1000;
    b.stopRequest = 0;
    b.command = 0;
}

DebugUnit::~DebugUnit() { --CallDepth; }
