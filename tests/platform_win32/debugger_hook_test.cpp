// The desktop's debugger hook with a test standing in for the debugger: the
// stop rules, the step table, breakpoints, the stop request, the block the
// debugger reads, and the symbol tables.
#include "platform/win32/debugger_hook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/common/message_queue.h"
#include "platform/platform_roles.h"
#include "platform/win32/win32_program.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

struct Stop {
    int line;
    int depth;
    int locals;
    bool operator==(const Stop&) const = default;
};

// The stops in the order they happened, across every call of Main in a test.
std::vector<Stop> g_stops;
std::vector<std::string> g_hookMessages;
std::deque<std::int32_t> g_commands;  // written at the coming stops; empty: left alone
// Runs after the stop's command has been written, so it can check the block or change what the
// hook acts on.
void (*g_atStop)() = nullptr;

void Debugger(const char* message) {
    g_hookMessages.emplace_back(message);
    // Text messages such as "TX…" are recorded but are not stops.
    if (message[0] != 'B') return;
    g_stops.push_back({gDebugBlock.line, CallDepth, gDebugBlock.localCount});
    if (!g_commands.empty()) {
        gDebugBlock.command = g_commands.front();
        g_commands.pop_front();
    }
    // Called last, so any command it sets overrides the scripted one.
    if (g_atStop) g_atStop();
}

BasicNumber g_value = 7;

// A routine of two lines, called from line 11 of the main one.
void Sub() {
    DebugLocals locals{{"p", &g_value}};
    DebugLineHook(0, 20, &locals.table);
    DebugLineHook(0, 21, &locals.table);
}

void Main() {
    DebugLocals locals;
    DebugLineHook(0, 10, &locals.table);
    DebugLineHook(0, 11, &locals.table);
    Sub();
    DebugLineHook(0, 12, &locals.table);
    DebugLineHook(0, 13, &locals.table);
}

class DebuggerHook : public ::testing::Test {
protected:
    // The hook's state lives in globals, so each test starts with StepTarget 0 and empty records.
    // TheStepTable also calls this between its cases.
    void SetUp() override {
        unit_ = new DebugUnit();  // as the translated unit's load
        StepTarget = 0;
        g_stops.clear();
        g_hookMessages.clear();
        g_commands.clear();
        g_atStop = nullptr;
        SetDebuggerStandIn(&Debugger);
    }
    // Clearing the window keeps later tests from finding one that a test has already destroyed.
    void TearDown() override {
        SetDebuggerStandIn(nullptr);
        delete unit_;
        gMainWindow = 0;
    }
    DebugUnit* unit_ = nullptr;
};

TEST_F(DebuggerHook, WithoutCommandsTheFirstStopStepsOverAndEveryLaterOneInto) {
    Main();
    // Main's stops are at depth 2 and Sub's at depth 3, one more for each DebugLocals alive. Sub
    // has 1 local for its single entry.
    const std::vector<Stop> expected = {{10, 2, 0}, {11, 2, 0}, {20, 3, 1}, {21, 3, 1}, {12, 2, 0}, {13, 2, 0}};
    EXPECT_EQ(g_stops, expected);
    EXPECT_EQ(gDebugBlock.command, 1);
    EXPECT_EQ(gDebugBlock.breakRequest, 0);
    EXPECT_EQ(gErrorState.currentLine, 13) << "every line is the current one";
}

