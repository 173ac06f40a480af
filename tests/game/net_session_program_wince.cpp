// A small program on the pocket-device engine, written as a translated BASIC
// program is: it hosts a session on the port its command line names, creates
// a player, asks the host for that player's name and for the name of an id
// nobody has, and ends.  What it gets goes to the log, one line each.  Linked
// with the generated entry in place of the game.
#include "game/plok_game.h"
#include "net/net_commands.h"
#include "platform/platform_roles.h"
#include "runtime/engine_log.h"
#include "runtime/engine_startup.h"
#include "runtime/frame_times.h"

namespace {

void Report(const char* what, const BasicString& value) { LogFormat("%s: %s\n", what, value.CStr()); }

// Whole milliseconds: the pinned clock's steps are exact.
long Since(BasicNumber start) { return static_cast<long>(CmdTimeSinceStart() - start); }

}  // namespace

void MainProgram() {
    // A question nobody answers waits 50 polls of 20 ms instead of 250: the
    // waits are as long as needed to be many more sleeps than a wait for input
    // makes, and a second of real time is enough for the session thread.
    SetNetWaitPolls(50);
    CmdFlipFrame();
    LogFormat("hosted: %g\n", static_cast<double>(CmdNetHost(gCommandLine)));
    const BasicString id = CmdNetCreatePlayer(BasicString("Ann"));
    Report("player", id);
    Report("name", CmdNetPlayerName(id));
    const BasicNumber asked = CmdTimeSinceStart();
    Report("unknown", CmdNetPlayerName(BasicString("999")));
    LogFormat("waited: %ld\n", Since(asked));
    CmdFlipFrame();
    __EndProgram();
}
