// The session commands: hosting, joining and listing addresses, the client side
// against a host written from the wire description, failures as results, and
// two programs in two processes forming a session.
#include "net/net_commands.h"

#include <gtest/gtest.h>

#include <thread>

#include "net/network_thread.h"
#include "tests/net/session_fixture.h"
#include "tests/support/child_process.h"

namespace {

using nettest::Eventually;
using nettest::HostedSession;
using nettest::Id;
using nettest::NextMessage;
using nettest::SessionTest;
using nettest::Text;
using testsupport::Bytes;
using testsupport::MessageBytes;
using testsupport::RawHost;
using testsupport::RawMessage;
using testsupport::TextBytes;

TEST(NetPort, ATextIsAPortModulo65536OrTheDefault) {
    struct {
        const char* text;
        NLushort port;
    } cases[] = {{"5000", 5000}, {"70000", 4464}, {"65536", 0}, {"123.9", 123}, {"0", 26000},
                 {"-5", 26000},  {"", 26000},     {"abc", 26000}, {"  42", 42}};
    for (auto& c : cases) EXPECT_EQ(NetPortFromText(Text(c.text)), c.port) << c.text;
}

// The client side of a session, against a raw host.
class JoinedSession : public SessionTest {
protected:
    void Join(const char* address = "127.0.0.1") {
        host_.Start();
        // CmdNetJoin gives 1 on success. The raw host has to be listening first.
        ASSERT_EQ(CmdNetJoin(Text(address), Id(host_.Port())), 1);
    }
    RawMessage Nth(std::size_t i) {
        // Waits until at least i + 1 messages have arrived. On a timeout an empty message comes
        // back, so the field checks that follow fail rather than crash.
        EXPECT_TRUE(host_.WaitForMessages(i + 1)) << "message " << i;
        std::vector<RawMessage> all = host_.Received();
        return i < all.size() ? all[i] : RawMessage{};
    }
    RawHost host_;
};

TEST_F(JoinedSession, AJoinProvesTheConnectionWithItsInternalPlayer) {
    Join();
    EXPECT_TRUE(ThreadRunning());
    EXPECT_EQ(gNetSession->isHost, 0);
    EXPECT_EQ(gNetSession->ownId, 500);
    RawMessage announce = Nth(0);
    EXPECT_EQ(announce.type, 1);
    // The announce carries a 152-byte player image. The packet is 17 header bytes, then the
    // payload, then 3 spare bytes.
    EXPECT_EQ(announce.length, 152u);
    EXPECT_EQ(announce.to, 0u);
    EXPECT_EQ(announce.size, 17u + 152 + 3);
    // An empty name flagged as internal: the session's own player 500.
    EXPECT_EQ(Bytes(announce.payload.begin(), announce.payload.begin() + 152), testsupport::PlayerImage("", true));
    RawMessage check = Nth(1);
    EXPECT_EQ(check.type, 104);
    EXPECT_EQ(check.length, 0u);
    EXPECT_EQ(check.from, 500u);
    // The check message has no payload, so its 17 header bytes and 3 spare bytes make 20.
    EXPECT_EQ(check.size, 20u);
}

TEST_F(JoinedSession, PlayersTextsAndRemovalsOnTheWire) {
    Join();
    EXPECT_STREQ(CmdNetCreatePlayer(Text("Zoe")).CStr(), "501");
    RawMessage announce = Nth(2);
    EXPECT_EQ(Bytes(announce.payload.begin(), announce.payload.begin() + 152), testsupport::PlayerImage("Zoe"));

    // A target of "0" goes out as 0xFFFFFFFF, the address for everyone. "hi" makes the packet 17 +
    // 2 + 3 = 22 bytes.
    EXPECT_EQ(CmdNetSendMessage(Text("501"), Text("0"), Text("hi")), 1);
    RawMessage text = Nth(3);
    EXPECT_EQ(text.type, 3);
    EXPECT_EQ(text.to, 0xFFFFFFFFu);
    EXPECT_EQ(text.from, 501u);
    EXPECT_EQ(text.Text(), "hi");
    EXPECT_EQ(text.size, 22u);

    EXPECT_EQ(CmdNetSendMessage(Text("501"), Text("777"), Text(std::string(2000, 'L'))), 1);
    RawMessage longText = Nth(4);
    EXPECT_EQ(longText.to, 777u);
    // A 2000-byte text is cut to 1023 bytes, the most the text field holds.
    EXPECT_EQ(longText.length, 1023u);
    EXPECT_EQ(longText.Text(), std::string(1023, 'L'));

    // An id of no player of this program is answered with 1 and sends nothing, so the next message
    // is the real removal.
    EXPECT_EQ(CmdNetRemovePlayer(Text("-5")), 1);  // sends nothing
    EXPECT_EQ(CmdNetRemovePlayer(Text("501")), 1);
    RawMessage remove = Nth(5);
    EXPECT_EQ(remove.type, 4);
    EXPECT_EQ(remove.from, 501u);
    EXPECT_EQ(remove.to, 0u);
    EXPECT_EQ(remove.size, 20u);

    // The local record stays: the player still receives texts.
    ASSERT_TRUE(host_.Send(MessageBytes(3, 501, 777, TextBytes("yo"))));
    // The text for player 999 matches no local player and is dropped. Only "yo" reaches 501, and
    // 501 is still served after its removal went out.
    ASSERT_TRUE(host_.Send(MessageBytes(3, 999, 777, TextBytes("lost"))));
    EXPECT_EQ(NextMessage(501), "yo");
    EXPECT_STREQ(CmdNetLastSender().CStr(), "777");
    EXPECT_EQ(NextMessage(501, 100), "");

    // A 200-character name is cut to 127 characters in the player image.
    EXPECT_STREQ(CmdNetCreatePlayer(Text(std::string(200, 'N'))).CStr(), "502");
    RawMessage longName = Nth(6);
    EXPECT_EQ(Bytes(longName.payload.begin(), longName.payload.begin() + 152),
              testsupport::PlayerImage(std::string(127, 'N')));
}

TEST_F(JoinedSession, QueriesAskTheHostAsTheSessionsOwnPlayer) {
    Join();
    EXPECT_EQ(CmdNetPlayerCount(), 7);
    // The 2.9 goes out as 2, the payload checked below.
    EXPECT_STREQ(CmdNetPlayerId(2.9).CStr(), "1002");
    EXPECT_STREQ(CmdNetPlayerName(Text("500")).CStr(), "Zed");
    std::vector<RawMessage> all = host_.Received();
    // Five messages: the announce, the check, and one request each for the count, the n-th id and
    // the name.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2].type, 101);
    EXPECT_EQ(all[3].type, 102);
    EXPECT_EQ(all[3].PayloadInt(), 2);
    EXPECT_EQ(all[4].type, 103);
    EXPECT_EQ(all[4].PayloadInt(), 500);
    // Starting at 1 skips the announce. Every request is sent from the internal player 500 to the
    // host, 0.
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_EQ(all[i].from, 500u) << i;
        EXPECT_EQ(all[i].to, 0u) << i;
    }
}

