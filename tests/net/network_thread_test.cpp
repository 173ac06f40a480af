// The session thread on a live host on the loopback interface: the host's own
// players through its commands, clients as raw peers written from the wire
// description; ids, routing, queries, removal, and a table of malformed and
// hostile inputs that the host drops while it goes on serving the others.
#include "net/network_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/net/session_fixture.h"

namespace {

using nettest::Eventually;
using nettest::HostedSession;
using nettest::Id;
using nettest::NextMessage;
using nettest::SessionTest;
using nettest::Text;
using testsupport::Bytes;
using testsupport::MessageBytes;
using testsupport::MessageBytesWithLength;
using testsupport::RawMessage;
using testsupport::RawPeer;
using testsupport::TextBytes;

std::int32_t CreatePlayer(const char* name) { return std::atoi(CmdNetCreatePlayer(Text(name)).CStr()); }

TEST_F(HostedSession, PlayersGetIdsFrom101InTheOrderTheyAreAnnounced) {
    EXPECT_EQ(CreatePlayer("Host"), 101);
    RawPeer a(port_), b(port_);
    EXPECT_EQ(a.Announce("Ann"), 102);
    EXPECT_EQ(b.Announce("Ben"), 103);
    EXPECT_EQ(a.Announce("Ann's second"), 104);

    // The first query makes the session's internal player (105), which no
    // count or list shows.
    EXPECT_EQ(CmdNetPlayerCount(), 4);
    EXPECT_EQ(gNetSession->ownId, 105);
    struct {
        BasicNumber n;
        const char* id;
    } nth[] = {{0, "101"}, {1, "102"}, {2, "103"}, {3, "104"}, {4, "0"}, {100, "0"}, {-7, "101"}};
    for (auto& c : nth) EXPECT_STREQ(CmdNetPlayerId(c.n).CStr(), c.id) << c.n;
    EXPECT_STREQ(CmdNetPlayerName(Text("103")).CStr(), "Ben");
    EXPECT_STREQ(CmdNetPlayerName(Text("104")).CStr(), "Ann's second");
    EXPECT_EQ(CreatePlayer("Host two"), 106);
}

TEST_F(HostedSession, NamesWithoutAnAnswerGiveNoData) {
    SetNetWaitPolls(10);
    RawPeer a(port_);
    ASSERT_EQ(a.Announce(""), 101);
    EXPECT_STREQ(CmdNetPlayerName(Text("101")).CStr(), "NO_DATA");  // an empty name is not answered
    EXPECT_STREQ(CmdNetPlayerName(Text("999")).CStr(), "NO_DATA");
    EXPECT_TRUE(gNetSession->replies.count == 0);
}

TEST_F(HostedSession, TextsReachOnePlayerOrEveryoneButTheSender) {
    ASSERT_EQ(CreatePlayer("Host"), 101);
    RawPeer a(port_), b(port_);
    ASSERT_EQ(a.Announce("Ann"), 102);
    ASSERT_EQ(b.Announce("Ben"), 103);
    ASSERT_EQ(b.Announce("", true), 104);  // an internal player of b

    // A client to the host's player.
    ASSERT_TRUE(a.SendMessage(3, 101, 102, TextBytes("for host")));
    EXPECT_EQ(NextMessage(101), "for host");
    EXPECT_STREQ(CmdNetLastSender().CStr(), "102");

    // The host's player to everyone: one copy per player, none to itself or to
    // an internal player.
    EXPECT_EQ(CmdNetSendMessage(Text("101"), Text("0"), Text("all")), 1);
    for (auto [peer, id] : {std::pair<RawPeer*, std::uint32_t>{&a, 102}, {&b, 103}}) {
        std::optional<RawMessage> m = peer->ReadMessage(2000);
        ASSERT_TRUE(m) << id;
        EXPECT_EQ(m->tag, "QRVL");
        EXPECT_EQ(m->type, 3);
        EXPECT_EQ(m->to, id);
        EXPECT_EQ(m->from, 101u);
        EXPECT_EQ(m->Text(), "all");
    }
    EXPECT_TRUE(b.Silent(150));
    EXPECT_EQ(NextMessage(101, 150), "");

    // A client to everyone.
    ASSERT_TRUE(a.SendMessage(3, 0xFFFFFFFFu, 102, TextBytes("from Ann")));
    EXPECT_EQ(NextMessage(101), "from Ann");
    std::optional<RawMessage> m = b.ReadMessage(2000);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->to, 103u);
    EXPECT_EQ(m->Text(), "from Ann");
    EXPECT_TRUE(a.Silent(150));

