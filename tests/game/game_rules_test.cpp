// The game's rules: points for removed rows, the held turn, key repeat, the
// start of a game and the end of one.
//
// The game runs in a child process on the engine with its real commands and a
// pinned clock.  The input drivers call the test once per shown frame, between
// the game's moves and its next key reads: there the test holds buttons (as an
// input script would), sets up the playfield and reads the game's state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/plok_game.h"
#include "host/gp2x/input_script.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_startup.h"
#include "tests/support/child_process.h"

namespace {

using namespace plok;

// Called after the game's frame n (1 = its first) has been shown, before the
// input of the next frame is read.
using FrameStep = std::function<void(int frame)>;

// The frames that start-up shows before the game's first: the display's first
// picture, the black frame and "Loading...".
constexpr long kStartUpFrames = 3;

FrameStep g_step;
long g_currentFrame = 0;

// The game's numbers as the program found them at load (they are constant
// initialised, so they are read here before any test changes them), put back
// before each test: the games run in children that inherit what the tests in
// this process left.
class GameNumbers {
public:
    GameNumbers() {
        for (std::size_t i = 0; i < kCount; ++i) values_[i] = *kNumbers[i];
    }
    void Restore() const {
        for (std::size_t i = 0; i < kCount; ++i) *kNumbers[i] = values_[i];
    }

private:
    static constexpr BasicNumber* kNumbers[] = {&x, &y, &a, &c, &lines, &lines_old, &sx, &sy, &bg_anim,
                                                &game_status, &q_block, &q_block_next, &q_direction,
                                                &q_direction_new, &q_xpos, &q_ypos, &fall};
    static constexpr std::size_t kCount = std::size(kNumbers);
    BasicNumber values_[kCount];
};
const GameNumbers g_numbersAtLoad;

void ObserveFrame(long framesShown) {
    g_currentFrame = framesShown;
    if (g_step && framesShown >= kStartUpFrames) {
        g_step(static_cast<int>(framesShown - kStartUpFrames + 1));
        std::fflush(stdout);
    }
}

// Runs the game until the step ends the child; returns the lines it printed.
std::vector<std::string> Play(const FrameStep& step) {
    testsupport::ChildResult r = testsupport::RunInChild([&] {
        g_numbersAtLoad.Restore();
        static PinnedClock clock(100000);
        SetClockSource(&clock);
        gProjectOptions = kPlokProjectOptions;
        g_step = step;
        gp2xhost::SetInputFrameObserver(ObserveFrame);
        GlobalInit(nullptr, nullptr, "", 0, "plok-100r");
        std::printf("START\n");
        MainProgram();
    });
    std::vector<std::string> lines;
    bool started = false;
    for (const std::string& l : testsupport::Lines(r.out)) {
        if (started) lines.push_back(l);
        started = started || l == "START";
    }
    return lines;
}

[[noreturn]] void Finish() {
    std::fflush(stdout);
    std::_Exit(0);
}

constexpr std::uint32_t kUp = 1u << 0, kLeft = 1u << 2, kDown = 1u << 4, kRight = 1u << 6;
constexpr std::uint32_t kZ = 1u << 12, kX = 1u << 13;  // the buttons that read as Z and X

// From the next frame on exactly these buttons are down.
void Hold(std::uint32_t word) {
    gp2xhost::ScriptEvent e;
    e.frame = g_currentFrame;
    e.action = gp2xhost::ScriptEvent::Action::Up;
    e.buttons = 0x7FFFFu;
    gp2xhost::QueueInputEvent(e);
    if (word == 0) return;
    e.action = gp2xhost::ScriptEvent::Action::Down;
    e.buttons = word;
    gp2xhost::QueueInputEvent(e);
}

BasicNumber& Cell(int x, int y) { return plok_map.At2(x, y); }
BasicNumber Score() { return plok_map.At2(0, 0); }

// A running game with the falling piece chosen: shape b, rotation u, grid at
// (qx, qy).
void SetPiece(int b, int u, int qx, int qy) {
    q_block = b;
    q_direction = u;
    q_direction_new = u;
    q_xpos = qx;
    q_ypos = qy;
}

TEST(GameRules, PointsForOneToFourRows) {
    for (int rows = 1; rows <= 4; ++rows) {
        std::vector<std::string> out = Play([rows](int frame) {
            if (frame == 1) Hold(kZ);  // start a game
            if (frame == 2) {
                Hold(kDown);
                // Rows 17 - rows .. 16 full but for column 6; the upright bar
                // (shape 1, its cells in grid column 1) drops into the gap.
                for (int y = 17 - rows; y <= 16; ++y)
                    for (int x = 2; x <= 11; ++x) Cell(x, y) = x == 6 ? 0 : 3;
                SetPiece(1, 0, 5, 1);
                std::printf("before %g %g\n", Score(), lines);
            }
            if (frame > 2 && q_ypos == 1) {  // the next piece has come in
                std::printf("after %g %g\n", Score(), lines);
                // Nothing of the full rows is left; the bar's other cells moved down.
                int left = 0;
                for (int y = 1; y <= 16; ++y)
                    for (int x = 2; x <= 11; ++x) left += Cell(x, y) != 0;
                std::printf("cells %d\n", left);
                Finish();
            }
            if (frame > 40) Finish();
        });
        const int points[] = {0, 10, 50, 400, 1000};
        ASSERT_EQ(out.size(), 3u) << rows;
        EXPECT_EQ(out[0], "before 0 0");
        EXPECT_EQ(out[1], "after " + std::to_string(points[rows]) + " " + std::to_string(rows)) << rows;
        EXPECT_EQ(out[2], "cells " + std::to_string(4 - rows)) << rows;
    }
}

TEST(GameRules, TwoPiecesEachRemovingOneRowScoreTenEach) {
    std::vector<std::string> out = Play([](int frame) {
        static bool second = false;
        if (frame == 1) Hold(kZ);
        if (frame == 2) {
            Hold(kDown);
            // Row 16 lacks column 2: an upright bar fills it.
            for (int x = 3; x <= 11; ++x) Cell(x, 16) = 5;
            SetPiece(1, 0, 1, 1);
        }
        if (frame > 2 && q_ypos == 1 && lines == 1 && !second) {
            // The bar's rest moved down to rows 14..16; row 16 now lacks
            // column 11 only, where the second bar goes.
            second = true;
            std::printf("first %g\n", Score());
            for (int x = 3; x <= 10; ++x) Cell(x, 16) = 5;
            SetPiece(1, 0, 10, 1);
        }
        if (frame > 2 && q_ypos == 1 && lines == 2) {
            std::printf("second %g\n", Score());
            Finish();
        }
        if (frame > 80) {
            std::printf("frame %d: %g %g %g %g\n", frame, q_xpos, q_ypos, lines, game_status);
            Finish();
        }
    });
    ASSERT_EQ(out.size(), 2u) << (out.empty() ? "" : out[0]);
    EXPECT_EQ(out[0], "first 10");
    EXPECT_EQ(out[1], "second 20");
}

TEST(GameRules, ABlockedTurnIsMadeWhenThereIsRoom) {
    std::vector<std::string> out = Play([](int frame) {
        if (frame == 1) Hold(kZ);
        if (frame == 2) {
            Hold(0);
            SetPiece(1, 0, 1, 2);  // upright bar against the left wall
        }
        if (frame == 3) Hold(kZ);  // turn: the flat bar would reach into the wall
        if (frame == 4) {
            Hold(0);
            std::printf("blocked %g wanted %g\n", q_direction, q_direction_new);
        }
        if (frame == 6) Hold(kRight);  // one column away from the wall
        if (frame == 7) {
            Hold(0);
            std::printf("moved %g direction %g\n", q_xpos, q_direction);
        }
        if (frame == 8) {
            std::printf("turned %g\n", q_direction);
            Finish();
        }
    });
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], "blocked 0 wanted 1");
    EXPECT_EQ(out[1], "moved 2 direction 0") << "the turn is tested before the move";
    EXPECT_EQ(out[2], "turned 1") << "made without another press";
}

