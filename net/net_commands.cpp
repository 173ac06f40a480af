// The session commands and NetRequest.
#include "net/net_commands.h"

#include <string>
#include <vector>

#include "net/net_session.h"
#include "net/network_thread.h"
#include "platform/platform_roles.h"
#include "runtime/engine_singletons.h"
#include "runtime/numeric_convert.h"
#include "runtime/string/number_text.h"

// Written only by CmdNetGetMessage when it takes a message and read only by CmdNetLastSender, so a
// call that finds no message leaves the previous sender in place.
std::int32_t gNetLastSender = 0;

namespace {

constexpr int kWaitStepMs = 20;
// WaitForId and NetRequest each look up to this many times, kWaitStepMs apart: 250 × 20 ms is
// about five seconds. SetNetWaitPolls keeps it at 1 or more.
int g_waitPolls = 250;
// The address list's text stops growing near this size.
constexpr std::size_t kAddressListSize = 4096;

std::int32_t IdFromText(const BasicString& text) { return conv::ToInt(text.ToNumber()); }

// Bounded by TextLength, so the text ends at the first zero byte or at the payload length,
// whichever comes first, even when the payload carries no terminator.
BasicString TextOf(const NetMessage& m) {
    std::string text(reinterpret_cast<const char*>(m.Data()), m.TextLength());
    return BasicString(text.c_str());
}

// Waits for the player's id; on time-out the player is handed to the thread to
// drop and the result is -1.  The player must not be used after a time-out.
std::int32_t WaitForId(NetSession* s, NetPlayer* player) {
    // The session thread writes the id under the mutex, so each look takes the lock. A negative id
    // means the thread has not assigned one yet.
    for (int i = 0; i < g_waitPolls; ++i) {
        nlMutexLock(&s->mutex);
        std::int32_t id = player->id;
        nlMutexUnlock(&s->mutex);
        if (id >= 0) return id;
        SleepMs(kWaitStepMs);
    }
    // The last check and the drop mark share one lock, so an id the thread assigns at the very end
    // is returned rather than overwritten with kPlayerDropped.
    nlMutexLock(&s->mutex);
    std::int32_t id = player->id;
    if (id < 0) player->id = kPlayerDropped;
    nlMutexUnlock(&s->mutex);
    return id >= 0 ? id : -1;
}

// The session's list owns the new player once it is appended. Its socket is -1 because local
// players travel over the session's own server connection. `internal` is 1 only for the session's
// own player, which NetRequest creates.
NetPlayer* AppendLocalPlayer(NetSession* s, const char* name, std::uint8_t internal) {
    auto* p = new NetPlayer;
    p->socket = -1;
    p->id = kPlayerNew;
    p->internal = internal;
    p->SetName(name);
    nlMutexLock(&s->mutex);
    s->localPlayers.Append(p);
    nlMutexUnlock(&s->mutex);
    return p;
}

// Either socket may still be -1 here. Setting both to -1 afterwards lets later code see them as
// closed.
void CloseSockets(NetSession* s) {
    if (s->listenSocket != -1) nlClose(s->listenSocket);
    if (s->serverSocket != -1) nlClose(s->serverSocket);
    s->listenSocket = -1;
    s->serverSocket = -1;
}

// Connects the session's connection to the host and starts the thread; both
// sockets are closed again when either fails.
bool ConnectAndStart(NetSession* s, NLaddress& address, NLushort port, std::uint8_t isHost) {
    nlSetAddrPort(&address, port);
    if (!nlConnect(s->serverSocket, &address)) {
        CloseSockets(s);
        return false;
    }
    // Set before the thread starts, so the thread sees the role from its first step.
    s->isHost = isHost;
    if (!StartNetworkThread(s)) {
        CloseSockets(s);
        return false;
    }
    return true;
}

// Sends a request the caller built; true when a reply came (copied over it).
bool Ask(NetMessage& request) {
    // 0 when there is no session. NetRequest gives 1 only when a reply has replaced the request.
    return gNetSession && NetRequest(gNetSession, request) == 1;
}

}  // namespace

void SetNetWaitPolls(int polls) { g_waitPolls = polls > 0 ? polls : 1; }

