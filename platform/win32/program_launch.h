// The desktop's file requester and its command that starts another program.
//
// The requester hides the window, asks the host's file dialog
// (host/win32/dialogs.h, which answers from the environment and shows
// nothing), brings the window back in the screen mode the program set, and
// leaves the working directory as it was.  The shell command splits its text
// into arguments by the desktop's rules and starts the program directly, never
// through a shell (host/win32/host_process.h); it may wait for the program and
// give back its exit status.
#pragma once

#include <string>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

// The longest filter the requester takes; a longer one is cut.
inline constexpr std::size_t kRequesterFilterRoom = 1023;

// The requester's filter as the dialog takes it: at most 1023 bytes of the
// text, every '|' a NUL, two NULs at the end.
std::string RequesterFilterList(const BasicString& filter);
// mode non-zero: an open dialog, 0: a save dialog.  The chosen path with '/'
// as separator, or "NO_FILE".
BasicString CmdRequestFile(BasicNumber mode, const BasicString& filter);
