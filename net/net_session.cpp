// Session record life cycle and the message send rule.
#include "net/net_session.h"

#include <cstring>

#include "platform/platform_roles.h"

namespace {
constexpr unsigned char kTag[4] = {'Q', 'R', 'V', 'L'};
}

void NetMessage::SetTag() { std::memcpy(bytes, kTag, 4); }
bool NetMessage::HasTag() const { return std::memcmp(bytes, kTag, 4) == 0; }

std::uint32_t NetMessage::Word(int at) const {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void NetMessage::SetWord(int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

NetSession* CreateNetSession() {
    auto* s = new NetSession;
    nlMutexInit(&s->mutex);
    return s;
}

bool SendNetMessage(NLsocket socket, NetMessage& message) {
    message.SetTag();
    int total = message.SendSize();
    if (total > build::kNetBufferSize) total = build::kNetBufferSize;
    int sent = 0;
    while (sent < total) {
        NLint w = nlWrite(socket, message.bytes + sent, total - sent);
        if (w == NL_INVALID) {
            w = nlWrite(socket, message.bytes + sent, total - sent);
            return w != NL_INVALID && sent + w >= total;
        }
        if (w <= 0) return false;
        sent += w;
    }
    return true;
}

void FreeMessageList(NetList<NetMessageNode>& list) {
    while (list.head) {
        NetMessageNode* n = list.head;
        list.Unlink(n);
        delete n;
    }
    list.count = 0;
}

void FreePlayerList(NetList<NetPlayer>& list) {
    while (list.head) {
        NetPlayer* p = list.head;
        list.Unlink(p);
        FreeMessageList(p->messages);
        delete p;
    }
    list.count = 0;
}

void ShutdownNetSession(NetSession* s) {
    if (!s) return;
    // Tell the host which of our players leave, while the thread still runs.
    for (NetPlayer* p = s->localPlayers.head; p; p = p->next) {
        if (p->id < 0) continue;
        NetMessage m;
        m.SetType(NetMsgRemove);
        m.SetLength(0);
        m.SetTo(0);
        m.SetFrom(static_cast<std::uint32_t>(p->id));
        SendNetMessage(s->serverSocket, m);
    }
    nlMutexLock(&s->mutex);
    s->stopRequested = 1;
    nlMutexUnlock(&s->mutex);
    for (;;) {
        nlMutexLock(&s->mutex);
        bool running = s->running != 0;
        nlMutexUnlock(&s->mutex);
        if (!running) break;
        SleepMs(50);
    }
    if (s->listenSocket != -1) {
        nlClose(s->listenSocket);
        s->listenSocket = -1;
    }
    if (s->serverSocket != -1) {
        nlClose(s->serverSocket);
        s->serverSocket = -1;
    }
    nlShutdown();
    nlMutexDestroy(&s->mutex);
    FreeMessageList(s->replies);
    FreeMessageList(s->inbox);
    FreePlayerList(s->hostPlayers);
    FreePlayerList(s->localPlayers);
    delete s;
}
