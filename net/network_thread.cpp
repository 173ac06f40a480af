// The session thread's passes: stop check, announcements, the host connection,
// the client connections (host only), text delivery, routing (host only), ids
// and replies, clean-up, a short sleep.
#include "net/network_thread.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/net_session.h"
#include "platform/platform_roles.h"

namespace {

constexpr int kMaxConnections = 100;
constexpr int kPassSleepMs = 10;
constexpr int kStopPollMs = 50;
// Origin of a message read on this instance's own connection to its host.
constexpr NLsocket kHostConnection = -1;

class SessionThread {
public:
    explicit SessionThread(NetSession* session) : s_(session) {}

    void Run() {
        group_ = nlGroupCreate();
        for (;;) {
            if (StopRequested()) break;
            Announce();
            ReadHostConnection();
            // A failed listening socket ends the loop, and Finish then runs as for a stop.
            if (s_->listenSocket != -1 && !ServeClients()) break;
            DeliverTexts();
            if (s_->listenSocket != -1) Route();
            TakeIdsAndReplies();
            FreeMessageList(s_->inbox);
            SleepMs(kPassSleepMs);
        }
        Finish();
    }

private:
    bool StopRequested() {
        nlMutexLock(&s_->mutex);
        bool stop = s_->stopRequested != 0;
        nlMutexUnlock(&s_->mutex);
        return stop;
    }

    // Closes what the thread opened, then tells the stopping side; nothing of
    // the session is touched after that.
    void Finish() {
        for (NLsocket c : connections_) nlClose(c);
        connections_.clear();
        if (group_ != NL_INVALID) nlGroupDestroy(group_);
        FreeMessageList(s_->inbox);
        nlMutexLock(&s_->mutex);
        // Setting both flags under the mutex is the last step because StopNetworkThread may
        // return, and the session may be freed, as soon as running reads 0.
        s_->stopRequested = 1;
        s_->running = 0;
        nlMutexUnlock(&s_->mutex);
    }

    void Announce() {
        nlMutexLock(&s_->mutex);
        // Dropped players are freed and new ones are announced with their image. The mutex is let
        // go during the send so the commands are not held up by the socket.
        for (NetPlayer* p = s_->localPlayers.head; p;) {
            NetPlayer* next = p->next;
            if (p->id == kPlayerDropped) {
                FreePlayer(s_->localPlayers, p);
            } else if (p->id == kPlayerNew) {
                buffer_.SetHeader(NetMsgPlayer, kPlayerImageSize, 0, 0);
                WritePlayerImage(*p, buffer_.Data());
                nlMutexUnlock(&s_->mutex);
                SendNetMessage(s_->serverSocket, buffer_);
                nlMutexLock(&s_->mutex);
                // A command that gave up waiting meanwhile has the last word.
                if (p->id == kPlayerNew) p->id = kPlayerWaiting;
                // next is read again because the list could have changed while the mutex was
                // released.
                next = p->next;
            }
            p = next;
        }
        nlMutexUnlock(&s_->mutex);
    }

    void AppendToInbox(const NetMessage& m, NLsocket origin) {
        auto* node = new NetMessageNode;
        node->origin = origin;
        node->message = m;
        s_->inbox.Append(node);
    }

    void ReadHostConnection() {
        if (s_->serverSocket == -1) return;
        // Reading stops at the first read that is not accepted, so a rejected packet and a closed
        // connection both end this pass's reading. Until then the loop drains every queued
        // message.
        while (ReceiveNetMessage(s_->serverSocket, buffer_) == NetReceive::Accepted)
            AppendToInbox(buffer_, kHostConnection);
    }

