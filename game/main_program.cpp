// The falling-blocks game, as translated from its BASIC source: the main program,
// its two subs and the routines the source defines but never calls.
//
// Everything lives in the global numbers and the two global arrays: plok_map
// holds the playfield (rows 0..17), the score (element 0, 0), the points table
// (row 20), the colours (rows 21..29), the shapes (rows 30..141) and the screen
// layout (rows 142..173), all read from the DATA table.  Each frame draws a
// 160 x 120 picture in the screen's corner, captures it into sprite 0 and
// stretches that over the whole screen.
//
// A new piece is tested for room where it appears (its spawn column); testing
// it one column to the right, as the game once did, let pieces appear over
// settled cells and ended games while the spawn position was free.
//
// In its debug form (the desktop build) every line first calls the debugger
// hook with its number from plok_lines.h, and every routine keeps a locals
// table of its parameters (runtime/debug_hook.h); elsewhere both are empty.
#include "game/plok_game.h"
#include "game/plok_lines.h"
#include "gfx2d/commands2d.h"
#include "platform/platform_roles.h"
#include "runtime/engine_startup.h"
#include "runtime/input_commands.h"
#include "runtime/debug_hook.h"
#include "runtime/maths.h"
#include "runtime/numeric_convert.h"
#include "runtime/string/text_concat.h"

using namespace plok;

namespace {

// An index or a count of the BASIC program: the number truncated toward zero.
inline int I(BasicNumber v) { return conv::ToInt(static_cast<double>(v)); }

// The dialect's AND: both numbers as unsigned 32-bit integers.
inline BasicNumber And(BasicNumber a, BasicNumber b) {
    return static_cast<BasicNumber>(conv::ToUInt(static_cast<double>(a)) & conv::ToUInt(static_cast<double>(b)));
}

// RGB(r, g, b): each component as an unsigned integer, masked to 0..255.
inline BasicNumber Rgb(BasicNumber r, BasicNumber g, BasicNumber b) {
    auto c = [](BasicNumber v) { return conv::ToUInt(static_cast<double>(v)) & 0xFFu; };
    return static_cast<BasicNumber>(c(r) + c(g) * 256u + c(b) * 65536u);
}

// The colour of row r of plok_map (columns 0..2).
inline BasicNumber RowColour(BasicNumber r) {
    return Rgb(plok_map.At2(0, I(r)), plok_map.At2(1, I(r)), plok_map.At2(2, I(r)));
}

// RESTORE and READ of the whole table into plok_map, row by row; its lines
// belong to the routine that reads.
template <typename Locals>
void ReadPlayfieldTable(Locals& locals) {
    AtLine(kLineRestore, locals);
    DataRestore(gPlokData);
    AtLine(kLineReadRows, locals);
    for (y = 0; y <= 173; y += 1) {
        AtLine(kLineReadColumns, locals);
        for (x = 0; x <= 13; x += 1) {
            AtLine(kLineRead, locals);
            DataRead(plok_map.At2(I(x), I(y)));
        }
    }
}

}  // namespace

BasicNumber PieceTestOrDraw(BasicNumber qx, BasicNumber qy, BasicNumber b, BasicNumber u, BasicNumber d) {
    RoutineLocals locals{{"qx", &qx}, {"qy", &qy}, {"b", &b}, {"u", &u}, {"d", &d}};
    AtLine(kLinePieceRows, locals);
    for (y = 0; y <= 3; y += 1) {
        AtLine(kLinePieceColumns, locals);
        for (x = 0; x <= 3; x += 1) {
            AtLine(kLinePieceCell, locals);
            BasicNumber s = plok_map.At2(I(x), I(30 + 16 * b + 4 * u + y));
            AtLine(kLinePieceTest, locals);
            if (d == 0 && s > 0 && plok_map.At2(I(qx + x), I(qy + y)) > 0) return 1;
            AtLine(kLinePieceDraw, locals);
            if (d == 1 && s > 0) CmdFillRect(x * 6 + qx * 6, y * 6 + qy * 6, 5, 5, RowColour(s + 21));
        }
    }
    AtLine(kLinePieceEnd, locals);
    return 0;
}