// Examples: "80.7" gives 80, and "70000" gives 70000 % 65536 = 4464. "0", "-5" and a NaN value all
// fail the test and give 26000.
NLushort NetPortFromText(const BasicString& port) {
    double v = port.ToNumber();
    if (!(v > 0)) return kDefaultNetPort;
    return static_cast<NLushort>(conv::ToInt64(v) % 65536);
}

// Order: reset, listen on the port, then connect a second socket to this machine's own listener
// and start the thread. Each failure closes whatever is open and returns 0.
BasicNumber CmdNetHost(const BasicString& portText) {
    NetSession* s = gNetSession;
    if (!s) return 0;
    NLushort port = NetPortFromText(portText);
    ResetNetSession(s);
    s->listenSocket = nlOpen(port, NL_RELIABLE_PACKETS);
    if (s->listenSocket == NL_INVALID) return 0;
    if (!nlListen(s->listenSocket)) {
        CloseSockets(s);
        return 0;
    }
    // The host's own players join through a connection to itself.  A host
    // that cannot make it stops listening again.
    s->serverSocket = nlOpen(0, NL_RELIABLE_PACKETS);
    if (s->serverSocket == NL_INVALID) {
        CloseSockets(s);
        return 0;
    }
    NLaddress address{};
    // ConnectAndStart puts the listen port into this local address, so the connection reaches the
    // listener just opened.
    nlGetLocalAddr(s->serverSocket, &address);
    return ConnectAndStart(s, address, port, 1) ? 1 : 0;
}

// An empty host means this machine. After the thread starts, a NetMsgCheck request must get a
// reply. That request also creates the session's own player, so a successful join already has
// ownId.
BasicNumber CmdNetJoin(const BasicString& host, const BasicString& portText) {
    NetSession* s = gNetSession;
    if (!s) return 0;
    NLushort port = NetPortFromText(portText);
    ResetNetSession(s);
    s->serverSocket = nlOpen(0, NL_RELIABLE_PACKETS);
    if (s->serverSocket == NL_INVALID) return 0;
    NLaddress address{};
    // An unknown name leaves the address invalid, and the connect fails.
    if (host.Length() == 0)
        nlGetLocalAddr(s->serverSocket, &address);
    else
        nlGetAddrFromName(host.CStr(), &address);
    if (!ConnectAndStart(s, address, port, 0)) return 0;
    NetMessage check;
    check.SetHeader(NetMsgCheck, 0, 0, 0);
    if (NetRequest(s, check)) return 1;
    // The thread is stopped before the sockets close, so it is no longer using the connection when
    // it goes.
    StopNetworkThread(s);
    CloseSockets(s);
    return 0;
}

// Ends any session and opens a socket on the default port only around the address query. The list
// is copied before the socket closes, so the loop never reads the library's list after nlClose.
BasicString CmdNetListAddresses() {
    BasicString out;
    NetSession* s = gNetSession;
    if (!s) return out;
    ResetNetSession(s);
    NLsocket socket = nlOpen(kDefaultNetPort, NL_RELIABLE_PACKETS);
    if (socket == NL_INVALID) return out;
    NLint count = 0;
    const NLaddress* list = nlGetAllLocalAddr(&count);
    // A null list counts as empty, and the result is then "".
    std::vector<NLaddress> addresses(list, list + (list ? count : 0));
    nlClose(socket);
    std::size_t total = 0;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        char text[NL_MAX_STRING_LENGTH];
        std::string piece = nlAddrToString(&addresses[i], text);
        if (i + 1 < addresses.size()) piece += "|";
        out.AppendText(piece.c_str());
        total += piece.size();
        // Checked after each append, so the loop stops once the text passes 4064 characters. The
        // text can therefore run to 4064 plus one address.
        if (total + 32 > kAddressListSize) break;
    }
    return out;
}

// Gives the id as text, or "-1" with no session or on time-out. After a time-out the player is
// left for the thread to drop.
BasicString CmdNetCreatePlayer(const BasicString& name) {
    NetSession* s = gNetSession;
    if (!s) return BasicString("-1");
    NetPlayer* p = AppendLocalPlayer(s, name.CStr(), 0);
    return NumberToString(WaitForId(s, p));
}

// Always 1. A negative id or a missing session sends nothing. The id travels in the `from` field,
// and no reply is awaited.
BasicNumber CmdNetRemovePlayer(const BasicString& playerId) {
    std::int32_t id = IdFromText(playerId);
    if (id < 0 || !gNetSession) return 1;
    NetMessage m;
    m.SetHeader(NetMsgRemove, 0, 0, static_cast<std::uint32_t>(id));
    SendNetMessage(ServerSocketOf(gNetSession), m);
    return 1;
}