    // One player only, and a player nobody has.
    EXPECT_EQ(CmdNetSendMessage(Text("101"), Text("103"), Text("only Ben")), 1);
    EXPECT_EQ(CmdNetSendMessage(Text("101"), Text("999"), Text("nobody")), 1);
    m = b.ReadMessage(2000);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Text(), "only Ben");
    EXPECT_TRUE(a.Silent(150));
    EXPECT_TRUE(b.Silent(50));
}

TEST_F(HostedSession, TextsQueueOldestFirstPerPlayer) {
    ASSERT_EQ(CreatePlayer("One"), 101);
    ASSERT_EQ(CreatePlayer("Two"), 102);
    RawPeer a(port_);
    ASSERT_EQ(a.Announce("Ann"), 103);
    for (const char* t : {"first", "second"}) ASSERT_TRUE(a.SendMessage(3, 102, 103, TextBytes(t)));
    EXPECT_EQ(NextMessage(102), "first");
    EXPECT_EQ(NextMessage(102), "second");
    EXPECT_EQ(NextMessage(101, 100), "");
    // A player nobody has leaves the last sender alone.
    EXPECT_STREQ(CmdNetGetMessage(Text("555")).CStr(), "");
    EXPECT_STREQ(CmdNetLastSender().CStr(), "103");
}

TEST_F(HostedSession, RemovalsAndClosedConnectionsDropPlayers) {
    RawPeer a(port_), b(port_);
    ASSERT_EQ(a.Announce("A1"), 101);
    ASSERT_EQ(a.Announce("A2"), 102);
    ASSERT_EQ(a.Announce("A3"), 103);
    ASSERT_EQ(b.Announce("B1"), 104);
    ASSERT_EQ(CmdNetPlayerCount(), 4);

    ASSERT_TRUE(a.SendMessage(4, 0, 101));
    EXPECT_TRUE(Eventually([] { return CmdNetPlayerCount() == 3; }));
    EXPECT_TRUE(a.Silent(50));  // no answer to a removal

    // Every player of a closed connection goes, not only the first.
    a.Close();
    EXPECT_TRUE(Eventually([] { return CmdNetPlayerCount() == 1; }));
    EXPECT_STREQ(CmdNetPlayerId(0).CStr(), "104");
    // A new connection that gets the closed one's socket number does not
    // receive the old players' texts.
    RawPeer c(port_);
    ASSERT_EQ(c.Announce("C1"), 106);  // 105 is the host's internal player
    ASSERT_TRUE(b.SendMessage(3, 102, 104, TextBytes("to a gone player")));
    EXPECT_TRUE(c.Silent(150));
}

TEST_F(SessionTest, AStopRightAfterAStartWaitsForThatThread) {
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(StartNetworkThread(gNetSession));
        StopNetworkThread(gNetSession);
        EXPECT_FALSE(ThreadRunning()) << i;
    }
    // A stop without a thread returns at once.
    StopNetworkThread(gNetSession);
}

TEST_F(HostedSession, APlayerGivenUpIsDroppedAndItsLateIdDiscarded) {
    // The thread frees a player whose wait timed out; an id for nobody waiting
    // is dropped.
    nlMutexLock(&gNetSession->mutex);
    auto* p = new NetPlayer;
    p->id = kPlayerDropped;
    gNetSession->localPlayers.Append(p);
    nlMutexUnlock(&gNetSession->mutex);
    EXPECT_TRUE(Eventually([] {
        nlMutexLock(&gNetSession->mutex);
        int n = gNetSession->localPlayers.count;
        nlMutexUnlock(&gNetSession->mutex);
        return n == 0;
    }));
    EXPECT_EQ(CreatePlayer("Later"), 101);
}

// ---- malformed and hostile input ---------------------------------------------

struct DroppedCase {
    const char* name;
    Bytes packet;
};

