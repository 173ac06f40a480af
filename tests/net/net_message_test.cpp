// The session message on the wire: every type built by the engine and compared
// with bytes written from the layout, and bytes written from the layout read by
// the engine's receive rule.
#include "net/net_message.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "net/net_session.h"
#include "tests/support/raw_net_peer.h"

namespace {

using testsupport::Bytes;
using testsupport::IntBytes;
using testsupport::MessageBytes;
using testsupport::MessageBytesWithLength;
using testsupport::TextBytes;

struct Pair {
    Pair() {
        int fds[2];
        // The engine's end is non-blocking and is handed to the library as a packet socket. The
        // raw end stays blocking, so MSG_WAITALL reads complete frames.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        socket = netlib::AdoptConnectedDescriptor(fds[0], NL_RELIABLE_PACKETS);
        raw = fds[1];
    }
    ~Pair() {
        nlClose(socket);
        // A test that closes the raw end sets it to -1, so it is not closed twice.
        if (raw >= 0) ::close(raw);
    }
    // The payload of the next packet on the raw end.
    Bytes ReadPacket() const {
        unsigned char head[4];
        // A frame is "N", "L" and a two-byte big-endian length. A bad or short frame gives an
        // empty result, which then fails the size checks.
        if (::recv(raw, head, 4, MSG_WAITALL) != 4 || head[0] != 'N' || head[1] != 'L') return {};
        Bytes body(static_cast<std::size_t>(head[2] << 8 | head[3]));
        if (!body.empty() && ::recv(raw, body.data(), body.size(), MSG_WAITALL) != static_cast<ssize_t>(body.size()))
            return {};
        return body;
    }
    void Write(const Bytes& b) const {
        // A send that is cut short fails the test, because every case needs its whole packet
        // delivered.
        ASSERT_EQ(::send(raw, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
    }
    NLsocket socket;
    int raw;
};

Bytes ImageOf(const std::string& name, bool internal) { return testsupport::PlayerImage(name, internal); }

TEST(NetMessageBytes, EveryTypeIsBuiltAsTheLayoutSays) {
    NetPlayer player;
    player.SetName("Ada");
    struct Case {
        const char* name;
        std::function<void(NetMessage&)> build;
        Bytes expected;  // header and payload as the layout gives them
    } cases[] = {
        {"player",
         [&](NetMessage& m) {
             // The player payload is exactly kPlayerImageSize bytes, taken from the image writer.
             m.SetHeader(NetMsgPlayer, kPlayerImageSize, 0, 0);
             WritePlayerImage(player, m.Data());
         },
         MessageBytes(1, 0, 0, ImageOf("Ada", false), 0)},
        {"player id", [](NetMessage& m) { m.SetHeader(NetMsgPlayerId, 0, 101, 0); }, MessageBytes(2, 101, 0, {}, 0)},
        {"text to everyone",
         [](NetMessage& m) {
             // kNetEveryone must come out as 0xFFFFFFFF in the "to" field.
             m.SetHeader(NetMsgText, 0, kNetEveryone, 102);
             m.SetPayloadText("hi", 2);
         },
         MessageBytes(3, 0xFFFFFFFFu, 102, TextBytes("hi"), 0)},
        {"text to one", [](NetMessage& m) {
             // Distinct bytes in each field show where every byte of the two ids lands.
             m.SetHeader(NetMsgText, 0, 0x01020304, 0x0A0B0C0D);
             m.SetPayloadText("x", 1);
         },
         MessageBytes(3, 0x01020304, 0x0A0B0C0D, TextBytes("x"), 0)},
        {"remove", [](NetMessage& m) { m.SetHeader(NetMsgRemove, 0, 0, 105); }, MessageBytes(4, 0, 105, {}, 0)},
        {"count", [](NetMessage& m) { m.SetHeader(NetMsgCount, 0, 0, 104); }, MessageBytes(101, 0, 104, {}, 0)},
        {"count reply",
         [](NetMessage& m) {
             m.SetHeader(NetMsgCount, 0, 104, 0);
             m.SetPayloadInt(3);
         },
         MessageBytes(101, 104, 0, IntBytes(3), 0)},
        {"n-th id",
         [](NetMessage& m) {
             m.SetHeader(NetMsgNthId, 0, 0, 104);
             m.SetPayloadInt(-2);
         },
         MessageBytes(102, 0, 104, IntBytes(-2), 0)},
        {"name",
         [](NetMessage& m) {
             m.SetHeader(NetMsgName, 0, 0, 104);
             m.SetPayloadInt(0x1234);
         },
         MessageBytes(103, 0, 104, IntBytes(0x1234), 0)},
        {"name reply",
         [](NetMessage& m) {
             m.SetHeader(NetMsgName, 0, 104, 0);
             m.SetPayloadText("Ada", 3);
         },
         MessageBytes(103, 104, 0, TextBytes("Ada"), 0)},
        {"check", [](NetMessage& m) { m.SetHeader(NetMsgCheck, 0, 0, 101); }, MessageBytes(104, 0, 101, {}, 0)},
        {"check reply",
         [](NetMessage& m) {
             m.SetHeader(NetMsgCheck, 0, 101, 0);
             m.SetPayloadInt(1);
         },
         MessageBytes(104, 101, 0, IntBytes(1), 0)},
    };
    for (const Case& c : cases) {
        Pair p;
        NetMessage m;
        c.build(m);
        ASSERT_TRUE(SendNetMessage(p.socket, m)) << c.name;
        Bytes sent = p.ReadPacket();
        // This program sends the header, the payload and three spare bytes.
        ASSERT_EQ(sent.size(), c.expected.size() + 3) << c.name;
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + static_cast<long>(c.expected.size())), c.expected) << c.name;
    }
}

TEST(NetMessageBytes, ThePlayerImage) {
    NetPlayer p;
    p.id = -3;  // whatever the sender holds is sent as it is
    p.internal = 1;
    p.SetName("Bob");
    unsigned char image[kPlayerImageSize + 1];
    // One guard byte past the image shows that writing stops at kPlayerImageSize.
    image[kPlayerImageSize] = 0xEE;
    WritePlayerImage(p, image);
    Bytes expected = testsupport::PlayerImage("Bob", true);
    // Apart from the name and the internal flag, the id -3 makes the only difference: the one byte
    // at offset 4.
    expected[4] = 0xFD;  // id -3
    EXPECT_EQ(Bytes(image, image + kPlayerImageSize), expected);
    EXPECT_EQ(image[kPlayerImageSize], 0xEE);

    // The host keeps internal and the name, always terminated.
    Bytes foreign = testsupport::PlayerImage("", false);
    // Bytes 10 to 137 fill the 128-byte name field with no terminator. Reading keeps 127 of them
    // and terminates the name.
    for (int i = 10; i < 138; ++i) foreign[static_cast<std::size_t>(i)] = 'n';
    foreign[8] = 1;
    foreign[9] = 7;
    NetPlayer kept;
    ReadPlayerImage(foreign.data(), kept);
    EXPECT_EQ(kept.internal, 1);
    // Byte 9 is set to 7 in the image, yet reserved reads as 0: the reader does not take it.
    EXPECT_EQ(kept.reserved, 0);
    EXPECT_EQ(std::string(kept.name), std::string(127, 'n'));
}

TEST(NetMessageBytes, NamesAndTextsAreCutToWhatTheirFieldsHold) {
    NetPlayer p;
    p.SetName(std::string(127, 'a').c_str());
    EXPECT_EQ(std::string(p.name), std::string(127, 'a'));
    p.SetName(std::string(300, 'b').c_str());
    EXPECT_EQ(std::string(p.name), std::string(127, 'b'));

    NetMessage m;
    std::string text(2000, 't');
    m.SetPayloadText(text.c_str(), text.size());
    // A 2000-byte text keeps 1023 bytes, with a terminator after them, at Data()[1023].
    EXPECT_EQ(m.Length(), 1023u);
    EXPECT_EQ(m.Data()[1023], 0);
    EXPECT_EQ(m.TextLength(), 1023u);
}

// One read of bytes a peer wrote.
struct ReceiveCase {
    const char* name;
    Bytes packet;
    NetReceive result;
};

TEST(NetMessageReceive, AcceptsWhatTheLayoutAllowsAndDropsTheRest) {
    Bytes full(1024, 'f');
    Bytes shortRead = MessageBytes(4, 0, 101, {}, 0);
    // Dropping the last byte of a header-only message leaves it shorter than a header.
    shortRead.pop_back();
    ReceiveCase cases[] = {
        {"as this program sends", MessageBytes(3, 101, 102, TextBytes("hey")), NetReceive::Accepted},
        {"as the desktop program sends: no spare bytes", MessageBytes(4, 0, 101, {}, 0), NetReceive::Accepted},
        {"a short read", shortRead, NetReceive::Rejected},
        {"an empty packet", {}, NetReceive::Rejected},
        {"a wrong tag", [] {
             Bytes b = MessageBytes(3, 101, 102, TextBytes("hey"));
             b[3] = 'X';
             return b;
         }(), NetReceive::Rejected},
        {"a length over the bytes read", MessageBytesWithLength(3, 10, 101, 102, TextBytes("abc"), 0),
         NetReceive::Rejected},
        {"a length the spare bytes cover", MessageBytesWithLength(3, 6, 101, 102, TextBytes("abc"), 3),
         NetReceive::Accepted},
        {"a length over 1024", MessageBytesWithLength(3, 1025, 101, 102, full, 3), NetReceive::Rejected},
        {"a length far over 1024", MessageBytesWithLength(3, 0x80000000u, 101, 102, {}, 3), NetReceive::Rejected},
        {"a full payload", MessageBytes(3, 101, 102, full, 3), NetReceive::Accepted},
        {"a packet larger than the buffer", MessageBytes(3, 101, 102, full, 4), NetReceive::Rejected},
        {"the largest packet", Bytes(16384, 'Q'), NetReceive::Rejected},
    };
    for (const ReceiveCase& c : cases) {
        Pair p;
        p.Write(testsupport::FramePacket(c.packet));
        NetMessage m;
        EXPECT_EQ(ReceiveNetMessage(p.socket, m), c.result) << c.name;
        // The connection still carries the next message.
        p.Write(testsupport::FramePacket(MessageBytes(2, 7, 0, {})));
        EXPECT_EQ(ReceiveNetMessage(p.socket, m), NetReceive::Accepted) << c.name;
        EXPECT_EQ(m.To(), 7u) << c.name;
    }
}

TEST(NetMessageReceive, TheReceiverTerminatesThePayload) {
    Pair p;
    Bytes b = MessageBytes(3, 101, 102, TextBytes("abc"));
    // The first two spare bytes after "abc" are not zero. The receiver still writes a terminator
    // at Data()[3].
    b[20] = 'x';  // spare bytes that are not zero
    b[21] = 'y';
    p.Write(testsupport::FramePacket(b));
    NetMessage m;
    ASSERT_EQ(ReceiveNetMessage(p.socket, m), NetReceive::Accepted);
    EXPECT_EQ(m.Data()[3], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Data())), "abc");
    EXPECT_EQ(m.From(), 102u);
}

