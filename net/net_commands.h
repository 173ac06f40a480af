// The session commands of the BASIC program: host, join or list addresses (each
// ends the session before), create and remove players, send and take texts, ask
// the host for the player count, the n-th id and names; and NetRequest, the
// request-and-wait routine the queries and the join share.
//
// Every command runs on the main thread and reports failure by its result
// (0, "-1", "0", "" or "NO_DATA"), never by a run-time error.  The commands
// never read a socket: the session thread fills the ids, the replies and the
// players' queues, and the commands poll for them every 20 ms.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "host/netlib/nl.h"
#include "runtime/string/basic_string.h"

struct NetSession;
struct NetMessage;

// The port a port text names: the number cut toward zero modulo 65536 when it
// is greater than 0, else 26000.
NLushort NetPortFromText(const BasicString& port);
inline constexpr NLushort kDefaultNetPort = 26000;

BasicNumber CmdNetHost(const BasicString& port);
BasicNumber CmdNetJoin(const BasicString& host, const BasicString& port);
BasicString CmdNetListAddresses();

BasicString CmdNetCreatePlayer(const BasicString& name);
BasicNumber CmdNetRemovePlayer(const BasicString& playerId);
BasicNumber CmdNetSendMessage(const BasicString& fromId, const BasicString& toId, const BasicString& text);
BasicString CmdNetGetMessage(const BasicString& playerId);
BasicString CmdNetLastSender();

BasicNumber CmdNetPlayerCount();
BasicString CmdNetPlayerId(BasicNumber n);
BasicString CmdNetPlayerName(const BasicString& playerId);

// Sends the request (`to` 0, `from` the session's own player, which the first
// request of a session creates) and waits for a reply; 1 with the reply copied
// over the request, or 0.
int NetRequest(NetSession* session, NetMessage& request);

// The sender of the last message CmdNetGetMessage took (0 at start).
extern std::int32_t gNetLastSender;

// How many times the commands look for an id or a reply, 20 ms apart: 250
// (about five seconds).  Tests shorten the waits.
void SetNetWaitPolls(int polls);