class HostileInput : public HostedSession {
protected:
    void SetUp() override {
        HostedSession::SetUp();
        ASSERT_EQ(CreatePlayer("Host"), 101);
        good_ = std::make_unique<RawPeer>(port_);
        ASSERT_EQ(good_->Announce("Good"), 102);
        evil_ = std::make_unique<RawPeer>(port_);
        ASSERT_EQ(evil_->Announce("Evil"), 103);
        ASSERT_EQ(CmdNetPlayerCount(), 3);
        ASSERT_EQ(gNetSession->ownId, 104);
    }

    // The host still routes between its player and a client, and counts right.
    void ExpectServing(const std::string& what, int players = 3) {
        std::string text = "still there after " + what;
        ASSERT_TRUE(good_->SendMessage(3, 101, 102, TextBytes(text))) << what;
        EXPECT_EQ(NextMessage(101), text) << what;
        EXPECT_STREQ(CmdNetLastSender().CStr(), "102") << what;
        EXPECT_EQ(CmdNetSendMessage(Text("101"), Text("102"), Text(text)), 1);
        std::optional<RawMessage> m = good_->ReadMessage(2000);
        ASSERT_TRUE(m) << what;
        EXPECT_EQ(m->Text(), text) << what;
        EXPECT_EQ(CmdNetPlayerCount(), players) << what;
        EXPECT_EQ(NextMessage(101, 30), "") << what << ": something else reached the host's player";
    }

    void ExpectEachDropped(const std::vector<DroppedCase>& cases);

    // Sends the message again and again from another thread while body runs.
    void WhileSending(RawPeer& peer, const Bytes& message, const std::function<void()>& body) {
        std::atomic<bool> done{false};
        std::thread spam([&] {
            for (int i = 0; i < 2000 && !done; ++i) {
                peer.SendPacket(message);
                nlThreadSleep(2);
            }
        });
        body();
        done = true;
        spam.join();
    }

    std::unique_ptr<RawPeer> good_;
    std::unique_ptr<RawPeer> evil_;
};

// Each packet goes to the host on Evil's connection, which stays open.
void HostileInput::ExpectEachDropped(const std::vector<DroppedCase>& cases) {
    for (const DroppedCase& c : cases) {
        ASSERT_TRUE(evil_->SendPacket(c.packet)) << c.name;
        ExpectServing(c.name);
        EXPECT_TRUE(evil_->Silent(20)) << c.name << ": answered";
        EXPECT_TRUE(good_->Silent(0)) << c.name << ": reached a client";
    }
}

TEST_F(HostileInput, MalformedMessagesAreDroppedWhileTheHostServesTheOthers) {
    Bytes full(1024, 'f');
    Bytes shortMessage = MessageBytes(3, 101, 103, {}, 0);
    shortMessage.pop_back();
    Bytes wrongTag = MessageBytes(3, 101, 103, TextBytes("tag"));
    wrongTag[0] = 'q';
    ExpectEachDropped({
        {"a short read", shortMessage},
        {"a wrong tag", wrongTag},
        {"a length over the bytes read", MessageBytesWithLength(3, 64, 101, 103, TextBytes("short"), 3)},
        {"a length over 1024", MessageBytesWithLength(3, 1025, 101, 103, full, 3)},
        {"a length far over 1024", MessageBytesWithLength(3, 0xFFFFFFF0u, 101, 103, TextBytes("x"), 3)},
        {"a packet over the buffer", MessageBytes(3, 101, 103, full, 4)},
        {"a 16384-byte packet", MessageBytes(3, 101, 103, Bytes(16384 - 20, 'b'), 3)},
        {"type 0", MessageBytes(0, 101, 103, TextBytes("?"))},
        {"type 5", MessageBytes(5, 101, 103, TextBytes("?"))},
        {"type 99", MessageBytes(99, 0, 103, {})},
        {"type 105", MessageBytes(105, 0, 103, {})},
        {"type 255", MessageBytes(255, 101, 103, TextBytes("?"))},
    });
}

