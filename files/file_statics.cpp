// The file objects that live for the whole process: the line file, the channel
// table and the global INI.  They are defined here, in this order, so that
// they are built before the program starts in a known order and their exit
// work runs in the reverse one when the process exits (after program end):
// the INI is saved when changed, the channels are closed from 7 down to 0, and
// the line file is written back when changed.
#include "files/file_channels.h"
#include "files/ini_file.h"
#include "files/line_file.h"

namespace {

// Runs its function when the process exits, in the order of static objects.
struct AtProcessExit {
    void (*work)();
    ~AtProcessExit() { work(); }
};

}  // namespace

LineFile gLineFile;
static AtProcessExit flushLineFile{FlushLineFile};

FileChannel gFileChannels[kFileChannelCount];
static AtProcessExit closeChannels{CloseAllChannels};

IniFile gIniFile;
static AtProcessExit closeIni{IniClose};
