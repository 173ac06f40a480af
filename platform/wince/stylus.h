// The stylus, the pocket device's pointer.  The window procedure feeds it the
// pen's position in window coordinates and its buttons; the pointer commands
// and the close control read its position in the game's screen coordinates.
// A landscape game is shown turned by a quarter on a portrait display, so a
// raw position (x, y) is screen pixel (W - 1 - y, x), W the back buffer's
// width: the copy puts screen column x on display row W - 1 - x.  On a display
// that is wider than tall a landscape game stands as the display does, and a
// portrait game is turned the other way.
#pragma once

#include <cstdint>

struct Stylus {
    std::int32_t scale = 1;
    std::int32_t rawX = 0, rawY = 0;
    std::int32_t movementX = 0, movementY = 0;  // accumulated while dragged, never reset
    std::uint8_t leftButton = 0;
    std::uint8_t rightButton = 0;
    std::int32_t screenX = 0, screenY = 0;
};

extern Stylus gStylus;

// Scale 1, buttons up, screen position (0, 0); the movement stays.
void ResetStylus(Stylus& stylus);
// The screen position from the raw one; with accumulate, the change is added
// to the movement.
void UpdateStylus(Stylus& stylus, std::uint8_t accumulate);
// Sets the screen position and the raw position that gives it back.
void SetStylusPosition(Stylus& stylus, std::int32_t x, std::int32_t y);