TEST_F(HostileInput, ForgedSendersIdsAndRepliesAreDroppedWhileTheHostServesTheOthers) {
    ExpectEachDropped({
        {"a text with a forged sender", MessageBytes(3, 101, 102, TextBytes("forged"))},
        {"a broadcast with a forged sender", MessageBytes(3, 0xFFFFFFFFu, 102, TextBytes("forged"))},
        {"a text from the host's id", MessageBytes(3, 101, 0, TextBytes("forged"))},
        {"a removal with a forged sender", MessageBytes(4, 0, 102, {})},
        {"a removal of the host's player", MessageBytes(4, 0, 101, {})},
        {"an id from a client", MessageBytes(2, 999, 0, {})},
        {"a reply from a client", MessageBytes(101, 104, 0, testsupport::IntBytes(77))},
        {"a request for a player of another connection", MessageBytes(104, 0, 102, {})},
        {"a request for nobody", MessageBytes(101, 0, 4242, {})},
    });

    // The evil client's own requests are still answered, on its connection.
    ASSERT_TRUE(evil_->SendMessage(104, 0, 103));
    std::optional<RawMessage> answer = evil_->ReadMessage(2000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, 104);
    EXPECT_EQ(answer->to, 103u);
    EXPECT_EQ(answer->PayloadInt(), 1);
}

TEST_F(HostileInput, IdsAndRepliesFromAClientNeverReachTheHostsPlayers) {
    WhileSending(*evil_, MessageBytes(2, 999, 0, {}), [] { EXPECT_EQ(CreatePlayer("Extra"), 105); });
    for (int i = 0; i < 3; ++i)
        WhileSending(*evil_, MessageBytes(101, 104, 0, testsupport::IntBytes(77)),
                     [] { EXPECT_EQ(CmdNetPlayerCount(), 4); });
    WhileSending(*evil_, MessageBytes(103, 104, 0, TextBytes("Mallory")),
                 [] { EXPECT_STREQ(CmdNetPlayerName(Text("105")).CStr(), "Extra"); });
    EXPECT_EQ(CmdNetRemovePlayer(Text("105")), 1);
    EXPECT_TRUE(Eventually([] { return CmdNetPlayerCount() == 3; }));
    ExpectServing("forged ids and replies");
}

TEST_F(HostileInput, ABrokenOrClosedConnectionTakesAllItsPlayersAlong) {
    {
        RawPeer lost(port_);
        ASSERT_EQ(lost.Announce("L1"), 105);
        ASSERT_EQ(lost.Announce("L2"), 106);
        ASSERT_EQ(CmdNetPlayerCount(), 5);
        ASSERT_TRUE(lost.SendRaw({'X', 'Y', 0, 20}));  // the framing is lost
        EXPECT_TRUE(lost.ClosedWithin(2000));
        EXPECT_TRUE(Eventually([] { return CmdNetPlayerCount() == 3; }));
    }
    ExpectServing("lost framing");
    {
        RawPeer reset(port_);
        for (const char* name : {"R1", "R2", "R3"}) ASSERT_GT(reset.Announce(name), 0);
        ASSERT_EQ(CmdNetPlayerCount(), 6);
        reset.Abort();
        EXPECT_TRUE(Eventually([] { return CmdNetPlayerCount() == 3; }));
    }
    ExpectServing("a reset connection");
}

TEST_F(HostileInput, AConnectionBeyondTheHundredthIsClosedAtOnce) {
    // The host's own connection, Good and Evil are three of the hundred.
    std::vector<std::unique_ptr<RawPeer>> more;
    for (int i = 0; i < 97; ++i) {
        more.push_back(std::make_unique<RawPeer>(port_));
        ASSERT_TRUE(more.back()->Connected()) << i;
    }
    RawPeer last(port_);
    EXPECT_TRUE(last.ClosedWithin(5000));
    EXPECT_TRUE(more.back()->Silent(0));  // the hundredth stays
    ASSERT_GT(more.back()->Announce("Hundredth"), 0);
    ExpectServing("101 connections", 4);
    more.clear();
    // Once they have gone, a new connection is served again.
    std::unique_ptr<RawPeer> again;
    EXPECT_TRUE(Eventually([&] {
        again = std::make_unique<RawPeer>(port_);
        return again->Announce("Again", false, 300) > 0;
    }, 4000));
    ExpectServing("the connections closed", 4);
}

}  // namespace
