// The built-in font: a 5 x 6 bitmap for each character code 32..127, and the
// picture that BitmapFont cuts it from.  It is what a font slot holds when its
// font file is missing or unreadable, so text always shows.  Strokes are white
// with a dark rim (no diagonals), which keeps them readable on any background;
// most glyphs use columns 1 to 3, leaving a blank column at each side.
#include <cstring>

#include "gfx2d/bitmap_font.h"

const std::uint32_t kBuiltinGlyphs[96] = {
    0x00000000, 0x08021080, 0x0000014A, 0x00A729CA,  // ' ' '!' '"' '#'
    0x006610CC, 0x00A1110A, 0x00C51144, 0x00000084,  // '$' '%' '&' "'"
    0x00821088, 0x00221082, 0x00051140, 0x00023880,  // '(' ')' '*' '+'
    0x04400000, 0x00003800, 0x00400000, 0x00211108,  // ',' '-' '.' '/'
    0x00E5294E, 0x00E210C4, 0x00E1390E, 0x00E4310E,  // '0' '1' '2' '3'
    0x0084394A, 0x00E4384E, 0x00E5384E, 0x0042210E,  // '4' '5' '6' '7'
    0x00E5394E, 0x00E4394E, 0x00020080, 0x00220080,  // '8' '9' ':' ';'
    0x00820888, 0x000701C0, 0x00222082, 0x0040310E,  // '<' '=' '>' '?'
    0x00C13944, 0x00A5394E, 0x00651946, 0x00E1084E,  // '@' 'A' 'B' 'C'
    0x00652946, 0x00E1184E, 0x0021184E, 0x00E5284E,  // 'D' 'E' 'F' 'G'
    0x00A5394A, 0x00E2108E, 0x00E52108, 0x00A5194A,  // 'H' 'I' 'J' 'K'
    0x00E10842, 0x00A539CA, 0x00A52946, 0x00452944,  // 'L' 'M' 'N' 'O'
    0x0021394E, 0x0087294E, 0x00A51946, 0x00E4384E,  // 'P' 'Q' 'R' 'S'
    0x0042108E, 0x00E5294A, 0x0045294A, 0x00A7394A,  // 'T' 'U' 'V' 'W'
    0x00A5114A, 0x0042114A, 0x00E1110E, 0x00610846,  // 'X' 'Y' 'Z' '['
    0x00841042, 0x00C4210C, 0x00000144, 0x00E00000,  // backslash ']' '^' '_'
    0x00000082, 0x00C52980, 0x00651842, 0x00C10980,  // '`' 'a' 'b' 'c'
    0x00C53108, 0x00C13880, 0x00423888, 0x0C862980,  // 'd' 'e' 'f' 'g'
    0x00A51842, 0x00421004, 0x08A42008, 0x00A31942,  // 'h' 'i' 'j' 'k'
    0x00E21086, 0x00A53940, 0x00A528C0, 0x00452880,  // 'l' 'm' 'n' 'o'
    0x042328C0, 0x10862980, 0x00211940, 0x00641980,  // 'p' 'q' 'r' 's'
    0x008211C4, 0x00C52940, 0x00452940, 0x00A72940,  // 't' 'u' 'v' 'w'
    0x00A21140, 0x0C862940, 0x00E111C0, 0x00C2188C,  // 'x' 'y' 'z' '{'
    0x00421084, 0x00623086, 0x00061800, 0x00E739CE,  // '|' '}' '~' DEL
};

void RgbaImage::BuildBuiltinFontImage() {
    if (!Resize(128, 64)) return;
    auto stroke = [](std::uint32_t glyph, int px, int py) {
        return px >= 1 && px <= 5 && py >= 1 && py <= 6 && ((glyph >> ((py - 1) * 5 + (px - 1))) & 1u) != 0;
    };
    for (int code = 32; code < 128; ++code) {
        const int i = code - 32;
        const int cellX = 8 * (i % 16), cellY = 8 * (i / 16 + 2);
        const std::uint32_t glyph = kBuiltinGlyphs[i];
        // Column 7 of each cell is never written: glyphs stay 8 pixels apart.
        for (int py = 0; py < 8; ++py) {
            for (int px = 0; px < 7; ++px) {
                std::uint8_t* p = Pixel(cellX + px, cellY + py);
                if (stroke(glyph, px, py)) {
                    std::memset(p, 255, 4);
                } else if (stroke(glyph, px - 1, py) || stroke(glyph, px + 1, py) || stroke(glyph, px, py - 1) ||
                           stroke(glyph, px, py + 1)) {
                    p[0] = p[1] = p[2] = 8;
                    p[3] = 255;
                }
            }
        }
    }
}
