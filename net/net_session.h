// Session records of the networking subsystem: the tagged message, the player
// and queue nodes, and the one session record that start-up creates and program
// end releases.  Messages are byte buffers laid out as they travel: "QRVL", a
// type byte, then length, receiver and sender as little-endian 32-bit words,
// then up to 1024 payload bytes.
#pragma once

#include <cstdint>

#include "config/build_constants.h"
#include "host/netlib/nl.h"

// Message types.
enum NetMessageType : std::uint8_t {
    NetMsgPlayer = 1,
    NetMsgPlayerId = 2,
    NetMsgText = 3,
    NetMsgRemove = 4,
    NetMsgCount = 101,
    NetMsgNthId = 102,
    NetMsgName = 103,
    NetMsgCheck = 104,
};

struct NetMessage {
    unsigned char bytes[build::kNetBufferSize] = {};

    std::uint8_t Type() const { return bytes[4]; }
    std::uint32_t Length() const { return Word(5); }
    std::uint32_t To() const { return Word(9); }
    std::uint32_t From() const { return Word(13); }
    unsigned char* Data() { return bytes + build::kNetHeaderSize; }
    const unsigned char* Data() const { return bytes + build::kNetHeaderSize; }

    void SetType(std::uint8_t type) { bytes[4] = type; }
    void SetLength(std::uint32_t v) { SetWord(5, v); }
    void SetTo(std::uint32_t v) { SetWord(9, v); }
    void SetFrom(std::uint32_t v) { SetWord(13, v); }
    void SetTag();
    bool HasTag() const;

    // Bytes one send carries for this message in this program.
    int SendSize() const { return static_cast<int>(Length()) + build::kNetSendExtra; }

private:
    std::uint32_t Word(int at) const;
    void SetWord(int at, std::uint32_t v);
};

struct NetMessageNode {
    NetMessageNode* prev = nullptr;
    NetMessageNode* next = nullptr;
    NetMessage message;
};

// A doubly linked list with head, tail and count; it owns its nodes.
template <class Node>
struct NetList {
    Node* head = nullptr;
    Node* tail = nullptr;
    std::int32_t count = 0;

    void Append(Node* n) {
        n->prev = tail;
        n->next = nullptr;
        if (tail) tail->next = n; else head = n;
        tail = n;
        ++count;
    }
    void Unlink(Node* n) {
        if (n->prev) n->prev->next = n->next; else head = n->next;
        if (n->next) n->next->prev = n->prev; else tail = n->prev;
        n->prev = n->next = nullptr;
        --count;
    }
};

struct NetPlayer {
    NetPlayer* prev = nullptr;
    NetPlayer* next = nullptr;
    std::int32_t socket = -1;
    std::int32_t id = -1;  // -1 new, -3 waiting for its id, -2 to be dropped, 101.. assigned
    std::uint8_t internal = 0;
    std::uint8_t reserved = 0;
    char name[128] = {};
    NetList<NetMessageNode> messages;
};

struct NetSession {
    std::int32_t nextId = 101;
    std::int32_t ownId = -1;
    std::uint8_t isHost = 0;
    NLsocket listenSocket = -1;
    NLsocket serverSocket = -1;
    NetList<NetPlayer> localPlayers;
    NetList<NetPlayer> hostPlayers;
    std::int32_t network = 0;
    std::int32_t connectionType = 0;
    std::uint8_t stopRequested = 1;
    std::uint8_t running = 0;
    NLmutex mutex = nullptr;
    NetList<NetMessageNode> inbox;
    NetList<NetMessageNode> replies;
};

// Start-up: a stopped session with its mutex; no network call besides the mutex.
NetSession* CreateNetSession();

// Program end: a remove-player message for each local player with an id, the
// session thread stopped and awaited, sockets closed, the library shut down, the
// mutex destroyed, every list freed and the record deleted.
void ShutdownNetSession(NetSession* session);

// Sends the message on the socket: tag, then the program's send size, in as many
// writes as it takes; a failed write is issued once more and the send ends there.
// Returns true when every byte went out.
bool SendNetMessage(NLsocket socket, NetMessage& message);

// Frees every node of a message list.
void FreeMessageList(NetList<NetMessageNode>& list);
// Frees every player of a list with its messages.
void FreePlayerList(NetList<NetPlayer>& list);
