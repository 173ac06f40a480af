// The engine's singletons: one global pointer each, set by start-up and cleared
// by program end (the 3D context lives until the process ends).
#pragma once

class OpenGLRevovavi;
class Gp2xInput;
class SoundOutput;
class SoundSample;
struct NetSession;
class Revovavi3D;
struct MediaArchive;

extern OpenGLRevovavi* gGraphics;
extern Gp2xInput* gInput;
extern SoundOutput* gSoundOutput;
extern SoundSample* gSoundSlots;  // 256 slots
extern NetSession* gNetSession;
extern Revovavi3D* g3D;
extern MediaArchive* MusicArchive;
extern MediaArchive* DataArchive;

inline constexpr int kSoundSlotCount = 256;
