// How the golden-frame programs start the engine: as a translated program's
// generated entry does, with the command line joined from the arguments and
// the handheld's project options (320 x 240 unless another screen size is
// given, full screen, 60 frames per second, debug off).
#pragma once

#include "runtime/engine_startup.h"
#include "runtime/string/basic_string.h"

namespace testsupport {

inline void StartFramesProgram(int argc, char** argv, const char* project, int screenWidth = 320,
                               int screenHeight = 240) {
    for (int i = 0; i < argc; ++i) {
        gCommandLine.AppendText(argv[i]);
        gCommandLine.AppendText(" ");
    }
    gProjectOptions.screenWidth = screenWidth;
    gProjectOptions.screenHeight = screenHeight;
    gProjectOptions.fullscreen = 1;
    gProjectOptions.framesPerSecond = 60;
    gProjectOptions.debug = 0;
    BasicString commandLine(gCommandLine);
    GlobalInit(nullptr, nullptr, commandLine.CStr(), 0, project);
}

}  // namespace testsupport