TEST_F(JoinedSession, ALateReplyIsNotTakenForTheNextRequest) {
    host_.name = "";  // names are not answered
    Join();
    // Five polls end the wait before the reply, which is held back 250 ms, can arrive.
    SetNetWaitPolls(5);
    host_.replyDelayMs = 250;
    EXPECT_EQ(CmdNetPlayerCount(), 0);  // the reply comes after the wait
    host_.replyDelayMs = 0;
    // By now the stale reply has arrived. With count set to 3 and a longer wait, a result of 3
    // shows that the stale reply was not taken.
    nlThreadSleep(300);
    host_.count = 3;
    SetNetWaitPolls(100);
    EXPECT_EQ(CmdNetPlayerCount(), 3);
    SetNetWaitPolls(5);
    // The host sends no name, so the short wait ends with NO_DATA rather than some leftover reply.
    EXPECT_STREQ(CmdNetPlayerName(Text("500")).CStr(), "NO_DATA");
}

TEST_F(JoinedSession, AnIdForNobodyWaitingIsDropped) {
    Join();
    // An unasked-for player id, 999, must not be handed to the next create, which gets 501
    // instead.
    ASSERT_TRUE(host_.Send(MessageBytes(2, 999, 0, {})));
    nlThreadSleep(50);
    EXPECT_STREQ(CmdNetCreatePlayer(Text("Late")).CStr(), "501");
}

