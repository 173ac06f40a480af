// Session record life cycle: creation at start-up, the reset before a new
// session, and the release at program end; the player image.
#include "net/net_session.h"

#include <cstring>
#include <vector>

#include "net/network_thread.h"

void NetPlayer::SetName(const char* text) {
    std::memset(name, 0, sizeof name);
    if (!text) return;
    std::size_t n = ::strnlen(text, sizeof name - 1);
    std::memcpy(name, text, n);
}

namespace {
void PutInt(unsigned char* at, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(u >> (8 * i));
}
}  // namespace

void WritePlayerImage(const NetPlayer& player, unsigned char* image) {
    std::memset(image, 0, kPlayerImageSize);
    PutInt(image, player.socket);
    PutInt(image + 4, player.id);
    image[8] = player.internal;
    image[9] = 0;
    std::memcpy(image + 10, player.name, kPlayerNameSize);
    image[10 + kPlayerNameSize - 1] = 0;
}

void ReadPlayerImage(const unsigned char* image, NetPlayer& player) {
    player.internal = image[8];
    player.reserved = 0;
    std::memcpy(player.name, image + 10, kPlayerNameSize);
    player.name[kPlayerNameSize - 1] = 0;
}

NetSession* CreateNetSession() {
    auto* s = new NetSession;
    nlMutexInit(&s->mutex);
    return s;
}

NLsocket ServerSocketOf(NetSession* s) {
    nlMutexLock(&s->mutex);
    NLsocket socket = s->serverSocket;
    nlMutexUnlock(&s->mutex);
    return socket;
}

void FreeMessageList(NetList<NetMessageNode>& list) {
    while (list.head) {
        NetMessageNode* n = list.head;
        list.Unlink(n);
        delete n;
    }
    list.count = 0;
}

void FreePlayer(NetList<NetPlayer>& list, NetPlayer* player) {
    list.Unlink(player);
    FreeMessageList(player->messages);
    delete player;
}

void FreePlayerList(NetList<NetPlayer>& list) {
    while (list.head) FreePlayer(list, list.head);
    list.count = 0;
}

namespace {
void CloseSessionSockets(NetSession* s) {
    if (s->listenSocket != -1) {
        nlClose(s->listenSocket);
        s->listenSocket = -1;
    }
    if (s->serverSocket != -1) {
        nlClose(s->serverSocket);
        s->serverSocket = -1;
    }
}
}  // namespace

void ResetNetSession(NetSession* s) {
    StopNetworkThread(s);
    CloseSessionSockets(s);
    FreePlayerList(s->localPlayers);
    FreePlayerList(s->hostPlayers);
    s->network = NL_IP;
    s->connectionType = NL_RELIABLE_PACKETS;
    s->nextId = kFirstPlayerId;
    s->ownId = -1;
    nlShutdown();
    if (nlInit()) {
        nlSelectNetwork(NL_IP);
        // The thread reads its sockets without waiting, whatever an HTTP call
        // of this session asked of the library.
        nlDisable(NL_BLOCKING_IO);
    }
}

void ShutdownNetSession(NetSession* s) {
    if (!s) return;
    // Tell the host which of our players leave, while the thread still runs.
    // The ids are gathered under the mutex (the thread frees dropped players)
    // and sent without it.
    std::vector<std::int32_t> ids;
    nlMutexLock(&s->mutex);
    for (NetPlayer* p = s->localPlayers.head; p; p = p->next)
        if (p->id >= 0) ids.push_back(p->id);
    nlMutexUnlock(&s->mutex);
    NLsocket server = ServerSocketOf(s);
    for (std::int32_t id : ids) {
        NetMessage m;
        m.SetHeader(NetMsgRemove, 0, 0, static_cast<std::uint32_t>(id));
        SendNetMessage(server, m);
    }
    StopNetworkThread(s);
    CloseSessionSockets(s);
    nlShutdown();
    nlMutexDestroy(&s->mutex);
    FreeMessageList(s->replies);
    FreeMessageList(s->inbox);
    FreePlayerList(s->hostPlayers);
    FreePlayerList(s->localPlayers);
    delete s;
}
