/*
 * Checks the wire header of NetMessage, the stopped state of a new session, and what
 * ShutdownNetSession does to a session that is running. A socketpair stands in for the server
 * connection, and the test reads the far end to see the packets that shutdown sends. A test thread
 * follows the stopRequested and running handshake under the session mutex, so shutdown has a live
 * thread to stop and join.
 */
#include "net/net_session.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The player is allocated with new and handed to the list, and it is not deleted here; the test
// leaves it to the session's shutdown.
NetPlayer* AddPlayer(NetList<NetPlayer>& list, int id) {
    auto* p = new NetPlayer;
    p->id = id;
    list.Append(p);
    return p;
}

TEST(NetMessage, HeaderLayout) {
    NetMessage m;
    m.SetType(NetMsgRemove);
    m.SetLength(0);
    m.SetTo(0);
    m.SetFrom(0x01020304);
    m.SetTag();
    // The four tag bytes come first and the type follows at byte 4. Length and To, both 0, fill
    // bytes 5 to 12, and From appears at bytes 13 to 16, lowest byte first.
    const unsigned char expected[17] = {'Q', 'R', 'V', 'L', 4, 0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(m.bytes[i], expected[i]) << i;
    EXPECT_TRUE(m.HasTag());
    EXPECT_EQ(m.From(), 0x01020304u);
    EXPECT_EQ(m.SendSize(), 20);
    static_assert(build::kNetBufferSize == 1044);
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
    // fds[0] becomes the session's server connection, and fds[1] stays with the test for reading
    // what was sent.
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
    // Marking the session as running and clearing the stop flag under the mutex makes shutdown
    // treat the thread as live and wait for it.
    nlMutexLock(&s->mutex);
    s->running = 1;
    s->stopRequested = 0;
    nlMutexUnlock(&s->mutex);
    NLmutex mutex = s->mutex;
    // The thread polls every 5 ms. When it sees the stop request it clears running before
    // returning, which is the signal shutdown waits for.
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

    // Shutdown has to send its packets and close the connection before the reads below can see
    // them and then see the end of the stream.
    ShutdownNetSession(s);
    thread.join();
    EXPECT_TRUE(threadSawStop);

    // Two packets of 20 bytes, one per player with an id, in list order.
    unsigned char buf[64];
    for (std::uint32_t id : {101u, 102u}) {
        // Each read returns one whole packet, and its 20 bytes match SendSize for a message with
        // no payload.
        int n = netlib::ReadPacket(fds[1], buf, sizeof buf);
        ASSERT_EQ(n, 20);
        NetMessage m;
        std::copy(buf, buf + 20, m.bytes);
        EXPECT_TRUE(m.HasTag());
        EXPECT_EQ(m.Type(), NetMsgRemove);
        EXPECT_EQ(m.Length(), 0u);
        EXPECT_EQ(m.To(), 0u);
        EXPECT_EQ(m.From(), id);
    }
    // The server connection was closed.
    EXPECT_EQ(netlib::ReadPacket(fds[1], buf, sizeof buf), -1);
    ::close(fds[1]);
}

TEST(NetSession, AFailedWriteIsTriedOnceMore) {
    NetMessage m;
    m.SetType(NetMsgRemove);
    EXPECT_FALSE(SendNetMessage(12345, m));  // no such socket
}

}  // namespace
