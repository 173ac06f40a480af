// The game playing by itself: the strategy the demo recorders share.  Each
// recorder is the game program itself (same entry, same code) with an observer
// on the frames the host layer shows; at each frame the player looks at the
// game's globals and presses what it needs through the recorder's Presses,
// which queue the input and write it as a script line.
//
// It starts a game, places each piece where a simple rating likes it best
// until the wanted number of rows has been removed, then drops every piece
// straight down until the game is over, waits a few frames and leaves.
// Replaying the script with the same clock gives the same game, frame for
// frame.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/plok_game.h"

namespace demo {

// What the player presses, as the program's host layer takes it; each press
// is queued and written to the script.
class Presses {
public:
    explicit Presses(std::FILE* out) : out_(out) {}
    virtual ~Presses() = default;
    enum class Key { Turn, Left, Right, Down };
    // Down for one frame.
    virtual void Tap(long frame, Key key) = 0;
    // Down or up until further notice.
    virtual void Hold(long frame, Key key, bool down) = 0;
    // Whatever ends the program, and what the script calls it.
    virtual void Leave(long frame) = 0;
    virtual const char* WayOut() const = 0;
    // A comment line of the script.
    void Note(const char* text) { Write("# %s\n", text); }

protected:
    // A line of the script, written out at once.
    template <typename... Args>
    void Write(const char* format, Args... args) {
        std::fprintf(out_, format, args...);
        std::fflush(out_);
    }

private:
    std::FILE* out_;
};

using namespace plok;

struct Recorder {
    Presses* presses = nullptr;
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

inline Recorder g;

inline int Cell(int x, int y) { return static_cast<int>(plok_map.At2(x, y)); }
inline bool Shape(int b, int u, int px, int py) { return Cell(px, 30 + 16 * b + 4 * u + py) > 0; }

inline bool Fits(const int board[14][18], int b, int u, int qx, int qy) {
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 4; ++px) {
            if (!Shape(b, u, px, py)) continue;
            int cx = qx + px, cy = qy + py;
            if (cx < 0 || cx > 13 || cy < 0 || cy > 17 || board[cx][cy]) return false;
        }
    return true;
}

// A rating of the playfield after the piece lands at column qx in rotation u.
inline double Rate(int b, int u, int qx, int qy, bool& possible) {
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

inline void Plan() {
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

inline void Tap(long frame, Presses::Key key) {
    g.presses->Tap(frame, key);
    g.lastPress = frame;
}

inline void HoldDown(long frame, bool down) {
    if (down == g.downHeld) return;
    g.presses->Hold(frame, Presses::Key::Down, down);
    g.downHeld = down;
}

inline void Note(const char* format, long frame, double a, double b) {
    char text[128];
    std::snprintf(text, sizeof text, format, frame, a, b);
    g.presses->Note(text);
}

inline void Observe(long frame) {
    if (!plok_map.DimensionSize(0) || g.phase == Recorder::Phase::Done) return;
    if (plok_map.At2(0, 0) != g.lastScore || lines != g.lastLines) {
        Note("frame %ld: score %g, rows removed %g", frame, plok_map.At2(0, 0), lines);
        g.lastScore = plok_map.At2(0, 0);
        g.lastLines = lines;
    }
    bool newPiece = q_ypos < g.lastYpos;
    g.lastYpos = q_ypos;
    switch (g.phase) {
        case Recorder::Phase::Start:
            if (game_status == 0 && frame >= 5) {
                g.presses->Note("start a game");
                Tap(frame, Presses::Key::Turn);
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
                    g.presses->Note("now straight down until the game is over");
                    g.phase = Recorder::Phase::Stack;
                    return;
                }
                Plan();
            }
            // A press needs a frame up before it to count again.
            if (frame - g.lastPress < 2) return;
            if (static_cast<int>(q_direction) != g.targetRotation) {
                Tap(frame, Presses::Key::Turn);
            } else if (static_cast<int>(q_xpos) != g.targetColumn) {
                Tap(frame, q_xpos > g.targetColumn ? Presses::Key::Left : Presses::Key::Right);
            } else {
                HoldDown(frame, true);
            }
            return;
        case Recorder::Phase::Stack:
            if (game_status == 0) {
                if (g.gameOverFrame < 0) {
                    g.gameOverFrame = frame;
                    HoldDown(frame, false);
                    char text[96];
                    std::snprintf(text, sizeof text, "game over; then %s", g.presses->WayOut());
                    g.presses->Note(text);
                }
                if (frame >= g.gameOverFrame + 5) {
                    g.presses->Leave(frame);
                    g.phase = Recorder::Phase::Done;
                }
                return;
            }
            HoldDown(frame, true);
            return;
        default: return;
    }
}

// Starts the player on the presses, with the number of rows from DEMO_LINES
// (default 2).
inline void StartPlayer(Presses& presses) {
    g.presses = &presses;
    if (const char* n = std::getenv("DEMO_LINES")) g.wantedLines = std::atoi(n);
}

// The script file named by DEMO_SCRIPT (standard output without one); the
// program ends with status 2 when it cannot be written.
inline std::FILE* OpenScriptOutput() {
    const char* path = std::getenv("DEMO_SCRIPT");
    std::FILE* out = path && *path ? std::fopen(path, "w") : stdout;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path);
        std::exit(2);
    }
    std::fprintf(out, "# made by the game playing by itself (GAME_CLOCK_MS=%s)\n",
                 std::getenv("GAME_CLOCK_MS") ? std::getenv("GAME_CLOCK_MS") : "not set");
    return out;
}

}  // namespace demo