TEST(GameRules, HoldingZTurnsOnceAndHeldSidewaysRepeatsFromTheFifthFrame) {
    for (std::uint32_t key : {kLeft, kRight}) {
        std::vector<std::string> out = Play([key](int frame) {
            if (frame == 1) Hold(kZ);
            if (frame == 2) {
                Hold(0);
                SetPiece(6, 0, 5, 2);
            }
            if (frame == 3) Hold(kZ);  // held on: turns once, not every frame
            if (frame == 5) std::printf("direction %g\n", q_direction);
            if (frame == 6) {
                Hold(key);
                std::printf("column %g\n", q_xpos);
            }
            if (frame >= 7 && frame <= 13) std::printf("%g\n", q_xpos);
            if (frame == 13) Finish();
        });
        ASSERT_EQ(out.size(), 9u);
        EXPECT_EQ(out[0], "direction 1") << "only the first frame of a held Z turns";
        EXPECT_EQ(out[1], "column 5");
        int step = key == kLeft ? -1 : 1;
        // Frames of the hold: 1 moves, 2 to 4 wait, then every frame.
        const int moves[] = {1, 1, 1, 1, 2, 3, 4};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(out[2 + i], std::to_string(5 + step * moves[i])) << key << " " << i;
    }
}

TEST(GameRules, StartingAGameFromTheGameOverScreen) {
    struct Case {
        const char* name;
        std::uint32_t word;
        bool starts;
    };
    const Case cases[] = {
        {"Z pressed", kZ, true}, {"cursor up pressed", kUp, true}, {"X held", kX, true},
        {"cursor down", kDown, false}, {"cursor left", kLeft, false}, {"nothing", 0, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out = Play([&c](int frame) {
            if (frame == 1) {
                std::printf("status %g\n", game_status);
                Hold(c.word);
                Cell(5, 5) = 3;  // a new game reads the playfield again
                plok_map.At2(0, 0) = 70;
                lines = 4;
            }
            if (frame == 2) {
                std::printf("status %g cell %g score %g lines %g\n", game_status, Cell(5, 5), Score(), lines);
                Finish();
            }
        });
        ASSERT_EQ(out.size(), 2u) << c.name;
        EXPECT_EQ(out[0], "status 0") << "the program starts at game over";
        EXPECT_EQ(out[1], c.starts ? "status 1 cell 0 score 0 lines 4" : "status 0 cell 3 score 70 lines 4") << c.name;
    }
}

TEST(GameRules, AZHeldFromTheLastGameDoesNotStartTheNext) {
    std::vector<std::string> out = Play([](int frame) {
        if (frame == 1) Hold(kZ);
        if (frame == 3) game_status = 0;  // the game ends with Z still held
        if (frame == 5) {
            std::printf("held %g\n", game_status);
            Hold(0);
        }
        if (frame == 6) Hold(kZ);
        if (frame == 7) {
            std::printf("pressed %g\n", game_status);
            Finish();
        }
    });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "held 0");
    EXPECT_EQ(out[1], "pressed 1");
}

