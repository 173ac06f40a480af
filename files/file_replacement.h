// Replacing a file's contents so that a failed write never costs the old file.
//
// Writing a file in place empties it first: a full medium, a file-size limit or
// an error half way leaves a cut-off file where a good one was.  The bytes
// therefore go into a new file beside the target (same folder, so the final
// rename stays on one file system), created only when its name is still free
// and never through a link; only when every write and the close succeeded is
// it renamed over the target.  On any failure the new file is deleted and the
// target is untouched.  A link in the target's place is replaced by the new
// file, not written through.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ReplaceResult {
    Replaced,    // the target now holds the bytes
    NotCreated,  // no new file could be made beside the target
    NotWritten,  // a write, the close or the rename failed; nothing changed
};

ReplaceResult ReplaceFileWith(const char* target, const std::uint8_t* data, std::size_t size);
