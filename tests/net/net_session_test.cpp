// The session record: creation at start-up and the release at program end.
#include "net/net_session.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/raw_net_peer.h"

namespace {

NetPlayer* AddPlayer(NetList<NetPlayer>& list, int id) {
    auto* p = new NetPlayer;
    p->id = id;
    list.Append(p);
    return p;
}

TEST(NetSession, CreatedStopped) {
    NetSession* s = CreateNetSession();
    EXPECT_EQ(s->nextId, 101);
    EXPECT_EQ(s->ownId, -1);
    EXPECT_EQ(s->listenSocket, -1);
    EXPECT_EQ(s->serverSocket, -1);
    EXPECT_EQ(s->stopRequested, 1);
    EXPECT_EQ(s->running, 0);
    EXPECT_NE(s->mutex, nullptr);
    ShutdownNetSession(s);  // no thread ever ran: returns at once
}

TEST(NetSession, ShutdownSendsRemoveMessagesStopsTheThreadAndFreesAll) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    NetSession* s = CreateNetSession();
    s->serverSocket = netlib::AdoptConnectedDescriptor(fds[0], NL_RELIABLE_PACKETS);
    AddPlayer(s->localPlayers, 101);
    AddPlayer(s->localPlayers, -3);  // no id yet: no message
    NetPlayer* withMessages = AddPlayer(s->localPlayers, 102);
    withMessages->messages.Append(new NetMessageNode);
    AddPlayer(s->hostPlayers, 101);
    s->inbox.Append(new NetMessageNode);
    s->replies.Append(new NetMessageNode);

    // A session thread that honours the stop handshake.
    std::atomic<bool> threadSawStop{false};
    nlMutexLock(&s->mutex);
    s->running = 1;
    s->stopRequested = 0;
    nlMutexUnlock(&s->mutex);
    NLmutex mutex = s->mutex;
    std::thread thread([s, mutex, &threadSawStop] {
        NLmutex m = mutex;
        for (;;) {
            nlMutexLock(&m);
            if (s->stopRequested) {
                s->stopRequested = 1;
                s->running = 0;
                nlMutexUnlock(&m);
                threadSawStop = true;
                return;
            }
            nlMutexUnlock(&m);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    ShutdownNetSession(s);
    thread.join();
    EXPECT_TRUE(threadSawStop);

    // Two packets of 20 bytes, one per player with an id, in list order.
    for (std::uint32_t id : {101u, 102u}) {
        unsigned char head[4];
        ASSERT_EQ(::recv(fds[1], head, 4, MSG_WAITALL), 4);
        ASSERT_EQ(head[0], 'N');
        ASSERT_EQ(head[1], 'L');
        ASSERT_EQ(head[2] << 8 | head[3], 20);
        testsupport::Bytes body(20);
        ASSERT_EQ(::recv(fds[1], body.data(), 20, MSG_WAITALL), 20);
        EXPECT_EQ(testsupport::Bytes(body.begin(), body.begin() + 17), testsupport::MessageBytes(4, 0, id, {}, 0));
    }
    // The server connection was closed.
    unsigned char rest;
    EXPECT_EQ(::recv(fds[1], &rest, 1, 0), 0);
    ::close(fds[1]);
}

}  // namespace
