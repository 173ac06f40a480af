// The game playing by itself, writing the input it uses as an input script:
// this is how the demo script and the end-to-end script were made.
//
//   GAME_HEADLESS=1 GAME_CLOCK_MS=<ms> DEMO_SCRIPT=<out file> [DEMO_LINES=<n>] demo_recorder
//
// It is the game program itself (same entry, same code) with an observer on the
// input frames: it starts a game, places each piece where a simple rating
// likes it best until <n> rows (default 2) have been removed, then drops every
// piece straight down until the game is over, waits a few frames and holds the
// exit combination.  Replaying the script with the same clock gives the same
// game, frame for frame.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/plok_game.h"
#include "host/gp2x/input_script.h"

namespace {

using gp2xhost::ScriptEvent;
using namespace plok;

struct Recorder {
    std::FILE* out = nullptr;
    int wantedLines = 2;
    enum class Phase { Start, Play, Stack, Exit, Done } phase = Phase::Start;
    long lastPress = -10;
    bool downHeld = false;
    double lastYpos = 0;
    double lastLines = 0;
    double lastScore = 0;
    int targetRotation = 0;
    int targetColumn = 5;
    long gameOverFrame = -1;
    bool planned = false;
};

Recorder g;

int Cell(int x, int y) { return static_cast<int>(plok_map.At2(x, y)); }
bool Shape(int b, int u, int px, int py) { return Cell(px, 30 + 16 * b + 4 * u + py) > 0; }

bool Fits(const int board[14][18], int b, int u, int qx, int qy) {
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 4; ++px) {
            if (!Shape(b, u, px, py)) continue;
            int cx = qx + px, cy = qy + py;
            if (cx < 0 || cx > 13 || cy < 0 || cy > 17 || board[cx][cy]) return false;
        }
    return true;
}

// A rating of the playfield after the piece lands at column qx in rotation u.
double Rate(int b, int u, int qx, int qy, bool& possible) {
    int board[14][18];
    for (int x = 0; x < 14; ++x)
        for (int y = 0; y < 18; ++y) board[x][y] = Cell(x, y);
    possible = false;
    int startX = static_cast<int>(q_xpos);
    if (!Fits(board, b, u, startX, qy)) return 0;
    for (int x = startX; x != qx; x += qx > startX ? 1 : -1)
        if (!Fits(board, b, u, x + (qx > startX ? 1 : -1), qy)) return 0;
    int y = qy;
    while (Fits(board, b, u, qx, y + 1)) ++y;
    possible = true;
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 4; ++px)
            if (Shape(b, u, px, py)) board[qx + px][y + py] = 1;
    int full = 0;
    for (int row = 1; row <= 16; ++row) {
        bool all = true;
        for (int x = 2; x <= 11; ++x) all = all && board[x][row];
        full += all;
    }
    int heights[10], holes = 0, total = 0, bumps = 0;
    for (int x = 2; x <= 11; ++x) {
        int top = 17;
        for (int row = 1; row <= 16; ++row)
            if (board[x][row]) {
                top = row;
                break;
            }
        heights[x - 2] = 17 - top;
        total += heights[x - 2];
        for (int row = top + 1; row <= 16; ++row) holes += !board[x][row];
    }
    for (int i = 0; i + 1 < 10; ++i) bumps += std::abs(heights[i] - heights[i + 1]);
    return 0.76 * full - 0.51 * total - 0.36 * holes - 0.18 * bumps;
}

void Plan() {
    int b = static_cast<int>(q_block), qy = static_cast<int>(q_ypos);
    double best = -1e9;
    g.targetRotation = static_cast<int>(q_direction);
    g.targetColumn = static_cast<int>(q_xpos);
    for (int u = 0; u < 4; ++u)
        for (int qx = -3; qx <= 12; ++qx) {
            bool possible;
            double r = Rate(b, u, qx, qy, possible);
            if (possible && r > best) {
                best = r;
                g.targetRotation = u;
                g.targetColumn = qx;
            }
        }
}

