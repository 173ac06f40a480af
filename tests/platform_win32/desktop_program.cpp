// A small program written the way the translator writes one, on the desktop's
// engine, for the end-to-end tests.  Its first argument says what it does:
//   report        prints what start-up left behind (with the pixel format's
//                 alpha bits and the OpenGL features found), then ends with END
//   frames        flips frames for ever, printing each frame's number and the
//                 keys 1, 56, 62, 129, 203 and 57 that are down (the input
//                 script ends it); "frames noexit" clears the exit setting first
//   error9        stands on line 123 and indexes past an array
//   sound <wav> <music>   loads the WAV into slot 3 with four buffers, plays
//                 the music, and plays the WAV whenever Space goes down;
//                 flips frames until the exit keys end it
//   exec <line>   replaces itself by the program of the command line
// It is started with show command 1, or 0 with "hidden" as its last argument.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "gfx2d/commands2d.h"
#include "host/common/message_queue.h"
#include "host/win32/desktop_window.h"
#include "platform/graphics_context.h"
#include "platform/platform_roles.h"
#include "platform/win32/gl/gl_extensions.h"
#include "platform/win32/win32_input.h"
#include "platform/win32/win32_program.h"
#include "platform/win32/win32_sound.h"
#include "runtime/array/num_array.h"
#include "runtime/engine_singletons.h"
#include "runtime/engine_startup.h"
#include "runtime/error_state.h"
#include "runtime/frame_times.h"
#include "runtime/input_commands.h"
#include "runtime/platform_info.h"
#include "runtime/program_end.h"
#include "runtime/sound_commands.h"

namespace {

NumArray numbers;

// The platform-query command with a plain text.
std::string CmdPlatformInfoText(const char* key) {
    BasicString k(key);
    return CmdPlatformInfo(k).CStr();
}

void Report() {
    const hostcommon::WindowId w = gMainWindow;
    char cwd[4096] = {};
    const char* here = ::getcwd(cwd, sizeof cwd);
    std::printf("title %s\n", hostcommon::Messages().Title(w).c_str());
    std::printf("visible %d\n", hostcommon::Messages().IsVisible(w) ? 1 : 0);
    std::printf("screen %dx%d\n", gGraphics->screenWidth, gGraphics->screenHeight);
    std::printf("cwd %s\n", here ? here : "");
    std::printf("since start %.3f\n", static_cast<double>(CmdTimeSinceStart()));
    std::printf("frames shown %ld\n", win32host::FramesShown());
    std::printf("singletons %d\n", gInput && gSoundOutput && gSoundSlots && gNetSession && g3D && DataArchive &&
                                           MusicArchive ? 1 : 0);
    std::printf("paused %d pause on deactivate %d\n", gPaused, gPauseOnDeactivate);
    std::printf("pointer shown %d\n", gInput->pointerShown);
    GLint alpha = -1;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    std::printf("alpha bits %d framebuffer objects %d\n", alpha, gGl.hasFramebufferObjects ? 1 : 0);
    std::printf("platform %s %s %s %s\n", CmdPlatformInfoText("").c_str(),
                CmdPlatformInfoText("glext:GL_ARB_multitexture").c_str(),
                CmdPlatformInfoText("GLEXT:GL_ARB_multitex").c_str(), CmdPlatformInfoText("battery").c_str());
    std::fflush(stdout);
}

void Frames() {
    for (long frame = 0;; ++frame) {
        std::printf("frame %ld keys", frame);
        for (int code : {1, 56, 62, 129, 203, 57})
            if (CmdKeyState(code) != 0) std::printf(" %d", code);
        std::printf("\n");
        std::fflush(stdout);
        CmdFlipFrame();
    }
}

void Sound(const char* wav, const char* music) {
    CmdLoadSound(BasicString(wav), 3, 4);
    PLAYMUSIC(BasicString(music));
    bool spaceWas = false;
    for (;;) {
        const bool space = CmdKeyState(57) != 0;
        if (space && !spaceWas) {
            std::printf("played %g\n", static_cast<double>(CmdPlaySound(3, 0, 1)));
            std::fflush(stdout);
        }
        spaceWas = space;
        CmdFlipFrame();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "report";
    const bool hidden = argc > 2 && std::strcmp(argv[argc - 1], "hidden") == 0;
    gProjectOptions = ProjectOptions{800, 600, 0, 60, 1, 0, 0};
    GlobalInit(nullptr, nullptr, "", hidden ? 0 : 1, "plok-100r");
    gErrorState = ErrorState{};
    if (mode == "report") {
        Report();
        RaiseErrorAndEnd();
    }
    if (mode == "frames") {
        if (argc > 2 && std::strcmp(argv[2], "noexit") == 0) CmdSetExitCombination(0);
        Frames();
    }
    if (mode == "error9") {
        SetCurrentLine(0, 123);
        numbers.Dim(3);
        numbers.At2(7, 0) = 1;
    }
    if (mode == "sound" && argc > 3) Sound(argv[2], argv[3]);
    if (mode == "exec" && argc > 2) CmdExecProgram(BasicString(argv[2]));
    __EndProgram();
}
