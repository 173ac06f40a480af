// The open and save dialogs of the pocket device, answered from the device's
// list of answers (wince_device.h: GAME_DIALOG_ANSWERS, or set by a test): each
// dialog takes the next answer, a device path that becomes the chosen file or
// "cancel"; with no answer left the dialog is cancelled.  Each request is
// recorded on the device and printed on standard output.
//
// A chosen path is written into the request's file buffer with its zero; one
// that does not fit (its length is nMaxFile or more) is not written and the
// dialog fails as cancelled, the buffer untouched.
#pragma once

#include "host/wince/wince_types.h"

namespace wce {

BOOL GetOpenFileNameW(OPENFILENAMEW* request);
BOOL GetSaveFileNameW(OPENFILENAMEW* request);

}  // namespace wce
