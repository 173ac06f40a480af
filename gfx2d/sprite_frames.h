// Rectangles and animation frames as both graphics contexts read them.
//
// Animation frames: where frame k of a sprite lies in its picture.  Frames run
// left to right in rows of (picture width / frame width) frames, then top to
// bottom.  Shared by the software and the OpenGL graphics contexts, whose
// sprite records both carry `width`, `frameWidth` and `frameHeight`.
#pragma once

#include <cstdint>

// The cell of animation frame `frame` in its sprite's picture.  False when the
// record has no frame width or a frame is wider than the picture (no frames in
// a row): such a sprite draws no frame and never collides.
template <typename Record>
bool AnimFrameCell(const Record& r, int frame, std::int64_t& column, std::int64_t& row) {
    const std::int64_t fw = r.frameWidth;
    if (fw == 0) return false;
    const std::int64_t perRow = r.width / fw;
    if (perRow == 0) return false;
    // In 64 bits: a negative frame width gives -1 frames per row, and the
    // lowest frame number divided by that does not fit an int.
    column = frame % perRow;
    row = frame / perRow;
    return true;
}

// A rectangle with a negative size extends left or up from its corner: width
// -5 at x = 10 covers x 6 to 10.
inline void NormaliseRect(float& x, float& y, float& w, float& h) {
    if (w < 0.0f) {
        x = x + w + 1.0f;
        w = -w;
    }
    if (h < 0.0f) {
        y = y + h + 1.0f;
        h = -h;
    }
}
