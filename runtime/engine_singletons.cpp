// The one definition of the singletons every program shares (see
// engine_singletons.h); each program's start-up fills them.
#include "runtime/engine_singletons.h"

#include "platform/graphics_context.h"
#include "runtime/engine_startup.h"

ProjectOptions gProjectOptions;
BasicString gCommandLine;
BasicString gProjectName;

OpenGLRevovavi* gGraphics = nullptr;
NetSession* gNetSession = nullptr;
Revovavi3D* g3D = nullptr;
MediaArchive* MusicArchive = nullptr;
MediaArchive* DataArchive = nullptr;

BasicString CmdGetCommandLine() { return BasicString(gCommandLine); }

BasicNumber CmdQueryFullscreen() { return (gGraphics && gGraphics->fullscreen) ? 1 : 0; }