BasicNumber PlacePiece(BasicNumber qx, BasicNumber qy, BasicNumber b, BasicNumber u) {
    RoutineLocals locals{{"qx", &qx}, {"qy", &qy}, {"b", &b}, {"u", &u}};
    AtLine(kLinePlaceRows, locals);
    for (y = 0; y <= 3; y += 1) {
        AtLine(kLinePlaceColumns, locals);
        for (x = 0; x <= 3; x += 1) {
            AtLine(kLinePlaceCell, locals);
            BasicNumber s = plok_map.At2(I(x), I(30 + 16 * b + 4 * u + y));
            AtLine(kLinePlaceWrite, locals);
            if (s > 0) plok_map.At2(I(qx + x), I(qy + y)) = s;
        }
    }
    AtLine(kLinePlaceX, locals);
    q_xpos = 5;
    AtLine(kLinePlaceY, locals);
    q_ypos = 1;
    AtLine(kLinePlaceBlock, locals);
    q_block = q_block_next;
    AtLine(kLinePlaceNext, locals);
    q_block_next = CmdRandom(6);
    // The new piece keeps the rotation of the one before; it needs room where
    // it appears.
    AtLine(kLinePlaceRoom, locals);
    if (PieceTestOrDraw(q_xpos, q_ypos, q_block, q_direction, 0) != 0) game_status = 0;
    AtLine(kLinePlaceEnd, locals);
    return 0;
}

BasicNumber EmptySub() {
    RoutineLocals locals;
    AtLine(kLineEmptySub, locals);
    return 0;
}

BasicNumber ApplyProjectOptions() {
    RoutineLocals locals;
    AtLine(kLineApplyOptions, locals);
    gProjectOptions = kPlokProjectOptions;
    AtLine(kLineApplyOptionsEnd, locals);
    return 0;
}

BasicNumber RowHasGap(BasicNumber r) {
    RoutineLocals locals{{"r", &r}};
    AtLine(kLineGapColumns, locals);
    for (a = 2; a <= 11; a += 1) {
        AtLine(kLineGapTest, locals);
        if (plok_map.At2(I(a), I(r)) == 0) return 1;
    }
    AtLine(kLineGapEnd, locals);
    return 0;
}

BasicNumber LoadPlayfieldData() {
    RoutineLocals locals;
    AtLine(kLineLoadData, locals);
    ReadPlayfieldTable(locals);
    AtLine(kLineLoadDataEnd, locals);
    return 0;
}