BasicNumber CmdNetSendMessage(const BasicString& fromId, const BasicString& toId, const BasicString& text) {
    if (!gNetSession) return 0;
    std::int32_t to = IdFromText(toId);
    NetMessage m;
    // A `to` of 0 becomes kNetEveryone. SetPayloadText cuts the text to kNetMaxText. The result is
    // 1 only when the whole message was written.
    m.SetHeader(NetMsgText, 0, to == 0 ? kNetEveryone : static_cast<std::uint32_t>(to),
                static_cast<std::uint32_t>(IdFromText(fromId)));
    m.SetPayloadText(text.CStr(), static_cast<std::size_t>(text.Length()));
    return SendNetMessage(ServerSocketOf(gNetSession), m) ? 1 : 0;
}

BasicString CmdNetGetMessage(const BasicString& playerId) {
    BasicString out;
    NetSession* s = gNetSession;
    if (!s) return out;
    std::int32_t id = IdFromText(playerId);
    NetMessageNode* taken = nullptr;
    nlMutexLock(&s->mutex);
    // Only the first local player with the id is searched. Its oldest message (the head) is
    // unlinked under the lock, while the text conversion and the delete happen after unlocking.
    for (NetPlayer* p = s->localPlayers.head; p; p = p->next) {
        if (p->id != id) continue;
        if (p->messages.head) {
            taken = p->messages.head;
            p->messages.Unlink(taken);
        }
        break;
    }
    nlMutexUnlock(&s->mutex);
    // With no such player or an empty queue, the result is "" and gNetLastSender is unchanged. An
    // empty text also gives "", but it does update the sender.
    if (taken) {
        gNetLastSender = static_cast<std::int32_t>(taken->message.From());
        out = TextOf(taken->message);
        delete taken;
    }
    return out;
}

BasicString CmdNetLastSender() { return IntToString(gNetLastSender); }

BasicNumber CmdNetPlayerCount() {
    NetMessage request;
    request.SetHeader(NetMsgCount, 0, 0, 0);
    // A missing reply also gives 0, the same as a count of 0.
    return Ask(request) ? static_cast<BasicNumber>(request.PayloadInt()) : 0;
}

BasicString CmdNetPlayerId(BasicNumber n) {
    NetMessage request;
    request.SetHeader(NetMsgNthId, 0, 0, 0);
    request.SetPayloadInt(conv::ToInt(n));
    return Ask(request) ? NumberToString(request.PayloadInt()) : BasicString("0");
}

BasicString CmdNetPlayerName(const BasicString& playerId) {
    NetMessage request;
    request.SetHeader(NetMsgName, 0, 0, 0);
    request.SetPayloadInt(IdFromText(playerId));
    return Ask(request) ? TextOf(request) : BasicString("NO_DATA");
}

int NetRequest(NetSession* s, NetMessage& request) {
    // The own player is created on first use. If its id times out, ownId stays negative, so the
    // next request appends a fresh player and tries again.
    if (s->ownId < 0) {
        NetPlayer* own = AppendLocalPlayer(s, "", 1);
        s->ownId = WaitForId(s, own);
        if (s->ownId < 0) return 0;
    }
    // `to` 0 addresses the host, and `from` tells it whom to answer.
    request.SetTo(0);
    request.SetFrom(static_cast<std::uint32_t>(s->ownId));
    // A late reply to an earlier request is not taken for this one.
    nlMutexLock(&s->mutex);
    FreeMessageList(s->replies);
    nlMutexUnlock(&s->mutex);
    SendNetMessage(ServerSocketOf(s), request);
    // Only the first reply is taken. The caller reads the answer from its own request object,
    // which the reply overwrites.
    for (int i = 0; i < g_waitPolls; ++i) {
        nlMutexLock(&s->mutex);
        NetMessageNode* reply = s->replies.head;
        if (reply) s->replies.Unlink(reply);
        nlMutexUnlock(&s->mutex);
        if (reply) {
            request = reply->message;
            delete reply;
            return 1;
        }
        SleepMs(kWaitStepMs);
    }
    // A reply that arrives later stays queued until the next request clears the list.
    return 0;
}
