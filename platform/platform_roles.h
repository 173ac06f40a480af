// The roles through which the shared subsystems reach the platform.
//
// Every program fills each role once; the shared code calls nothing else of a
// platform.  On the handheld the run-time core fills start-up, program end, the
// flip, logging and the platform queries, and platform/gp2x fills the display,
// input, sound output and memory; each Windows program fills every role from its
// own platform folder.
//
//   role                      functions                             declared in
//   ------------------------  ------------------------------------  ---------------------------
//   start-up                  GlobalInit                            runtime/engine_startup.h
//   program end               __EndProgram, EngineShutdown          (here)
//   per-frame flip            CmdFlipFrame                          (here)
//   screen open and present   InitScreen, PresentFrame,             gfx2d/opengl_revovavi.h
//                             PumpMessages (graphics context)
//   input poll and key state  CmdKeyState and the input commands    runtime/input_commands.h
//   sound output and slots    the sound and music commands          runtime/sound_commands.h
//   file opening              ResolveMediaFile                      files/media_archive.h
//   error log                 LogLine, LogFormat, LogFlush          runtime/engine_log.h
//   clock                     ClockMs, ClockTickCount               runtime/engine_clock.h
//   platform queries          CmdPlatformInfo and its kin           runtime/platform_info.h
#pragma once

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
