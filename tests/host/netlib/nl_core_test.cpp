// The network library's set-up counting, switches, per-thread errors, threads
// and mutexes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "host/netlib/nl.h"

namespace {

// Opening a socket fails with NL_NO_NETWORK both before nlInit and after it, until NL_IP is
// selected. Any other network value is refused with NL_INVALID_ENUM.
TEST(NetLibSetUp, SocketsNeedTheLibrarySetUpWithTheIpNetwork) {
    EXPECT_EQ(nlOpen(0, NL_RELIABLE_PACKETS), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_NO_NETWORK);
    ASSERT_TRUE(nlInit());
    EXPECT_EQ(nlOpen(0, NL_RELIABLE_PACKETS), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_NO_NETWORK);
    EXPECT_FALSE(nlSelectNetwork(2));  // no other network of the library is offered
    EXPECT_EQ(nlGetError(), NL_INVALID_ENUM);
    ASSERT_TRUE(nlSelectNetwork(NL_IP));
    NLsocket s = nlOpen(0, NL_RELIABLE_PACKETS);
    EXPECT_NE(s, NL_INVALID);
    nlShutdown();
    EXPECT_FALSE(nlClose(s));  // the last shut-down closed it
}

// Set-up is counted: the socket outlives the inner nlShutdown and is closed only by the second
// one. The raw peer then reads the single 5-byte packet (4 header bytes plus "x") that was sent,
// and then reads end of stream.
TEST(NetLibSetUp, OnlyTheLastShutdownClosesTheSockets) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ASSERT_TRUE(nlInit());  // a session
    nlSelectNetwork(NL_IP);
    NLsocket session = netlib::AdoptConnectedDescriptor(fds[0], NL_RELIABLE_PACKETS);

    ASSERT_TRUE(nlInit());  // a call inside the session
    nlSelectNetwork(NL_IP);
    // This switch is set inside the inner session, but it must not survive the final shutdown.
    nlEnable(NL_BLOCKING_IO);
    nlShutdown();

    EXPECT_EQ(nlWrite(session, "x", 1), 1);  // still open
    nlShutdown();
    EXPECT_EQ(nlWrite(session, "x", 1), NL_INVALID);
    char b[16];
    EXPECT_EQ(::read(fds[1], b, sizeof b), 5);  // one packet
    EXPECT_EQ(::read(fds[1], b, sizeof b), 0);  // then the end
    ::close(fds[1]);

    // A shutdown beyond the count does nothing, and the next nlInit starts from the default
    // switches.
    nlShutdown();  // one too many does nothing
    ASSERT_TRUE(nlInit());
    EXPECT_FALSE(nlGetBoolean(NL_BLOCKING_IO));  // a fresh set-up starts from the defaults
    nlShutdown();
}

TEST(NetLibSetUp, SwitchesAreKeptUntilTheLastShutdown) {
    // Switches can be changed only while the library is set up; an unknown switch is refused with
    // NL_INVALID_ENUM.
    EXPECT_FALSE(nlEnable(NL_BLOCKING_IO));  // not set up
    ASSERT_TRUE(nlInit());
    EXPECT_TRUE(nlEnable(NL_BLOCKING_IO));
    EXPECT_TRUE(nlEnable(NL_SOCKET_STATS));
    EXPECT_TRUE(nlGetBoolean(NL_BLOCKING_IO));
    EXPECT_TRUE(nlGetBoolean(NL_SOCKET_STATS));
    EXPECT_TRUE(nlDisable(NL_BLOCKING_IO));
    EXPECT_FALSE(nlGetBoolean(NL_BLOCKING_IO));
    EXPECT_FALSE(nlEnable(999));
    EXPECT_EQ(nlGetError(), NL_INVALID_ENUM);
    nlShutdown();
}

// The failed read sets this thread's error. A new thread starts with NL_NO_ERROR, and reading the
// error in that thread does not change this one's.
TEST(NetLibErrors, EachThreadSeesItsOwnLastError) {
    char b[4];
    nlRead(-5, b, 4);
    ASSERT_EQ(nlGetError(), NL_INVALID_SOCKET);
    NLenum other = -1;
    std::thread t([&other] { other = nlGetError(); });
    t.join();
    EXPECT_EQ(other, NL_NO_ERROR);
    EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
}

// Returns its own argument, so the join status can be compared with &value.
void* Doubles(void* data) {
    auto* v = static_cast<int*>(data);
    *v *= 2;
    return v;
}

// Atomic because the detached thread writes it while the test thread polls it.
std::atomic<int> g_detachedRan{0};
void* MarksItsRun(void*) {
    g_detachedRan = 1;
    return nullptr;
}

TEST(NetLibThreads, AJoinableThreadGivesItsResultAndADetachedOneRunsAlone) {
    int value = 21;
    NLthreadID t = nlThreadCreate(Doubles, &value, NL_TRUE);
    ASSERT_NE(t, nullptr);
    void* status = nullptr;
    EXPECT_TRUE(nlThreadJoin(t, &status));
    EXPECT_EQ(status, &value);
    EXPECT_EQ(value, 42);

    EXPECT_NE(nlThreadCreate(MarksItsRun, nullptr, NL_FALSE), nullptr);
    // Polls for up to 400 × 5 ms = 2 s before giving up.
    for (int i = 0; i < 400 && !g_detachedRan; ++i) nlThreadSleep(5);
    EXPECT_EQ(g_detachedRan, 1);
    // A thread with no function is refused.
    EXPECT_EQ(nlThreadCreate(nullptr, nullptr, NL_TRUE), nullptr);
}

// A second lock by the owning thread fails with NL_MUTEX_RECURSION. An unlock from another thread
// fails with NL_MUTEX_OWNER. Destroying the mutex sets the handle to null, and a later lock on it
// fails.
TEST(NetLibMutex, ChecksItsOwner) {
    NLmutex m = nullptr;
    ASSERT_TRUE(nlMutexInit(&m));
    ASSERT_TRUE(nlMutexLock(&m));
    EXPECT_FALSE(nlMutexLock(&m));
    EXPECT_EQ(nlGetError(), NL_MUTEX_RECURSION);
    NLboolean otherUnlocked = NL_TRUE;
    NLenum otherError = NL_NO_ERROR;
    std::thread t([&] {
        otherUnlocked = nlMutexUnlock(&m);
        otherError = nlGetError();
    });
    t.join();
    EXPECT_FALSE(otherUnlocked);
    EXPECT_EQ(otherError, NL_MUTEX_OWNER);
    EXPECT_TRUE(nlMutexUnlock(&m));
    EXPECT_TRUE(nlMutexDestroy(&m));
    EXPECT_EQ(m, nullptr);
    EXPECT_FALSE(nlMutexLock(&m));
}

}  // namespace
