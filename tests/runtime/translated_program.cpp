// A small BASIC program as the translator writes one, used by the end-to-end
// tests: it starts the engine, flips frames, computes, and ends in the way its
// first command-line word asks:
//   frames            flips five frames, prints each frame time, ends with END
//   error7 / error9   runs into "no memory" / "index out of range"
//   error20           reads one DATA item too many
//   read-without-restore   READs before any RESTORE
//   line120           sets the current line to 120, then an index error
//   exit-combination  holds the two exit buttons while flipping
//   font              prints the glyph size of the font start-up left in slot 0
#include <cstdio>
#include <cstring>

#include "gfx2d/commands2d.h"
#include "host/gp2x/gp2x_devices.h"
#include "platform/gp2x/gp2x_input.h"
#include "runtime/array/num_array.h"
#include "runtime/data_block.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "runtime/frame_flip.h"
#include "runtime/maths.h"
#include "runtime/program_end.h"
#include "runtime/string/number_text.h"
#include "runtime/string/text_concat.h"

namespace {
const DataItem kItems[3] = {{1, nullptr}, {2, nullptr}, {0, "three"}};
}  // namespace

NumArray numbers;
DataBlock gData = {kItems, 3, 0};
BasicNumber i_ = 0;
BasicString mode;

static bool Mode(const char* m) { return std::strstr(gCommandLine.CStr(), m) != nullptr; }

[[noreturn]] static void MainProgram() {
    if (Mode(" frames ")) {
        numbers.Dim(5);
        for (i_ = 0; i_ <= 4; i_ += 1) {
            CmdFlipFrame();
            numbers.At2(static_cast<int>(i_), 0) = CmdFrameTime();
        }
        for (i_ = 0; i_ <= 4; i_ += 1) {
            BasicString line = ConcatStringText(NumberToString(numbers.At2(static_cast<int>(i_), 0)), "\n");
            DebugPrint(line);
        }
        RaiseErrorAndEnd();
    }
    if (Mode(" error7 ")) numbers.Dim(100000, 100000);
    if (Mode(" error9 ")) {
        numbers.Dim(10, 3);
        numbers.At2(10, 0) = 1;
    }
    if (Mode(" error20 ")) {
        numbers.Dim(1);
        DataRestore(gData);
        for (i_ = 0; i_ <= 3; i_ += 1) DataRead(numbers.At2(0, 0));
    }
    if (Mode(" read-without-restore ")) {
        BasicNumber n;
        DataRead(n);
    }
    if (Mode(" line120 ")) {
        SetCurrentLine(2, 120);
        numbers.Dim(1);
        numbers.At2(5, 0) = 1;
    }
    if (Mode(" font ")) {
        BasicNumber w = 0, h = 0;
        CmdQueryFontSize(w, h);
        BasicString line = ConcatTextNumber("font ", w);
        line.AppendText(" ");
        line.AppendNumber(h);
        line.AppendText("\n");
        DebugPrint(line);
        RaiseErrorAndEnd();
    }
    if (Mode(" exit-combination ")) {
        gp2xhost::Devices().buttonWord = (1u << 17) | (1u << 16);
        for (;;) CmdFlipFrame();
    }
    RaiseErrorAndEnd();
}

int ProgramEntry(void* instance, void* previousInstance, const char* commandLine, int showCommand) {
    gCommandLine.AssignText(commandLine);
    gProjectOptions.screenWidth = 320;
    gProjectOptions.screenHeight = 240;
    gProjectOptions.fullscreen = 1;
    gProjectOptions.framesPerSecond = 60;
    gProjectOptions.debug = 1;
    gProjectOptions.multisample = 0;
    gProjectOptions.hidePointer = 0;
    gCommandLine.Reserve(256);
    GlobalInit(instance, previousInstance, gCommandLine.CStr(), showCommand, "translated");
    gErrorState.currentLine = 0;
    gErrorState.errorLine = 0;
    gErrorState.errorCode = 0;
    MainProgram();
}

int main(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        gCommandLine.AppendText(argv[i]);
        gCommandLine.AppendText(" ");
    }
    BasicString commandLine(gCommandLine);
    ProgramEntry(nullptr, nullptr, commandLine.CStr(), 0);
    return 0;
}
