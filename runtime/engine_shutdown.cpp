// What every program's program end shares: the release of the engine's
// singletons in their fixed order (each program's EngineShutdown calls it), the
// exit setting that the flips and waits read, and the folder of a program path.
#include <string>

#include "files/media_archive.h"
#include "net/net_session.h"
#include "platform/graphics_context.h"
#include "runtime/engine_singletons.h"
#include "runtime/program_end.h"
#include "runtime/sound_commands.h"

std::uint8_t gExitCombination = 1;

namespace {

ShutdownObserver g_observer = nullptr;

void Released(const char* what) {
    if (g_observer) g_observer(what);
}

}  // namespace

ShutdownObserver SetShutdownObserver(ShutdownObserver observer) {
    ShutdownObserver previous = g_observer;
    g_observer = observer;
    return previous;
}

void ReleaseEngineSingletons() {
    CmdStopMusic();
    Released("music");

    if (gGraphics) {
        delete gGraphics;
        gGraphics = nullptr;
        Released("graphics");
    }
    if (ReleaseInputDevice()) Released("input");
    if (ReleaseSoundSlots()) Released("sound slots");
    if (ReleaseSoundOutput()) Released("sound output");
    if (gNetSession) {
        NetSession* session = gNetSession;
        gNetSession = nullptr;
        ShutdownNetSession(session);
        Released("network");
    }
    if (MusicArchive) {
        MusicArchive->Reset();
        delete MusicArchive;
        MusicArchive = nullptr;
        Released("music archive");
    }
    if (DataArchive) {
        DataArchive->Reset();
        delete DataArchive;
        DataArchive = nullptr;
        Released("data archive");
    }
}

void CmdSetExitCombination(BasicNumber flag) { gExitCombination = flag != 0 ? 1 : 0; }

BasicString FolderOfProgramPath(const char* path) {
    std::string folder(path);
    for (std::size_t i = folder.size(); i-- > 1;) {
        if (folder[i] == '/' || folder[i] == '\\') {
            folder.resize(i);
            break;
        }
    }
    return BasicString(folder.c_str());
}
