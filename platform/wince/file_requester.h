// The file requester of the pocket device: the system's open or save dialog,
// shown with full screen left for the while, starting in the working folder.
// The chosen path comes back with '/' separators; a cancelled dialog gives
// "NO_FILE".
//
// The filter lists pairs of description and pattern separated by '|' (for
// example "Images|*.bmp|All|*.*|"); its first 64 characters are used, and the
// list the dialog gets always ends in a double zero.  A chosen name longer
// than 259 characters does not fit the name buffer and counts as cancelled.
#pragma once

#include <cstddef>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

// open non-zero: the open dialog; 0: the save dialog.
BasicString CmdRequestFile(BasicNumber open, const BasicString& filter);

// The filter buffer's size in UTF-16 units: 64 characters and a zero.
inline constexpr std::size_t kFilterUnits = 65;
// The dialog's filter list made from the filter text, in a zero-filled buffer
// of kFilterUnits units.
void MakeDialogFilter(const char* filter, char16_t (&units)[kFilterUnits]);
