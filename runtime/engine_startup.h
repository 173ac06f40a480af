// Engine start-up: the project options that the generated entry stores, the
// command-line and project-name texts, GlobalInit (each program's own body) and
// the screen mode commands.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

struct ProjectOptions {
    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    std::int32_t fullscreen = 0;
    std::int32_t framesPerSecond = 0;
    std::int32_t debug = 0;
    std::int32_t multisample = 0;
    std::int32_t hidePointer = 0;
};

extern ProjectOptions gProjectOptions;
extern BasicString gCommandLine;
extern BasicString gProjectName;

// Creates every engine singleton in its fixed order, opens the screen, input and
// audio, makes the program's folder the working directory, shows "Loading..."
// and starts the program's clock.  Returns 0.
int GlobalInit(void* instance, void* previousInstance, const char* commandLine, int showCommand,
               const char* projectName);

// The frame start-up shows with the screen open: the screen cleared and
// presented (the time bases taken first), the whole screen as viewport, the
// built-in font and then "smalfont.bmp" loaded into font slot 0, "Loading..."
// centred in that font, and one frame flip.
void ShowLoadingFrame();

BasicString CmdGetCommandLine();
// Each program's own: a new screen size and mode, then a few frames.
void CmdSetScreen(BasicNumber width, BasicNumber height, BasicNumber fullscreen);
BasicNumber CmdQueryFullscreen();