void MainProgram() {
    RoutineLocals locals;
    AtLine(kLineDimKeycodes, locals);
    keycodes.Dim(256);
    AtLine(kLineDimPlokMap, locals);
    plok_map.Dim(14, 174);
    AtLine(kLineFrameRate, locals);
    CmdSetFrameRateLimit(15);
    AtLine(kLineScreenSize, locals);
    CmdQueryScreenSize(sx, sy);
    AtLine(kLineReadTable, locals);
    ReadPlayfieldTable(locals);

    for (;;) {
        AtLine(kLineLoop, locals);
        // How many frames in a row each key has been down.
        AtLine(kLineKeyLoop, locals);
        for (x = 0; x <= 255; x += 1) {
            AtLine(kLineKeyCount, locals);
            keycodes.At2(I(x), 0) = keycodes.At2(I(x), 0) + 1;
            AtLine(kLineKeyReset, locals);
            if (CmdKeyState(x) == 0) keycodes.At2(I(x), 0) = 0;
        }

        AtLine(kLineAnimate, locals);
        bg_anim = And(bg_anim + 1, 31);
        AtLine(kLineBackLoop, locals);
        for (x = 0; x <= 29; x += 1) {
            AtLine(kLineBackRect, locals);
            BasicNumber r = x + 142;
            CmdFillRect(plok_map.At2(0, I(r)) - bg_anim, plok_map.At2(1, I(r)) - bg_anim, plok_map.At2(2, I(r)),
                        plok_map.At2(3, I(r)),
                        Rgb(plok_map.At2(4, I(r)), plok_map.At2(5, I(r)), plok_map.At2(6, I(r))));
        }
        AtLine(kLineFrameLoop, locals);
        for (x = 30; x <= 31; x += 1) {
            AtLine(kLineFrameRect, locals);
            BasicNumber r = x + 142;
            CmdFillRect(plok_map.At2(0, I(r)), plok_map.At2(1, I(r)), plok_map.At2(2, I(r)), plok_map.At2(3, I(r)),
                        Rgb(plok_map.At2(4, I(r)), plok_map.At2(5, I(r)), plok_map.At2(6, I(r))));
        }
        AtLine(kLineFieldRows, locals);
        for (y = 1; y <= 17; y += 1) {
            AtLine(kLineFieldColumns, locals);
            for (x = 1; x <= 12; x += 1) {
                AtLine(kLineFieldCell, locals);
                CmdFillRect(x * 6 + 36, y * 6, 5, 5, RowColour(plok_map.At2(I(x), I(y)) + 21));
            }
        }

        AtLine(kLineDrawNext, locals);
        PieceTestOrDraw(21, 4, q_block_next, 0, 1);
        AtLine(kLineDrawPiece, locals);
        PieceTestOrDraw(q_xpos + 6, q_ypos, q_block, q_direction, 1);
        AtLine(kLineScore, locals);
        CmdPrintText(ConcatTextNumber("SCORE: ", plok_map.At2(0, 0)), 40, 110);
        AtLine(kLineNextLabel, locals);
        CmdPrintText(BasicString("NEXT"), 122, 50);

        AtLine(kLineStatusOver, locals);
        if (game_status == 0) {
            AtLine(kLineGameOver, locals);
            CmdPrintText(BasicString("GAMEOVER"), 46, 30);
            AtLine(kLineStartKeys, locals);
            if (keycodes.At2(44, 0) == 1 || keycodes.At2(200, 0) == 1 || keycodes.At2(45, 0) != 0) {
                AtLine(kLineStart, locals);
                game_status = 1;
                AtLine(kLineStartRead, locals);
                ReadPlayfieldTable(locals);
            }
        } else {
            AtLine(kLineStatusPlay, locals);
            if (game_status == 1) {
                AtLine(kLineFall, locals);
                fall = And(fall + 1, 15);
                AtLine(kLineFallTest, locals);
                if (fall > 14 || keycodes.At2(208, 0) > 0) {
                    AtLine(kLineFallDown, locals);
                    q_ypos = q_ypos + 1;
                    AtLine(kLineLandTest, locals);
                    if (PieceTestOrDraw(q_xpos, q_ypos, q_block, q_direction, 0) != 0) {
                        AtLine(kLineLand, locals);
                        PlacePiece(q_xpos, q_ypos - 1, q_block, q_direction);
                    }
                }
                AtLine(kLineTurnKeys, locals);
                if (keycodes.At2(44, 0) == 1 || keycodes.At2(200, 0) == 1) q_direction_new = And(q_direction + 1, 3);
                AtLine(kLineTurnBack, locals);
                if (keycodes.At2(45, 0) == 1) q_direction_new = q_direction - 1;
                AtLine(kLineTurnWrap, locals);
                if (q_direction_new < 0) q_direction_new = 3;
                AtLine(kLineTurnTest, locals);
                if (PieceTestOrDraw(q_xpos, q_ypos, q_block, q_direction_new, 0) == 0) q_direction = q_direction_new;
                AtLine(kLineMoveLeft, locals);
                if ((keycodes.At2(203, 0) == 1 || keycodes.At2(203, 0) > 4) &&
                    PieceTestOrDraw(q_xpos - 1, q_ypos, q_block, q_direction, 0) == 0)
                    q_xpos = q_xpos - 1;
                AtLine(kLineMoveRight, locals);
                if ((keycodes.At2(205, 0) == 1 || keycodes.At2(205, 0) > 4) &&
                    PieceTestOrDraw(q_xpos + 1, q_ypos, q_block, q_direction, 0) == 0)
                    q_xpos = q_xpos + 1;

                // Full rows: everything above moves down one; checked from the
                // top, so a row that moved is not checked again.
                AtLine(kLineLinesOld, locals);
                lines_old = lines;
                AtLine(kLineRowLoop, locals);
                for (y = 0; y <= 16; y += 1) {
                    AtLine(kLineRowFull, locals);
                    bool full = true;
                    AtLine(kLineRowCells, locals);
                    for (a = 2; a <= 11; a += 1) {
                        AtLine(kLineRowGap, locals);
                        if (plok_map.At2(I(a), I(y)) == 0) {
                            full = false;
                            break;
                        }
                    }
                    AtLine(kLineRowTest, locals);
                    if (full) {
                        AtLine(kLineShiftColumns, locals);
                        for (x = 2; x <= 11; x += 1) {
                            AtLine(kLineShiftRows, locals);
                            for (a = 0; a <= y - 1; a += 1) {
                                AtLine(kLineShiftCell, locals);
                                plok_map.At2(I(x), I(y - a)) = plok_map.At2(I(x), I(y - a - 1));
                            }
                        }
                        AtLine(kLineLinesCount, locals);
                        lines = lines + 1;
                    }
                }
                AtLine(kLineScoreAdd, locals);
                plok_map.At2(0, 0) = plok_map.At2(0, 0) + plok_map.At2(I(lines - lines_old), 20);
            }
        }

        AtLine(kLineCapture, locals);
        CmdCaptureSprite(0, 0, 0, 160, 120);
        AtLine(kLineSmoothing, locals);
        CmdSetSmoothFiltering(0);
        AtLine(kLineStretch, locals);
        CmdBlitSpriteScaled(0, 0, 0, sx, sy);
        AtLine(kLineFlip, locals);
        CmdFlipFrame();
    }
}