TEST(GameRules, AGameEndsWhenTheNewPieceHasNoRoomWhereItAppears) {
    std::vector<std::string> out = Play([](int frame) {
        if (frame == 1) Hold(kZ);
        if (frame == 2) {
            Hold(kDown);
            // A stack up to row 4 in columns 6 and 7; the square comes down on it
            // and the next square would appear over it.
            for (int y = 4; y <= 16; ++y) Cell(6, y) = Cell(7, y) = 2;
            SetPiece(0, 0, 5, 1);
            q_block_next = 0;
        }
        if (frame > 2 && game_status == 0) {
            std::printf("over at %g %g\n", q_xpos, q_ypos);
            Finish();
        }
        if (frame > 30) Finish();
    });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "over at 5 1");
}

// PlacePiece on its own: the new piece is tested at its spawn column 5.
class PlacePieceRule : public ::testing::Test {
protected:
    void SetUp() override {
        g_numbersAtLoad.Restore();
        plok_map.Dim(14, 174);
        LoadPlayfieldData();
        game_status = 1;
        q_direction = 0;
        q_block_next = 0;  // the square: grid cells (1, 1), (2, 1), (1, 2), (2, 2)
    }
};

TEST_F(PlacePieceRule, SpawnFreeButTheColumnRightTakenPlaysOn) {
    Cell(8, 2) = 5;  // the square at column 5 covers columns 6 and 7
    PlacePiece(5, 10, 1, 0);
    EXPECT_EQ(game_status, 1);
    EXPECT_EQ(q_block, 0);
    EXPECT_EQ(q_xpos, 5);
    EXPECT_EQ(q_ypos, 1);
    EXPECT_GE(q_block_next, 0);
    EXPECT_LE(q_block_next, 6);
    EXPECT_EQ(q_block_next, std::floor(q_block_next));
    for (int y = 10; y <= 13; ++y) EXPECT_EQ(Cell(6, y), 1) << "the bar is written into the playfield";
}

TEST_F(PlacePieceRule, SpawnTakenEndsTheGame) {
    Cell(6, 2) = 5;
    PlacePiece(5, 10, 1, 0);
    EXPECT_EQ(game_status, 0);
}

TEST_F(PlacePieceRule, TheNewPieceKeepsTheRotationOfTheOldOne) {
    q_direction = 3;
    q_block_next = 1;  // the bar in rotation 3 lies flat in grid row 1: columns 5..8, row 2
    Cell(9, 2) = 5;
    PlacePiece(5, 10, 6, 3);
    EXPECT_EQ(q_direction, 3);
    EXPECT_EQ(game_status, 1);
    Cell(8, 2) = 5;
    q_block_next = 1;  // the bar again, not whatever the random numbers gave
    PlacePiece(5, 10, 6, 3);
    EXPECT_EQ(game_status, 0);
}

TEST(PieceTest, OverlapsWallsFloorAndCells) {
    plok_map.Dim(14, 174);
    LoadPlayfieldData();
    EXPECT_EQ(PieceTestOrDraw(5, 1, 0, 0, 0), 0);
    EXPECT_EQ(PieceTestOrDraw(0, 5, 0, 0, 0), 1);   // the square's column 1 is the left wall
    EXPECT_EQ(PieceTestOrDraw(-1, 5, 1, 0, 0), 0);  // the bar's empty grid columns may lie outside
    EXPECT_EQ(PieceTestOrDraw(5, 14, 1, 0, 0), 1);  // reaches the floor
    EXPECT_EQ(PieceTestOrDraw(5, 13, 1, 0, 0), 0);
    Cell(6, 10) = 7;
    EXPECT_EQ(PieceTestOrDraw(5, 7, 1, 0, 0), 1);
    EXPECT_EQ(PieceTestOrDraw(5, 7, 1, 0, 2), 0);   // neither test nor draw
    EXPECT_EQ(RowHasGap(17), 0);
    EXPECT_EQ(RowHasGap(16), 1);
    EXPECT_EQ(EmptySub(), 0);
}

}  // namespace