TEST_F(JoinedSession, ProgramEndTellsTheHostWhichPlayersLeave) {
    Join();
    ASSERT_STREQ(CmdNetCreatePlayer(Text("A")).CStr(), "501");
    ASSERT_STREQ(CmdNetCreatePlayer(Text("B")).CStr(), "502");
    ShutdownNetSession(gNetSession);
    // A fresh session record, so the fixture's cleanup has one to work with.
    gNetSession = CreateNetSession();  // for the fixture's own end
    std::vector<std::uint32_t> removed;
    // Seven messages: the internal announce, the check, two announces and three removals. The
    // removals come in id order, the internal player first.
    ASSERT_TRUE(host_.WaitForMessages(7));
    for (const RawMessage& m : host_.Received())
        if (m.type == 4) removed.push_back(m.from);
    EXPECT_EQ(removed, (std::vector<std::uint32_t>{500, 501, 502}));
}

TEST_F(JoinedSession, AnEmptyHostTextJoinsTheMachinesOwnAddress) { Join(""); }

TEST_F(SessionTest, AJoinOverIpv6Loopback) {
    RawHost host("::1");
    host.Start();
    EXPECT_EQ(CmdNetJoin(Text("::1"), Id(host.Port())), 1);
    EXPECT_STREQ(CmdNetCreatePlayer(Text("Six")).CStr(), "501");
}

TEST_F(SessionTest, AJoinThatFailsLeavesNoSessionRunning) {
    // Ten polls keep the join to the silent host short.
    SetNetWaitPolls(10);
    int nobody = testsupport::FreeLoopbackPort();
    EXPECT_EQ(CmdNetJoin(Text("127.0.0.1"), Id(nobody)), 0);
    EXPECT_EQ(CmdNetJoin(Text("no such host"), Id(nobody)), 0);
    EXPECT_FALSE(ThreadRunning());
    // A failed join leaves no thread and no sockets, so the session can be used again.
    EXPECT_EQ(gNetSession->serverSocket, -1);

    // A host that takes the connection but never answers.
    RawHost silent;
    silent.answerIds = false;
    silent.Start();
    EXPECT_EQ(CmdNetJoin(Text("127.0.0.1"), Id(silent.Port())), 0);
    EXPECT_FALSE(ThreadRunning());
    EXPECT_EQ(gNetSession->serverSocket, -1);
    EXPECT_EQ(gNetSession->listenSocket, -1);
}

TEST_F(SessionTest, AHostOnATakenPortFails) {
    // The raw host already holds the port, so hosting on it fails.
    RawHost other;  // holds a port
    EXPECT_EQ(CmdNetHost(Id(other.Port())), 0);
    EXPECT_FALSE(ThreadRunning());
    EXPECT_EQ(gNetSession->listenSocket, -1);
    EXPECT_EQ(gNetSession->serverSocket, -1);
}

