// The objects of the pocket-device platform layer that exist before the
// program's entry runs, built in this order: the stylus, the hardware-key
// table (which loads coredll.dll), the screen, and the close control's
// picture.  The shared graphics code's own static objects live in its units.
#include "platform/wince/hardware_keys.h"
#include "platform/wince/stylus.h"
#include "platform/wince/wince_display.h"
#include "platform/wince/wince_program.h"

Stylus gStylus;
HardwareKeys gHardwareKeys;
WinCeDisplay gWinCeDisplay;
Surface565 gCloseControl;
