// The stylus record (see stylus.h).
#include "platform/wince/stylus.h"

#include "platform/wince/wince_display.h"

namespace {

// 32-bit products and sums that wrap rather than overflow.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Whether the screen is shown turned by a quarter on the display: a landscape
// game on a portrait display, or a portrait game on a landscape one.
bool Turned() {
    const bool wideDisplay = gWinCeDisplay.nativeWidth > gWinCeDisplay.nativeHeight;
    return (gWinCeDisplay.landscape != 0) != wideDisplay;
}

}  // namespace

void ResetStylus(Stylus& stylus) {
    stylus.scale = 1;
    stylus.leftButton = 0;
    stylus.rightButton = 0;
    stylus.screenX = 0;
    stylus.screenY = 0;
}

void UpdateStylus(Stylus& s, std::uint8_t accumulate) {
    const std::int64_t w = gWinCeDisplay.width;
    const std::int64_t rx = std::int64_t{s.scale} * s.rawX, ry = std::int64_t{s.scale} * s.rawY;
    std::int32_t x, y;
    if (!Turned()) {
        x = Wrap(rx);
        y = Wrap(ry);
    } else if (gWinCeDisplay.landscape) {
        x = Wrap(w - 1 - ry);
        y = Wrap(rx);
    } else {
        x = Wrap(ry);
        y = Wrap(gWinCeDisplay.nativeWidth - 1 - rx);
    }
    if (accumulate) {
        s.movementX = Wrap(std::int64_t{s.movementX} + x - s.screenX);
        s.movementY = Wrap(std::int64_t{s.movementY} + y - s.screenY);
    }
    s.screenX = x;
    s.screenY = y;
}

void SetStylusPosition(Stylus& s, std::int32_t x, std::int32_t y) {
    s.screenX = Wrap(std::int64_t{s.scale} * x);
    s.screenY = Wrap(std::int64_t{s.scale} * y);
    if (!Turned()) {
        s.rawX = s.screenX;
        s.rawY = s.screenY;
    } else if (gWinCeDisplay.landscape) {
        s.rawX = Wrap(std::int64_t{s.scale} * y);
        s.rawY = Wrap(gWinCeDisplay.width - 1 - std::int64_t{s.scale} * x);
    } else {
        s.rawX = Wrap(gWinCeDisplay.nativeWidth - 1 - std::int64_t{s.scale} * y);
        s.rawY = Wrap(std::int64_t{s.scale} * x);
    }
}
