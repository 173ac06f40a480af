// The objects of the pocket-device platform layer that exist before the
// program's entry runs, built in this order: the stylus, the hardware-key
// table (which loads coredll.dll), the screen, the close control's picture,
// the sound output and the 256 sound slots.  They are released in reverse on
// a normal exit only (program end terminates the process): the slots' samples
// first, then the mixer, which stops its thread.  The shared graphics code's
// own static objects live in its units.
#include "platform/wince/hardware_keys.h"
#include "platform/wince/mixer/wince_mixer.h"
#include "platform/wince/mixer/wince_sound_slot.h"
#include "platform/wince/stylus.h"
#include "platform/wince/wince_display.h"
#include "platform/wince/wince_program.h"

Stylus gStylus;
HardwareKeys gHardwareKeys;
WinCeDisplay gWinCeDisplay;
Surface565 gCloseControl;
WinCeMixer gSoundOutput;
WinCeSoundSlot gSoundSlots[kWinCeSoundSlots];