    // Accepts, polls and reads the client connections; false when the
    // listening socket has failed (the host's sockets are then closed).
    bool ServeClients() {
        // nlAcceptConnection gives NL_INVALID when nothing is pending as well as on failure, so
        // only the two errors below count as the listening socket failing. A connection past the
        // cap is closed at once.
        NLsocket c = nlAcceptConnection(s_->listenSocket);
        if (c != NL_INVALID) {
            if (connections_.size() >= static_cast<std::size_t>(kMaxConnections)) {
                nlClose(c);
            } else {
                connections_.push_back(c);
                nlGroupAddSocket(group_, c);
            }
        } else {
            NLenum error = nlGetError();
            if (error == NL_NOT_LISTEN || error == NL_SYSTEM_ERROR) {
                nlMutexLock(&s_->mutex);
                NLsocket listen = s_->listenSocket;
                NLsocket server = s_->serverSocket;
                // Both sockets are cleared under the mutex because ServerSocketOf reads
                // serverSocket for the commands. They are closed after the unlock.
                s_->listenSocket = -1;
                s_->serverSocket = -1;
                nlMutexUnlock(&s_->mutex);
                nlClose(listen);
                if (server != -1) nlClose(server);
                return false;
            }
        }
        // The zero timeout makes the poll return at once. ready is how many of the group's sockets
        // have data, and each is read once this pass into clientBuffer_.
        NLint ready = nlPollGroup(group_, NL_READ_STATUS, ready_, kMaxConnections, 0);
        for (NLint i = 0; i < ready; ++i) {
            NLsocket socket = ready_[i];
            switch (ReceiveNetMessage(socket, clientBuffer_)) {
                case NetReceive::Accepted: AppendToInbox(clientBuffer_, socket); break;
                case NetReceive::ConnectionGone: DropConnection(socket); break;
                case NetReceive::Rejected: break;
            }
        }
        return true;
    }

    // A closed connection takes every player registered on it along.
    void DropConnection(NLsocket socket) {
        // The socket leaves the group before it is closed. ready_ is a separate array, so erasing
        // from connections_ while the poll results are walked does not disturb them.
        nlGroupDeleteSocket(group_, socket);
        nlClose(socket);
        for (NetPlayer* p = s_->hostPlayers.head; p;) {
            NetPlayer* next = p->next;
            if (p->socket == socket) FreePlayer(s_->hostPlayers, p);
            p = next;
        }
        connections_.erase(std::remove(connections_.begin(), connections_.end(), socket), connections_.end());
    }

    // Texts from the host go to the local player they name; a text for one
    // player ends with the first player of that id.
    void DeliverTexts() {
        nlMutexLock(&s_->mutex);
        for (NetMessageNode* n = s_->inbox.head; n;) {
            NetMessageNode* next = n->next;
            // Only texts read on the host connection are delivered here. A text for everyone is
            // not unlinked and is freed with the inbox at the end of the pass.
            if (n->origin == kHostConnection && n->message.Type() == NetMsgText) {
                auto to = static_cast<std::int32_t>(n->message.To());
                for (NetPlayer* p = s_->localPlayers.head; p; p = p->next) {
                    if (p->id != to) continue;
                    // Each matching local player gets its own copy, owned by its message list.
                    auto* copy = new NetMessageNode;
                    copy->message = n->message;
                    p->messages.Append(copy);
                    if (n->message.To() != kNetEveryone) {
                        s_->inbox.Unlink(n);
                        delete n;
                        break;
                    }
                }
            }
            n = next;
        }
        nlMutexUnlock(&s_->mutex);
    }

    // The first player registered on the connection with this id.
    NetPlayer* RegisteredOn(NLsocket socket, std::uint32_t id) {
        for (NetPlayer* p = s_->hostPlayers.head; p; p = p->next)
            if (p->socket == socket && p->id == static_cast<std::int32_t>(id)) return p;
        return nullptr;
    }

    NetPlayer* FirstWithId(std::int32_t id) {
        for (NetPlayer* p = s_->hostPlayers.head; p; p = p->next)
            if (p->id == id) return p;
        return nullptr;
    }