TEST_F(DebuggerHook, TheStepTable) {
    struct Case {
        const char* what;
        std::deque<std::int32_t> commands;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {"step over a line that calls", {kStepOver, kStepOver, kStepOver, kStepOver}, {10, 11, 12, 13}},
        {"step into the call", {kStepOver, kStepInto, kStepOver, kStepOver, kStepOver}, {10, 11, 20, 21, 12, 13}},
        {"step out of the sub", {kStepOver, kStepInto, kStepOut, kStepOver}, {10, 11, 20, 12, 13}},
        {"step out of the main program", {kStepOut}, {10}},
        {"run", {kRun}, {10}},
        {"an unknown command keeps stepping by the last target", {kStepInto, 55, 55, 55, 55, 55}, {10, 11, 20, 21, 12, 13}},
    };
    for (const Case& c : cases) {
        // TearDown deletes the unit that the previous SetUp made before SetUp makes a new one, so
        // every case starts from the first line again.
        TearDown();
        SetUp();
        g_commands = c.commands;
        Main();
        std::vector<int> lines;
        for (const Stop& s : g_stops) lines.push_back(s.line);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST_F(DebuggerHook, BreakpointsAndBreakRequestsWhileRunning) {
    // Ten kRun commands, so each stop resumes running.
    g_commands.assign(10, kRun);
    gBreakpointModules[0] = 0;
    gBreakpointLines[0] = 21;
    // The hook reports module 0, so this breakpoint, which is set for module 1, never matches.
    gBreakpointModules[1] = 1;  // another module's line 12
    gBreakpointLines[1] = 12;
    gDebugBlock.breakpointCount = 2;
    Main();
    Main();
    std::vector<int> lines;
    for (const Stop& s : g_stops) lines.push_back(s.line);
    // The expected stops are 10, 21 and 21.
    EXPECT_EQ(lines, (std::vector<int>{10, 21, 21})) << "the first line, then the breakpoint each time it runs";

    g_stops.clear();
    // The request is set while running, so without it the next call of Main would stop nowhere.
    gDebugBlock.breakRequest = 1;
    Main();
    ASSERT_FALSE(g_stops.empty());
    EXPECT_EQ(g_stops[0].line, 10) << "a break request stops at the next line";

    // A count past the arrays reads only the arrays.
    g_stops.clear();
    g_commands.assign(10, kRun);
    gDebugBlock.breakpointCount = 1 << 30;
    Main();
    // A negative count is taken as no breakpoints, so only the first run adds a stop, at 21.
    gDebugBlock.breakpointCount = -5;
    Main();
    std::vector<int> more;
    for (const Stop& s : g_stops) more.push_back(s.line);
    EXPECT_EQ(more, (std::vector<int>{21}));
    // gDebugBlock outlives the test, so the count is reset here.
    gDebugBlock.breakpointCount = 0;
}

TEST_F(DebuggerHook, TheBlockTellsWhereAndTheMessageGivesItsAddress) {
    BasicNumber a = 1;
    GlobalSymbol global("a", kSymbolNumber, &a);
    g_atStop = [] {
        // Only the first stop is checked, and the static flag keeps later stops in this process
        // from checking again.
        static bool checked = false;
        if (checked) return;
        checked = true;
        EXPECT_EQ(gDebugBlock.module, 0);
        EXPECT_EQ(gDebugBlock.line, 10);
        EXPECT_EQ(gDebugBlock.globalCount, 1);
        EXPECT_EQ(gDebugBlock.globalEntries, gGlobalSymbols.entries);
        EXPECT_EQ(gDebugBlock.breakpointModules, gBreakpointModules);
        EXPECT_EQ(gDebugBlock.breakpointLines, gBreakpointLines);
        EXPECT_STREQ(gDebugBlock.globalEntries[0].name, "a");
    };
    g_commands = {kRun};
    Main();
    ASSERT_FALSE(g_hookMessages.empty());
    char expected[32];
    // The stop message is "BP" followed by the block's address in hex, so the debugger can find
    // the block.
    std::snprintf(expected, sizeof expected, "BP%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&gDebugBlock)));
    EXPECT_EQ(g_hookMessages[0], expected);
    EXPECT_EQ(g_hookMessages[0].find_first_of("ABCDEF", 2), std::string::npos) << "lower-case digits";
    EXPECT_NE(g_hookMessages[0][2], '0') << "no leading zeros";

    DebugPrint(BasicString("hello"));
    // DebugPrint sends the text after a "TX" prefix.
    EXPECT_EQ(g_hookMessages.back(), "TXhello");
}

TEST_F(DebuggerHook, TheWindowHidesAtAStopUntilTheNextFlip) {
    // The window starts out shown, a stop hides it, and it stays hidden after kRun resumes until
    // the next frame flip shows it again.
    gProjectOptions.debug = 1;
    gMainWindow = hostcommon::Messages().CreateWindow("Quarvel", "t", &hostcommon::DefaultWindowProcedure, {}, true);
    g_commands = {kRun};
    Main();
    EXPECT_FALSE(hostcommon::Messages().IsVisible(gMainWindow)) << "not when the debugger resumes";
    EXPECT_TRUE(gWindowHiddenByDebugger);
    CmdFlipFrame();
    EXPECT_TRUE(hostcommon::Messages().IsVisible(gMainWindow));
    EXPECT_FALSE(gWindowHiddenByDebugger);
    hostcommon::Messages().DestroyWindow(gMainWindow);
}

TEST_F(DebuggerHook, AStopRequestEndsTheProgramAtTheFollowingStop) {
    testsupport::TempDir dir;
    dir.UseAsTmpdir();  // where the end report goes
    // The stop request ends the whole program, so the program runs in a child process and the test
    // process survives.
    const testsupport::ChildResult r = testsupport::RunInChild([] {
        g_atStop = [] {
            std::printf("stop %d\n", gDebugBlock.line);
            std::fflush(stdout);
            gDebugBlock.stopRequest = 1;  // acted upon at the next stop, not now
        };
        Main();
        std::printf("returned\n");
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "stop 10\n");
}

TEST_F(DebuggerHook, SymbolTablesHoldAtMost1024AndGoAgainInAnyOrder) {
    EXPECT_EQ(gGlobalSymbols.count, 0);
    // There are 1100 values, more than the table can hold, so the registrations past its room are
    // refused.
    std::vector<BasicNumber> values(1100);
    {
        std::vector<std::unique_ptr<GlobalSymbol>> globals;
        for (std::size_t i = 0; i < values.size(); ++i)
            globals.push_back(std::make_unique<GlobalSymbol>("g", kSymbolNumber, &values[i]));
        EXPECT_EQ(gGlobalSymbols.count, kSymbolTableRoom) << "registrations past the table are refused";
        globals.erase(globals.begin() + 3);  // the last entry takes its place
        EXPECT_EQ(gGlobalSymbols.count, kSymbolTableRoom - 1);
        EXPECT_EQ(gGlobalSymbols.entries[3].address, &values[kSymbolTableRoom - 1]);
    }
    // Leaving the scope destroys every remaining symbol, registered or refused, and the count goes
    // back to 0.
    EXPECT_EQ(gGlobalSymbols.count, 0);

    // Each DebugLocals raises CallDepth by one for as long as it lives.
    const int depth = CallDepth;
    {
        BasicNumber p = 1, q = 2;
        DebugLocals locals{{"p", &p}, {"q", &q}};
        EXPECT_EQ(CallDepth, depth + 1);
        EXPECT_EQ(locals.table.count, 2);
        EXPECT_STREQ(locals.table.entries[1].name, "q");
        EXPECT_EQ(locals.table.entries[1].address, &q);
        EXPECT_EQ(locals.table.entries[1].type, kSymbolNumber);
    }
    EXPECT_EQ(CallDepth, depth);
    // Unwinding through the throw destroys locals, which brings CallDepth back down.
    try {
        DebugLocals locals;
        EXPECT_EQ(CallDepth, depth + 1);
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(CallDepth, depth) << "also when an exception leaves the routine";
}

}  // namespace
