// CmdSplitText: a text cut at a set of delimiter bytes into a string array.
//
// The pieces are collected in a GrowArray first, because the array can only be
// dimensioned once their number is known; each piece is built once there and
// then moved into its element.  Runs of delimiters between pieces and before
// the first piece are skipped, while a run at the end of the text yields empty
// pieces (one fewer than its length), which lets a program see trailing empty
// fields of a line.
#include <cstdint>
#include <cstring>
#include <utility>

#include "files/grow_array.h"
#include "runtime/array/num_array.h"
#include "runtime/string/string_functions.h"

namespace {

BasicString PieceOf(const char* bytes, std::size_t n) {
    BasicString piece;
    piece.Reserve(static_cast<std::uint32_t>(n));
    char* out = piece.Buffer(0);
    std::memcpy(out, bytes, n);
    out[n] = 0;
    piece.SetLengthUnchecked(static_cast<std::uint32_t>(n));
    return piece;
}

}  // namespace

BasicNumber CmdSplitText(const BasicString& text, StringArray& array, const BasicString& delimiters) {
    // Own copies: the text or the delimiters may be elements of the array, which
    // the first DIM releases.
    const BasicString source(text);
    const BasicString set(delimiters);
    array.Dim(0);

    const char* t = source.CStr();
    const char* d = set.CStr();
    const std::size_t length = std::strlen(t);
    GrowArray<BasicString> pieces;
    std::size_t p = 0;
    for (;;) {
        // Start of the piece: past a run of delimiters, unless the run reaches
        // the end of the text, which then starts an empty piece.
        std::ptrdiff_t k = FindCharNotInSet(t + p, d);
        std::size_t s = k == kNoPosition ? p : p + static_cast<std::size_t>(k);
        std::ptrdiff_t e = FindCharInSet(t + s, d);
        if (e != kNoPosition) {
            pieces.Append(PieceOf(t + s, static_cast<std::size_t>(e)));
            p = s + static_cast<std::size_t>(e) + 1;
            continue;
        }
        if (s < length) pieces.Append(PieceOf(t + s, length - s));
        break;
    }

    array.Dim(static_cast<BasicNumber>(pieces.count));
    for (std::int32_t j = 0; j < pieces.count; ++j) array.At(j, 0, 0, 0) = std::move(pieces[j]);
    return static_cast<BasicNumber>(pieces.count);
}
