// Build constants: the handful of numbers and types in which the three programs
// differ.  Every shared unit is compiled once per program; the program is chosen
// by exactly one compile definition (GAME_BUILD_GP2X, GAME_BUILD_WINCE or
// GAME_BUILD_WIN32) and everything that depends on it is read from here, never
// from #ifdefs scattered through the code.
#pragma once

#include <cstdint>

#if (defined(GAME_BUILD_GP2X) + defined(GAME_BUILD_WINCE) + defined(GAME_BUILD_WIN32)) != 1
#error "define exactly one of GAME_BUILD_GP2X, GAME_BUILD_WINCE, GAME_BUILD_WIN32"
#endif

namespace build {

enum class Program { Gp2x, WinCE, Win32 };

#if defined(GAME_BUILD_GP2X)
inline constexpr Program kProgram = Program::Gp2x;
using BasicNumberType = double;
inline constexpr std::uint32_t kTextGrowth = 512;
inline constexpr int kGrowArrayStep = 128;
inline constexpr int kGrowArrayMinCapacity = 512;
inline constexpr int kNetBufferSize = 1044;     // header, payload area and three spare bytes
inline constexpr int kNetSendExtra = 20;        // bytes sent besides the payload
inline constexpr const char* kProgramName = "game_gp2x";
#elif defined(GAME_BUILD_WINCE)
inline constexpr Program kProgram = Program::WinCE;
using BasicNumberType = float;
inline constexpr std::uint32_t kTextGrowth = 16;
inline constexpr int kGrowArrayStep = 10;
inline constexpr int kGrowArrayMinCapacity = 4;
inline constexpr int kNetBufferSize = 1044;
inline constexpr int kNetSendExtra = 20;
inline constexpr const char* kProgramName = "game_wince";
#else
inline constexpr Program kProgram = Program::Win32;
using BasicNumberType = double;
inline constexpr std::uint32_t kTextGrowth = 512;
inline constexpr int kGrowArrayStep = 128;
inline constexpr int kGrowArrayMinCapacity = 512;
inline constexpr int kNetBufferSize = 1041;
inline constexpr int kNetSendExtra = 17;
inline constexpr const char* kProgramName = "game_win32";
#endif

// The desktop build compiles the game in its debug form: a debugger hook at the
// start of every line, a locals table in every routine, the globals registered.
inline constexpr bool kDebugLines = kProgram == Program::Win32;
// Names written for the desktop: '\' separates folders as '/' does, and
// looking a name up writes no log lines there.
inline constexpr bool kBackslashSeparates = kProgram == Program::Win32;
inline constexpr bool kLogNameLookups = kProgram != Program::Win32;
// A negative number that a 3D command takes as unsigned (a colour, a colour
// code, a shading-ramp byte) keeps its two's-complement bits on the desktop:
// -1 arrives as 0xFFFFFFFF (white; no fog), -4 as the white vertex code.  The
// handheld and the pocket device make it 0.
inline constexpr bool kUnsignedKeepsNegativeBits = kProgram == Program::Win32;
// Only the desktop has a stencil-shadow pass to end before End3D or the
// viewport command changes the viewport (its colour writes are off while it
// runs); elsewhere the pass is a stored flag that the flip clears.
inline constexpr bool kViewportEndsShadowPass = kProgram == Program::Win32;

inline constexpr int kNetHeaderSize = 17;
inline constexpr int kNetMaxPayload = 1024;
// Every program takes a read of a header's length as a message, so the short
// messages of the desktop program (17 bytes and a payload) are understood by
// the two programs that send three spare bytes more.
inline constexpr int kNetMinAccepted = kNetHeaderSize;

static_assert(kTextGrowth > 0 && (kTextGrowth & (kTextGrowth - 1)) == 0,
              "the text growth step is a power of two");

}  // namespace build

// The number type of the BASIC program: every numeric variable, argument and
// result of a command is one.
using BasicNumber = build::BasicNumberType;
