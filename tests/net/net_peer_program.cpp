// A second program for the session tests: it joins the session that the test
// process hosts, creates a player, says hello to everyone, waits for an answer,
// asks the host about the players and ends, printing what it saw.
//   net_peer_program <port> <name>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/net_commands.h"
#include "net/net_session.h"
#include "runtime/engine_singletons.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    BasicString port(argv[1]);
    std::string name = argv[2];
    gNetSession = CreateNetSession();
    SetNetWaitPolls(100);

    std::printf("join %d\n", static_cast<int>(CmdNetJoin(BasicString("127.0.0.1"), port)));
    BasicString id = CmdNetCreatePlayer(BasicString(name.c_str()));
    std::printf("id %s\n", id.CStr());
    std::string hello = "hello from " + name;
    std::printf("sent %d\n", static_cast<int>(CmdNetSendMessage(id, BasicString("0"), BasicString(hello.c_str()))));

    std::string got;
    for (int i = 0; i < 250 && got.empty(); ++i) {
        got = CmdNetGetMessage(id).CStr();
        if (got.empty()) nlThreadSleep(20);
    }
    std::printf("got %s from %s\n", got.c_str(), CmdNetLastSender().CStr());
    std::printf("count %d\n", static_cast<int>(CmdNetPlayerCount()));
    std::printf("first %s\n", CmdNetPlayerId(0).CStr());
    std::printf("name %s\n", CmdNetPlayerName(CmdNetLastSender()).CStr());
    std::fflush(stdout);

    // Program end tells the host that the players leave.
    ShutdownNetSession(gNetSession);
    gNetSession = nullptr;
    return 0;
}
