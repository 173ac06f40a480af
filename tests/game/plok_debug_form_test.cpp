// The game in its debug form on the desktop: the 19 globals registered at load
// in their order, and the debugger hook called at every line with the numbers
// of the game's line table and the routine's locals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/plok_game.h"
#include "game/plok_lines.h"
#include "platform/win32/debugger_hook.h"

namespace {

using namespace plok;

struct Stop {
    int line;
    std::vector<std::string> locals;
};
std::vector<Stop> g_stops;

void Debugger(const char* message) {
    if (message[0] != 'B') return;
    Stop s{gDebugBlock.line, {}};
    for (int i = 0; i < gDebugBlock.localCount; ++i) s.locals.emplace_back(gDebugBlock.localEntries[i].name);
    g_stops.push_back(s);
}

// What the unit's load left, read before the first test runs (the tests that
// step through the game change the break request).
struct LoadState {
    std::int32_t callDepth = -1;
    std::int32_t breakRequest = -1;
};
LoadState g_atLoad;

class ReadLoadState : public ::testing::Environment {
public:
    void SetUp() override { g_atLoad = {CallDepth, gDebugBlock.breakRequest}; }
};
[[maybe_unused]] ::testing::Environment* const g_readLoadState =
    ::testing::AddGlobalTestEnvironment(new ReadLoadState);

TEST(PlokDebugForm, TheNineteenGlobalsAreRegisteredAtLoad) {
    EXPECT_EQ(g_atLoad.callDepth, 1) << "raised by the unit's load";
    const std::vector<std::pair<std::string, int>> expected = {
        {"x", 0},          {"y", 0},           {"a", 0},        {"c", 0},
        {"lines", 0},      {"lines_old", 0},   {"sx", 0},       {"sy", 0},
        {"bg_anim", 0},    {"game_status", 0}, {"keycodes", 2}, {"q_block", 0},
        {"q_block_next", 0}, {"q_direction", 0}, {"q_direction_new", 0}, {"q_xpos", 0},
        {"q_ypos", 0},     {"fall", 0},        {"plok_map", 2},
    };
    ASSERT_EQ(gGlobalSymbols.count, 19);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(gGlobalSymbols.entries[i].name, expected[i].first) << i;
        EXPECT_EQ(gGlobalSymbols.entries[i].type, expected[i].second) << i;
    }
    EXPECT_EQ(gGlobalSymbols.entries[4].address, &lines);
    EXPECT_EQ(gGlobalSymbols.entries[18].address, &plok_map);
    EXPECT_EQ(g_atLoad.breakRequest, 1000) << "the first line stops";
}

TEST(PlokDebugForm, EveryLineCallsTheHookWithItsNumberAndTheRoutinesLocals) {
    plok_map.Dim(14, 174);
    SetDebuggerStandIn(&Debugger);
    g_stops.clear();
    gDebugBlock.command = kStepInto;
    StepTarget = 100;
    // Shape 0 in rotation 0 drawn nowhere: the test for overlap of an empty
    // playfield walks all sixteen cells.
    EXPECT_EQ(PieceTestOrDraw(3, 3, 0, 0, 0), 0);
    SetDebuggerStandIn(nullptr);
    std::vector<int> lines;
    for (const Stop& s : g_stops) lines.push_back(s.line);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], kLinePieceRows);
    EXPECT_EQ(lines[1], kLinePieceColumns);
    EXPECT_EQ(lines[2], kLinePieceCell);
    EXPECT_EQ(lines[3], kLinePieceTest);
    EXPECT_EQ(lines[4], kLinePieceDraw);
    EXPECT_EQ(lines.back(), kLinePieceEnd);
    EXPECT_EQ(lines.size(), 2u + 4u * (1u + 4u * 3u)) << "rows, then per row its columns and per cell three lines";
    const std::vector<std::string> names = {"qx", "qy", "b", "u", "d"};
    EXPECT_EQ(g_stops[0].locals, names) << "the parameters in declaration order";

    // A breakpoint while running: every time its line runs.
    g_stops.clear();
    gDebugBlock.command = kRun;
    StepTarget = 0;
    gBreakpointModules[0] = 0;
    gBreakpointLines[0] = kLineGapTest;
    gDebugBlock.breakpointCount = 1;
    SetDebuggerStandIn(&Debugger);
    for (int x = 2; x <= 5; ++x) plok_map.At2(x, 9) = 1;
    EXPECT_EQ(RowHasGap(9), 1);
    SetDebuggerStandIn(nullptr);
    gDebugBlock.breakpointCount = 0;
    EXPECT_EQ(g_stops.size(), 5u) << "four filled cells, then the gap";
    for (const Stop& s : g_stops) EXPECT_EQ(s.locals, std::vector<std::string>{"r"});
    EXPECT_EQ(CallDepth, 1) << "every routine gave its depth back";
}

}  // namespace