    void RouteText(const NetMessage& m) {
        if (m.To() == kNetEveryone) {
            for (NetPlayer* p = s_->hostPlayers.head; p; p = p->next) {
                // A text for everyone goes to each registered player except internal ones, ones
                // with a nonzero reserved byte and the sender. Each copy's To is that player's id,
                // so the receiving instance matches it by id. Example: players 101, 102 and 103
                // with sender 102 give two sends, To 101 and To 103.
                if (p->internal != 0 || p->reserved != 0 || p->id == static_cast<std::int32_t>(m.From())) continue;
                buffer_ = m;
                buffer_.SetTo(static_cast<std::uint32_t>(p->id));
                SendNetMessage(p->socket, buffer_);
            }
            return;
        }
        // A text for one id goes unchanged to the connection of the first registered player with
        // that id. With no such player it is dropped.
        if (NetPlayer* p = FirstWithId(static_cast<std::int32_t>(m.To()))) {
            buffer_ = m;
            SendNetMessage(p->socket, buffer_);
        }
    }

    void Register(const NetMessage& m, NLsocket origin) {
        auto* p = new NetPlayer;
        p->socket = origin;
        ReadPlayerImage(m.Data(), *p);
        // Ids count up from nextId, which is kFirstPlayerId after a reset: the first three
        // registrations get 101, 102 and 103.
        p->id = s_->nextId++;
        s_->hostPlayers.Append(p);
        // The buffer is zeroed first so the extra bytes a send carries past the header hold
        // nothing from an earlier message.
        buffer_ = NetMessage{};
        // To carries the new id and From is 0, the mark TakeIdsAndReplies looks for.
        buffer_.SetHeader(NetMsgPlayerId, 0, static_cast<std::uint32_t>(p->id), 0);
        SendNetMessage(origin, buffer_);
    }

    void Answer(const NetMessage& request, NLsocket origin) {
        buffer_ = NetMessage{};
        // The reply keeps the request's type, goes To the asking player, From 0, on the connection
        // the request came on. Length 4 holds an int unless the name case replaces it.
        buffer_.SetHeader(request.Type(), 4, request.From(), 0);
        switch (request.Type()) {
            case NetMsgCount: {
                std::int32_t count = 0;
                for (NetPlayer* p = s_->hostPlayers.head; p; p = p->next)
                    if (p->internal == 0) ++count;
                buffer_.SetPayloadInt(count);
                break;
            }
            case NetMsgNthId: {
                // n counts from 0 over players that are not internal. With non-internal players
                // 101, 103 and 104, n = 1 answers 103. An n past the end answers 0, and a negative
                // n answers the first.
                std::int32_t n = request.PayloadInt();
                std::int32_t seen = 0;
                std::int32_t id = 0;
                for (NetPlayer* p = s_->hostPlayers.head; p; p = p->next) {
                    if (p->internal != 0) continue;
                    if (++seen > n) {
                        id = p->id;
                        break;
                    }
                }
                buffer_.SetPayloadInt(id);
                break;
            }
            case NetMsgName: {
                NetPlayer* p = FirstWithId(request.PayloadInt());
                // With no player of that id, or an empty name, no reply is sent at all.
                if (!p || p->name[0] == 0) return;
                // SetPayloadText makes the length the name's byte count, replacing the 4 set
                // above.
                buffer_.SetPayloadText(p->name, ::strnlen(p->name, sizeof p->name));
                break;
            }
            default:  // NetMsgCheck
                // Route passes only the four request types here, so the default is reached only
                // for NetMsgCheck, which is answered with 1.
                buffer_.SetPayloadInt(1);
                break;
        }
        SendNetMessage(origin, buffer_);
    }

