// The pocket device's display panel and how its picture reaches the person
// running the program.
//
// The panel (wince_device.h) is memory laid out as the panel describes itself:
// pixel (x, y) of its native orientation lies x times the x pitch plus y times
// the y pitch bytes from pixel (0, 0); 16-bit pixels are RGB565, 8-bit pixels
// index the palette the program realised, 4-bit pixels are greys packed two to
// a byte, the left one in the high nibble.  The program reaches it in two ways:
// the display driver's escape reports the raw frame buffer (wince_gdi.h), and
// the Game API (GX.dll) opens the display, describes it and hands out its
// address between GXBeginDraw and GXEndDraw.
//
// A frame is shown when a copy to the panel ends: at GXEndDraw, or when the
// program's raw path tells the panel that its copy is done (PanelScanOut, the
// panel scanning out what was written).  The first copy is frame 0.  Each shown
// frame is drawn in the window (SDL2) when there is a display, the input
// script's events up to it take effect, the chosen frames are saved as PNG, and
// at the frame limit WM_CLOSE is posted to the program's window.  Pictures are
// shown and saved the way the player holds the device (GAME_HELD): a portrait
// panel held for a landscape game is turned so that the game stands upright.
// The frame settings are those of every host layer (host/common/frame_settings.h).
#pragma once

#include <cstdint>
#include <vector>

#include "host/common/frame_settings.h"
#include "host/wince/wince_types.h"

namespace wce {

int GXOpenDisplay(HWND window, DWORD flags);
int GXCloseDisplay();
void* GXBeginDraw();
int GXEndDraw();
int GXOpenInput();
int GXCloseInput();
GXDisplayProperties GXGetDisplayProperties();
int GXSuspend();
int GXResume();
int GXSetViewport(DWORD top, DWORD height, DWORD, DWORD);
BOOL GXIsDisplayDRAMBuffer();

}  // namespace wce

namespace wcehost {

// The raw frame buffer as the display driver reports it; false when the panel
// has none.
bool DescribeRawFrameBuffer(wce::RawFrameBufferInfo& info);
// The program's raw path has finished its copy: the panel shows it.
void PanelScanOut();

// The number of the last frame shown, -1 before the first.
long LastFrameNumber();
// The panel's picture as the player sees it (turned as held), RGB565, width x
// height, rows top first.
void HeldPicture(std::vector<std::uint16_t>& pixels, int& width, int& height);
// The panel's memory and the address of its pixel (0, 0).
std::uint8_t* PanelPixelZero();
// Whether the Game API's display is open, and how often its input was taken.
bool GameApiDisplayOpen();
int GameApiInputOpens();

// The size of the picture as the player sees it.
void HeldSize(int& width, int& height);
// The panel pixel (raw, as the window's coordinates give it) under a point of
// the held picture.
void HeldToPanel(int heldX, int heldY, int& panelX, int& panelY);

void SetPresentationSettings(const hostcommon::FrameSettings& settings);
// Whether the frame settings ask for no window.
bool RunsHeadless();
bool HasWindow();
// Handles the window's pending events (the message calls run it).
void PumpWindowEvents();
// A fresh panel as the device describes it, frame count -1, the Game API
// closed, no window (tests).
void ResetPanel();

}  // namespace wcehost
