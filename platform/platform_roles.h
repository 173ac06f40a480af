// The roles through which the shared subsystems reach the platform.
//
// Every program fills each role once; the shared code (runtime core, files,
// 2D graphics, software renderer, 3D objects, networking, the game) calls
// nothing else of a platform and includes no platform folder's header.  The
// handheld fills its roles from platform/gp2x (screen, surface memory, input,
// sound output) and from its own run-time units (start-up, program end, the
// flip, the input and sound commands, the platform queries, the stdout log,
// files/file_names.cpp for file opening), all compiled into game_gp2x only;
// each Windows program fills every role from its own platform folder against
// the same headers: the pocket device's (game_wince) from platform/wince, on
// its system's stand-in in host/wince.
//
//   role                      functions                             declared in
//   ------------------------  ------------------------------------  ------------------------------
//   start-up                  GlobalInit                            runtime/engine_startup.h
//   program entry             main (per program) around the shared  game/plok_game.h
//                             ProgramEntry
//   program end               __EndProgram, EngineShutdown          (here)
//   per-frame flip            CmdFlipFrame, stamping the time       (here), runtime/frame_times.h
//                             bases with StampFrameTime
//   screen open and present   InitScreen, PresentFrame,             gfx2d/opengl_revovavi.h
//                             PumpMessages (graphics context)
//   screen device             Screen() and its ScreenDevice:        platform/screen_device.h
//                             OpenForContext, Flip, ClearBackBuffer,
//                             FillRect, PlotLine, SetBlendMode,
//                             CopyRect, FrameWaitStep
//   surface memory            SurfaceAlloc, SurfaceFree             platform/surface_memory.h
//   input poll and key state  CmdKeyState and the input commands    runtime/input_commands.h
//   sound output and slots    the sound and music commands          runtime/sound_commands.h
//   file opening              OpenFileForReading, ...Writing,       files/file_access.h
//                             ...Appending, ReplaceFileContents,
//                             RemoveFile, TempFolderBase, HostPathOf
//   image loading             LoadImageFile                         gfx2d/image_files.h
//   error log                 LogLine, LogFormat, LogFlush          runtime/engine_log.h
//   clock                     ClockMs, ClockTickCount               runtime/engine_clock.h
//   sleeping                  SleepMs                               (here)
//   platform queries          CmdPlatformInfo and its kin           runtime/platform_info.h
//
// The singletons every program has (the graphics context, the network session,
// the 3D context, the media archives) are defined once, in
// runtime/engine_singletons.cpp; a platform declares its own beside its types.
#pragma once

#include <cstdint>

#include "runtime/engine_clock.h"
#include "runtime/engine_log.h"

// The single way out of the program: releases the engine, writes the end report
// in debug mode and leaves the process.  Never returns.
[[noreturn]] void __EndProgram();

// Releases the engine's singletons in their fixed order; a second call releases
// nothing.
void EngineShutdown();

// Ends the frame: polls input, presents the frame, waits out the frame period and
// resets the per-frame drawing state.
void CmdFlipFrame();

// Gives up the processor for about the time given (the polling waits of the
// input commands and the network session).
void SleepMs(std::uint32_t milliseconds);
