// A session record made the engine's own for one test, and the small waits the
// session tests share.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <string>

#include "net/net_commands.h"
#include "net/net_session.h"
#include "runtime/engine_singletons.h"
#include "runtime/string/basic_string.h"
#include "tests/support/raw_net_peer.h"

namespace nettest {

inline BasicString Text(const std::string& s) { return BasicString(s.c_str()); }
inline BasicString Id(std::int32_t id) { return Text(std::to_string(id)); }

// Polls the condition every 5 ms for at most ms milliseconds.
inline bool Eventually(const std::function<bool()>& condition, int ms = 2000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        nlThreadSleep(5);
    }
    return condition();
}

// The next text for a local player within the time, or "".
inline std::string NextMessage(std::int32_t player, int ms = 2000) {
    std::string got;
    Eventually([&] {
        got = CmdNetGetMessage(Id(player)).CStr();
        return !got.empty();
    }, ms);
    return got;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("GAME_NET_ADDRESS");
        gNetSession = CreateNetSession();
        gNetLastSender = 0;
        SetNetWaitPolls(100);  // two seconds
    }
    void TearDown() override {
        ShutdownNetSession(gNetSession);
        gNetSession = nullptr;
        SetNetWaitPolls(250);
    }
    bool ThreadRunning() {
        nlMutexLock(&gNetSession->mutex);
        bool running = gNetSession->running != 0;
        nlMutexUnlock(&gNetSession->mutex);
        return running;
    }
};

// A session this process hosts on a free loopback port.
class HostedSession : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        port_ = testsupport::FreeLoopbackPort();
        ASSERT_EQ(CmdNetHost(Id(port_)), 1);
    }
    int port_ = 0;
};

}  // namespace nettest
