// The desktop program's tests draw with Mesa's software renderer and without
// its shader cache, so that every run draws the same frames; the programs they
// start inherit this.  Chosen before main, unless the environment names others.
#include <stdlib.h>

namespace {
[[maybe_unused]] const bool kSoftwareOpenGl = [] {
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ::setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();
}  // namespace