TEST(NetMessageReceive, NothingYetIsNoMessageAndAClosedOrBrokenStreamIsGone) {
    NetMessage m;
    {
        Pair p;
        // Nothing is waiting on the non-blocking socket, which counts as no message and not as a
        // lost connection.
        EXPECT_EQ(ReceiveNetMessage(p.socket, m), NetReceive::Rejected);
        ::close(p.raw);
        p.raw = -1;
        EXPECT_EQ(ReceiveNetMessage(p.socket, m), NetReceive::ConnectionGone);
    }
    {
        Pair p;
        // A frame whose tag is not "NL" means the connection is gone, not just a rejected message.
        p.Write({'X', 'X', 0, 17});
        EXPECT_EQ(ReceiveNetMessage(p.socket, m), NetReceive::ConnectionGone);
    }
}

TEST(NetMessageSend, AFailedWriteIsTriedOnceMoreAndReported) {
    NetMessage m;
    m.SetHeader(NetMsgRemove, 0, 0, 101);
    // 12345 is no open socket, and a peer that has closed its end makes the send fail too.
    EXPECT_FALSE(SendNetMessage(12345, m));  // no such socket
    Pair p;
    ::close(p.raw);
    p.raw = -1;
    EXPECT_FALSE(SendNetMessage(p.socket, m));
}

}  // namespace
