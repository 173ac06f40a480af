// A small program on the pocket-device engine, written as a translated BASIC
// program is: it asks for a text on the on-screen keyboard, writes it to a
// channel file, lists the working folder, reads the file back, and asks the
// file requester twice.  What it sees goes to the log, one line each.  Linked
// with the generated entry in place of the game.
#include "files/file_channels.h"
#include "game/plok_game.h"
#include "gfx2d/commands2d.h"
#include "platform/platform_roles.h"
#include "platform/wince/file_requester.h"
#include "runtime/directory_list.h"
#include "runtime/engine_log.h"
#include "runtime/input_commands.h"

namespace {

void Report(const char* what, const BasicString& value) { LogFormat("%s: %s\n", what, value.CStr()); }

}  // namespace

void MainProgram() {
    // The screen the keyboard opens over, shown once and drawn again on the
    // next frame, which the keyboard takes as its backdrop.
    for (int frame = 0; frame < 2; ++frame) {
        CmdFillRect(0, 0, 320, 240, 0x402010);
        CmdPrintText(BasicString("Your name?"), 120, 60);
        if (frame == 0) CmdFlipFrame();
    }

    BasicString typed;
    CmdInputText(typed, 0, 0);
    Report("typed", typed);

    OpenFileChannel(1, BasicString("typed.txt"), 0);
    WriteChannelLine(1, typed);
    CloseFileChannel(1);

    StringArray names;
    const BasicNumber counts = ListDirectory(BasicString("*.txt"), names);
    LogFormat("listed: %g\n", static_cast<double>(counts));
    for (int i = 0; i < names.Size(0); ++i) Report("name", names.At(i, 0, 0, 0));

    OpenFileChannel(2, BasicString("TYPED.TXT"), 1);
    Report("read back", ReadChannelLine(2));
    CloseFileChannel(2);

    Report("opened", CmdRequestFile(1, BasicString("Text|*.txt|All|*.*")));
    Report("saved", CmdRequestFile(0, BasicString("Text|*.txt|")));
    __EndProgram();
}