    // Messages of the client connections.  A text or removal counts only from
    // a player registered on the connection it came on, a request is answered
    // only for such a player and on that connection; ids and replies never
    // come from clients.  Everything here is handled or dropped.
    void Route() {
        for (NetMessageNode* n = s_->inbox.head; n;) {
            NetMessageNode* next = n->next;
            if (n->origin != kHostConnection) {
                const NetMessage& m = n->message;
                switch (m.Type()) {
                    case NetMsgText:
                        if (RegisteredOn(n->origin, m.From())) RouteText(m);
                        break;
                    // Announcements are taken from any connection. The new player is registered on
                    // the connection it came on.
                    case NetMsgPlayer: Register(m, n->origin); break;
                    case NetMsgRemove:
                        if (RegisteredOn(n->origin, m.From())) {
                            auto id = static_cast<std::int32_t>(m.From());
                            // Every registered player with the sender's id is freed, not only the
                            // one on this connection.
                            for (NetPlayer* p = s_->hostPlayers.head; p;) {
                                NetPlayer* after = p->next;
                                if (p->id == id) FreePlayer(s_->hostPlayers, p);
                                p = after;
                            }
                        }
                        break;
                    case NetMsgCount:
                    case NetMsgNthId:
                    case NetMsgName:
                    case NetMsgCheck:
                        if (RegisteredOn(n->origin, m.From())) Answer(m, n->origin);
                        break;
                    default: break;
                }
                // Every client message leaves the inbox here, handled or not. Host-connection
                // messages stay for DeliverTexts and TakeIdsAndReplies.
                s_->inbox.Unlink(n);
                delete n;
            }
            n = next;
        }
    }

    // From the host connection: replies go to the reply queue, an id to the
    // first local player waiting for one (or nowhere).
    void TakeIdsAndReplies() {
        nlMutexLock(&s_->mutex);
        for (NetMessageNode* n = s_->inbox.head; n;) {
            NetMessageNode* next = n->next;
            const NetMessage& m = n->message;
            // From 0 marks messages the host made itself. Types from 100 up are replies, and the
            // node is moved into replies rather than copied.
            if (n->origin == kHostConnection && m.From() == 0) {
                if (m.Type() >= 100) {
                    s_->inbox.Unlink(n);
                    s_->replies.Append(n);
                } else if (m.Type() == NetMsgPlayerId) {
                    // Each id goes to the first local player still waiting, so ids pair with
                    // announcements in the order the host answered them. An id with no player
                    // waiting is discarded.
                    for (NetPlayer* p = s_->localPlayers.head; p; p = p->next) {
                        if (p->id == kPlayerWaiting) {
                            p->id = static_cast<std::int32_t>(m.To());
                            break;
                        }
                    }
                    s_->inbox.Unlink(n);
                    delete n;
                }
            }
            n = next;
        }
        nlMutexUnlock(&s_->mutex);
    }

    NetSession* s_;
    NLint group_ = NL_INVALID;
    std::vector<NLsocket> connections_;
    NLsocket ready_[kMaxConnections] = {};
    NetMessage buffer_;        // sending, the host connection, answers
    NetMessage clientBuffer_;  // the client connections
};

}  // namespace

void* NetworkThread(void* session) {
    // Once Run returns, Finish has already cleared running, so only the thread object, never the
    // session, is touched after that.
    auto* thread = new SessionThread(static_cast<NetSession*>(session));
    thread->Run();
    delete thread;
    return nullptr;
}

// running is set before the thread exists so a StopNetworkThread called right after waits for it.
// NL_FALSE asks for a thread nobody joins.
bool StartNetworkThread(NetSession* s) {
    nlMutexLock(&s->mutex);
    s->running = 1;
    s->stopRequested = 0;
    nlMutexUnlock(&s->mutex);
    if (nlThreadCreate(NetworkThread, s, NL_FALSE)) return true;
    nlMutexLock(&s->mutex);
    s->running = 0;
    s->stopRequested = 1;
    nlMutexUnlock(&s->mutex);
    return false;
}

void StopNetworkThread(NetSession* s) {
    nlMutexLock(&s->mutex);
    s->stopRequested = 1;
    nlMutexUnlock(&s->mutex);
    // The thread checks the flag only at the start of a pass, so this wait lasts at least until
    // the current pass and its sleep have ended.
    for (;;) {
        nlMutexLock(&s->mutex);
        bool running = s->running != 0;
        nlMutexUnlock(&s->mutex);
        if (!running) return;
        SleepMs(kStopPollMs);
    }
}
