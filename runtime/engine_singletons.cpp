// The one definition of the singletons every program shares (see
// engine_singletons.h); each program's start-up fills them.
#include "runtime/engine_singletons.h"

#include "runtime/engine_startup.h"

ProjectOptions gProjectOptions;
BasicString gCommandLine;
BasicString gProjectName;

OpenGLRevovavi* gGraphics = nullptr;
NetSession* gNetSession = nullptr;
Revovavi3D* g3D = nullptr;
MediaArchive* MusicArchive = nullptr;
MediaArchive* DataArchive = nullptr;
