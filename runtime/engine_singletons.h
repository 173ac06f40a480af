// The engine's singletons that every program has: one global pointer each, set
// by start-up and cleared by program end (the 3D context lives until the
// process ends).  A platform's own singletons (the handheld's input object and
// sound output) are declared by its platform layer.
#pragma once

class OpenGLRevovavi;
struct NetSession;
class Revovavi3D;
struct MediaArchive;

extern OpenGLRevovavi* gGraphics;
extern NetSession* gNetSession;
extern Revovavi3D* g3D;
extern MediaArchive* MusicArchive;
extern MediaArchive* DataArchive;

// The sound slots of every program.
inline constexpr int kSoundSlotCount = 256;