void Emit(long frame, ScriptEvent::Action action, const char* word, const char* buttons) {
    ScriptEvent e;
    e.frame = frame;
    e.action = action;
    std::string names(buttons);
    std::size_t from = 0;
    while (from < names.size()) {
        std::size_t to = names.find(' ', from);
        if (to == std::string::npos) to = names.size();
        e.buttons |= 1u << gp2xhost::ButtonBit(names.substr(from, to - from));
        from = to + 1;
    }
    gp2xhost::QueueInputEvent(e);
    std::fprintf(g.out, "%ld %s %s\n", frame, word, buttons);
    std::fflush(g.out);
}

void Tap(long frame, const char* button) {
    Emit(frame, ScriptEvent::Action::Tap, "tap", button);
    g.lastPress = frame;
}

void HoldDown(long frame, bool down) {
    if (down == g.downHeld) return;
    Emit(frame, down ? ScriptEvent::Action::Down : ScriptEvent::Action::Up, down ? "down" : "up", "DOWN");
    g.downHeld = down;
}

void Observe(long frame) {
    if (!plok_map.DimensionSize(0) || g.phase == Recorder::Phase::Done) return;
    if (plok_map.At2(0, 0) != g.lastScore || lines != g.lastLines) {
        std::fprintf(g.out, "# frame %ld: score %g, rows removed %g\n", frame, plok_map.At2(0, 0), lines);
        g.lastScore = plok_map.At2(0, 0);
        g.lastLines = lines;
    }
    bool newPiece = q_ypos < g.lastYpos;
    g.lastYpos = q_ypos;
    switch (g.phase) {
        case Recorder::Phase::Start:
            if (game_status == 0 && frame >= 5) {
                std::fprintf(g.out, "# start a game\n");
                Tap(frame, "A");
                g.phase = Recorder::Phase::Play;
                g.lastYpos = 0;
            }
            return;
        case Recorder::Phase::Play:
            if (game_status == 0) return;
            if (newPiece || !g.planned) {
                g.planned = true;
                HoldDown(frame, false);
                if (lines >= g.wantedLines) {
                    std::fprintf(g.out, "# now straight down until the game is over\n");
                    g.phase = Recorder::Phase::Stack;
                    return;
                }
                Plan();
            }
            // A press needs a frame up before it to count again.
            if (frame - g.lastPress < 2) return;
            if (static_cast<int>(q_direction) != g.targetRotation) {
                Tap(frame, "A");
            } else if (static_cast<int>(q_xpos) != g.targetColumn) {
                Tap(frame, q_xpos > g.targetColumn ? "LEFT" : "RIGHT");
            } else {
                HoldDown(frame, true);
            }
            return;
        case Recorder::Phase::Stack:
            if (game_status == 0) {
                if (g.gameOverFrame < 0) {
                    g.gameOverFrame = frame;
                    HoldDown(frame, false);
                    std::fprintf(g.out, "# game over; then the exit combination\n");
                }
                if (frame >= g.gameOverFrame + 5) {
                    Emit(frame, ScriptEvent::Action::Down, "down", "VOLUP VOLDOWN");
                    g.phase = Recorder::Phase::Done;
                }
                return;
            }
            HoldDown(frame, true);
            return;
        default: return;
    }
}

// Installed before the program's entry runs.
const bool kInstalled = [] {
    const char* path = std::getenv("DEMO_SCRIPT");
    g.out = path && *path ? std::fopen(path, "w") : stdout;
    if (!g.out) {
        std::fprintf(stderr, "cannot write %s\n", path);
        std::exit(2);
    }
    if (const char* n = std::getenv("DEMO_LINES")) g.wantedLines = std::atoi(n);
    std::fprintf(g.out, "# made by the game playing by itself (GAME_CLOCK_MS=%s)\n",
                 std::getenv("GAME_CLOCK_MS") ? std::getenv("GAME_CLOCK_MS") : "not set");
    gp2xhost::SetInputFrameObserver(Observe);
    return true;
}();

}  // namespace
