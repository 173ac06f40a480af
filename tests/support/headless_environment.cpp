// Every test program runs headless and silent unless its environment says
// otherwise: SDL's dummy video and audio drivers, chosen before main.
#include <stdlib.h>

namespace {
[[maybe_unused]] const bool kHeadless = [] {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
