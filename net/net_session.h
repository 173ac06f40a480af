// Session records of the networking subsystem: the player and queue nodes, the
// player image that announces a player to the host, and the one session record
// that start-up creates and program end releases.
//
// A session is a star: one instance hosts, and every instance, the host
// included, keeps one connection to the host (`serverSocket`).  The session
// thread (network_thread.h) moves messages between the sockets and the queues
// here; the commands (net_commands.h) fill and empty the queues.  The mutex
// guards the local players with their ids and queues, the replies and the two
// thread flags; the inbox and the registered players belong to the thread
// while it runs.
#pragma once

#include <cstdint>

#include "host/netlib/nl.h"
#include "net/net_message.h"

struct NetMessageNode {
    NetMessageNode* prev = nullptr;
    NetMessageNode* next = nullptr;
    // Where the thread read the message: a client connection of the host, or
    // -1 for this instance's own connection to its host.
    NLsocket origin = -1;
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

// Player ids and states.
inline constexpr std::int32_t kPlayerNew = -1;        // not yet announced
inline constexpr std::int32_t kPlayerDropped = -2;    // the thread frees it
inline constexpr std::int32_t kPlayerWaiting = -3;    // announced, waiting for its id
inline constexpr std::int32_t kFirstPlayerId = 101;
inline constexpr int kPlayerNameSize = 128;           // with the terminator

struct NetPlayer {
    NetPlayer* prev = nullptr;
    NetPlayer* next = nullptr;
    std::int32_t socket = -1;  // on the host: the connection it was announced on
    std::int32_t id = kPlayerNew;
    std::uint8_t internal = 0;  // the session's own player for requests
    std::uint8_t reserved = 0;
    char name[kPlayerNameSize] = {};
    NetList<NetMessageNode> messages;

    // Copies the name, cut to 127 bytes.
    void SetName(const char* text);
};

// The player image: the 152-byte payload of a NetMsgPlayer message.
inline constexpr int kPlayerImageSize = 152;
// socket and id (as the player holds them), internal, reserved 0, the name
// field; padding and the 12 bytes of queue bookkeeping are zeros.
void WritePlayerImage(const NetPlayer& player, unsigned char* image);
// What the host keeps of an image: internal and the name (always terminated).
void ReadPlayerImage(const unsigned char* image, NetPlayer& player);

struct NetSession {
    std::int32_t nextId = kFirstPlayerId;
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

// Ends the current session before a new one is set up: the thread stopped and
// awaited, both sockets closed, every player freed with its messages, the ids
// started again, and the network library set up afresh (IP, no blocking reads).
void ResetNetSession(NetSession* session);

// The connection to the host, read under the mutex (the thread clears it when
// the host's sockets fail).
NLsocket ServerSocketOf(NetSession* session);

// Frees every node of a message list.
void FreeMessageList(NetList<NetMessageNode>& list);
// Frees every player of a list with its messages.
void FreePlayerList(NetList<NetPlayer>& list);
// Unlinks one player from its list and frees it with its messages.
void FreePlayer(NetList<NetPlayer>& list, NetPlayer* player);
