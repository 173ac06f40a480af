// The roles through which the shared subsystems reach the platform.
//
// Every program fills each role once; the shared code (runtime core, files,
// 2D commands, 3D objects, networking, the game) calls nothing else of a
// platform and includes no platform folder's header.  The command layers of
// the run-time core (input, line editor, sound and music, platform queries,
// the common part of program end) are shared by the handheld and the desktop
// and call the roles below, each program supplying the bodies: the handheld
// from platform/gp2x (its start-up, flip, program end, input device, sound
// output, platform probes, screen, surface memory) and files/file_names.cpp,
// the desktop from platform/win32 and host/win32.  The pocket device
// (game_wince) fills every role, its commands included, from platform/wince,
// on its system's stand-in in host/wince.
//
//   role                      functions                             declared in
//   ------------------------  ------------------------------------  ------------------------------
//   start-up                  GlobalInit, CmdSetScreen              runtime/engine_startup.h
//   program entry             main (per program) around the shared  game/plok_game.h
//                             ProgramEntry
//   program end               __EndProgram, EngineShutdown (over    (here), runtime/program_end.h
//                             the shared ReleaseEngineSingletons),
//                             ReleaseInputDevice, ReleaseSoundSlots,
//                             ReleaseSoundOutput
//   launching programs        CmdExecProgram, CmdShellCommand       runtime/program_end.h
//   per-frame flip            CmdFlipFrame, stamping the time       (here), runtime/frame_times.h
//                             bases with StampFrameTime
//   graphics context          the program's OpenGLRevovavi:         platform/graphics_context.h
//                             InitScreen, PresentFrame,
//                             PumpMessages and the 2D members
//   back-buffer clear         ClearScreenBackBuffer                 (here)
//   screen device (software   Screen() and its ScreenDevice         platform/screen_device.h
//   drawing only)
//   surface memory (software  SurfaceAlloc, SurfaceFree             platform/surface_memory.h
//   drawing only)
//   input poll and key state  Input() and its InputDevice;          platform/input_device.h,
//                             CmdKeyState                           runtime/input_commands.h
//   sound output and slots    SoundSlotLoad, SoundSlotPlay,         (here)
//                             SoundSlotPlaying, SoundSlotStop
//   music and movies          MusicOpenAndPlay, MusicHalt,          (here), runtime/sound_commands.h
//                             MusicSetLevel, RunMusicCheck,
//                             CmdPlayMovie, CmdLoopMovie
//   file opening              OpenFileForReading, ...Writing,       files/file_access.h
//                             ...Appending, ReplaceFileContents,
//                             RemoveFile, TempFolderBase, HostPathOf
//   image loading             LoadImageFile                         gfx2d/image_files.h
//   error log                 LogLine, LogFormat, LogFlush,         runtime/engine_log.h
//                             WriteErrorLog
//   debug text                DebugPrint                            (here)
//   libraries bound at run    OpenLibrary, LibraryFunctionAddress,  (here), runtime/library_registry.h
//   time                      CloseLibrary
//   clock                     ClockMs, ClockTickCount               runtime/engine_clock.h
//   sleeping                  SleepMs (host/common on Linux)        (here)
//   platform queries          PlatformAnswer (under the shared      (here), runtime/platform_info.h
//                             CmdPlatformInfo)
//   per-line debugger hook    DebugLineHook and the symbol tables   runtime/debug_hook.h
//   (debug builds)            (only the desktop defines them)
//
// The singletons every program has (the graphics context, the network session,
// the 3D context, the media archives) are defined once, in
// runtime/engine_singletons.cpp; a platform declares its own beside its types.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "runtime/engine_clock.h"
#include "runtime/engine_log.h"
#include "runtime/string/basic_string.h"

// ---- program end -------------------------------------------------------------

// The single way out of the program: releases the engine, writes the end report
// in debug mode and leaves the process.  Never returns.
[[noreturn]] void __EndProgram();

// Releases the engine's singletons in their fixed order; a second call releases
// nothing.
void EngineShutdown();

// Each deletes the program's own singleton and clears its pointer; false when
// there was none.  ReleaseEngineSingletons (runtime/program_end.h) calls them
// in their place in the order.
bool ReleaseInputDevice();
bool ReleaseSoundSlots();   // the slots from the last to the first
bool ReleaseSoundOutput();

// ---- the frame ---------------------------------------------------------------

// Ends the frame: polls input, presents the frame, waits out the frame period and
// resets the per-frame drawing state.
void CmdFlipFrame();

// The whole back buffer being drawn becomes black (the 2D commands that empty
// the background).
void ClearScreenBackBuffer();

// Gives up the processor for about the time given (the polling waits of the
// input commands and the network session).
void SleepMs(std::uint32_t milliseconds);

// ---- sound (the commands of runtime/sound_commands.h call these) ------------

// Loads the named file into a slot (0..127), replacing what it held; extra is
// the command's third number (what it means is the program's).  A file that
// cannot be loaded leaves the slot empty.
void SoundSlotLoad(int slot, const char* fileName, int extra);
// Plays a slot (0..127) once with pan -1 (left) .. 1 (right) and a volume of
// 0..100 percent: the channel (0..255) it plays on, or -1.
int SoundSlotPlay(int slot, double pan, int volumePercent);
// Whether the sound of a handle still plays (slot = handle / 256, channel =
// handle & 255; the slot may lie outside 0..255).
bool SoundSlotPlaying(int slot, int channel);
// Stops every sound of a slot (0..127).
void SoundSlotStop(int slot);

// Starts the named file (already resolved) as the looping music.
void MusicOpenAndPlay(const char* fileName);
// Stops and closes the music, if any.
void MusicHalt();
// Sets the music's volume (1 normal).
void MusicSetLevel(BasicNumber volume);
// Keeps the music looping where the platform does not loop it by itself; the
// frame flip and the waiting loops run it.
void RunMusicCheck();

// ---- debug text and platform queries -----------------------------------------

// The debug-output command: text for a developer (standard output on the
// handheld, as it is; a line of the error log on the pocket device, the text's
// own final line feed ending that line; a "TX" message to an attached debugger
// on the desktop, and nothing without one).
void DebugPrint(const BasicString& text);

// The platform's answer to an upper-cased key of CmdPlatformInfo: the empty
// key (the platform's name), "GLEXT:" keys, "ID", "DEVICE" and "BATTERY".
// False for any other key (the shared command answers "TIME" and "NO_DATA").
bool PlatformAnswer(const char* key, BasicString& answer);

// ---- libraries bound at run time (runtime/library_registry.h) ----------------

// The registry's step for a library that is not registered yet, called the
// first time a function of it is bound, with its name as the program spelled
// it (file names keep their letter case; the registry lowers it): true when
// this program opens libraries, with the handle in handle (null when it did
// not load), and the registry keeps it under the lowered name; false when it
// opens none (the handheld and the pocket device), and nothing is registered.
bool OpenLibrary(const BasicString& name, void*& handle);
// The address of the named function of an open library, or null.
void* LibraryFunctionAddress(void* handle, const char* name);
// Closes a library the registry held.
void CloseLibrary(void* handle);