TEST_F(SessionTest, CommandsWithoutASessionReturnTheirFailureResults) {
    SetNetWaitPolls(3);
    EXPECT_EQ(CmdNetSendMessage(Text("101"), Text("0"), Text("x")), 0);
    // Removal answers 1 even without a session. Every other command gives its failure result.
    EXPECT_EQ(CmdNetRemovePlayer(Text("101")), 1);
    EXPECT_STREQ(CmdNetCreatePlayer(Text("P")).CStr(), "-1");
    EXPECT_EQ(CmdNetPlayerCount(), 0);
    EXPECT_STREQ(CmdNetPlayerId(0).CStr(), "0");
    EXPECT_STREQ(CmdNetPlayerName(Text("101")).CStr(), "NO_DATA");
    EXPECT_STREQ(CmdNetGetMessage(Text("101")).CStr(), "");
    EXPECT_STREQ(CmdNetLastSender().CStr(), "0");

    // Nor with no session record at all (before start-up, after program end).
    NetSession* kept = gNetSession;
    // With no session record at all, every command must still return a failure result instead of
    // touching the record.
    gNetSession = nullptr;
    EXPECT_EQ(CmdNetHost(Text("1")), 0);
    EXPECT_EQ(CmdNetJoin(Text(""), Text("1")), 0);
    EXPECT_STREQ(CmdNetListAddresses().CStr(), "");
    EXPECT_STREQ(CmdNetCreatePlayer(Text("P")).CStr(), "-1");
    EXPECT_EQ(CmdNetSendMessage(Text("1"), Text("0"), Text("x")), 0);
    EXPECT_EQ(CmdNetPlayerCount(), 0);
    gNetSession = kept;
}

TEST_F(HostedSession, HostingAgainEndsTheSessionAndStartsTheIdsAgain) {
    ASSERT_STREQ(CmdNetCreatePlayer(Text("First")).CStr(), "101");
    testsupport::RawPeer client(port_);
    ASSERT_EQ(client.Announce("Client"), 102);
    int second = testsupport::FreeLoopbackPort();
    ASSERT_EQ(CmdNetHost(Id(second)), 1);
    // Hosting again closes the old session's connections and clears its local players, so ids
    // start again from 101.
    EXPECT_TRUE(client.ClosedWithin(2000));  // the old session's connections went
    EXPECT_EQ(gNetSession->localPlayers.count, 0);
    EXPECT_STREQ(CmdNetCreatePlayer(Text("Again")).CStr(), "101");
    EXPECT_EQ(CmdNetPlayerCount(), 1);
}

TEST_F(HostedSession, ListingAddressesEndsTheSession) {
    std::string first = CmdNetListAddresses().CStr();
    EXPECT_FALSE(ThreadRunning());
    EXPECT_EQ(gNetSession->listenSocket, -1);
    // An empty listing means port 26000, the default, could not be taken on this machine. The test
    // then skips instead of failing.
    if (first.empty()) GTEST_SKIP() << "port 26000 is in use on this machine";
    EXPECT_EQ(first, "127.0.0.1:26000");
    EXPECT_EQ(std::string(CmdNetListAddresses().CStr()), first);
}

TEST_F(HostedSession, TwoProgramsInTwoProcessesFormASession) {
    ASSERT_STREQ(CmdNetCreatePlayer(Text("Host")).CStr(), "101");
    testsupport::ChildResult child;
    // The child runs on its own thread, so this thread is free to take its messages and answer
    // them while the child works.
    std::thread peer([&] { child = testsupport::RunProgram(NET_PEER_PROGRAM, {std::to_string(port_), "Kid"}); });

    // The child joins (its internal player is 102), creates Kid (103) and says
    // hello to everyone.
    std::string hello = NextMessage(101, 8000);
    EXPECT_EQ(hello, "hello from Kid");
    EXPECT_STREQ(CmdNetLastSender().CStr(), "103");
    EXPECT_STREQ(CmdNetPlayerName(Text("103")).CStr(), "Kid");
    EXPECT_EQ(CmdNetSendMessage(Text("101"), Text("103"), Text("welcome")), 1);

    peer.join();
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0);
    std::vector<std::string> lines = testsupport::Lines(child.out);
    // What the child prints, in order: its join result, the id Kid got, the send result, the
    // welcome it received, and its answers to the count, first-id and name queries.
    std::vector<std::string> expected = {"join 1",  "id 103",   "sent 1",   "got welcome from 101",
                                         "count 2", "first 101", "name Host"};
    EXPECT_EQ(lines, expected) << child.out;
    // The child's end removed its players.
    EXPECT_TRUE(Eventually([] { return CmdNetPlayerCount() == 1; }));
}

}  // namespace
