// The network library's sockets: the packet framing against bytes written and
// read by a peer that knows only the wire description, the stream type, and
// listening, accepting and connecting on the loopback interface.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/netlib/nl.h"
#include "tests/support/raw_net_peer.h"

namespace {

using testsupport::Bytes;

// A socket pair: the library's end (non-blocking) and the raw end.
struct Pair {
    // Creates a connected pair: the library end takes the given type and is non-blocking unless
    // asked otherwise, and the raw end is used as the peer.
    explicit Pair(NLenum type = NL_RELIABLE_PACKETS, bool blocking = false) {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        if (!blocking) ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        socket = netlib::AdoptConnectedDescriptor(fds[0], type);
        raw = fds[1];
    }
    ~Pair() {
        nlClose(socket);
        // A test that closed the raw end itself sets raw to -1 so it is not closed twice.
        if (raw >= 0) ::close(raw);
    }
    void Write(const Bytes& b) const {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
        ASSERT_EQ(::send(raw, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
    }
    // Reads until n bytes arrive or the peer ends; a result shorter than n shows that fewer came.
    Bytes ReadRaw(std::size_t n) const {
        Bytes b(n);
        std::size_t got = 0;
        while (got < n) {
            ssize_t r = ::read(raw, b.data() + got, n - got);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        b.resize(got);
        return b;
    }
    NLsocket socket;
    int raw;
};

Bytes Filled(std::size_t n) {
    Bytes b(n);
    // Bytes run 1, 8, 15, … and wrap modulo 256, so a byte out of place shows up.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i * 7 + 1);
    return b;
}

// Each length is written big-endian: 1044 = 4×256 + 20 gives 4, 20, and 16384 = 64×256 gives 64,
// 0.
TEST(PacketFraming, EachWriteIsTheTwoLettersABigEndianLengthAndTheBytes) {
    struct Case {
        std::size_t size;
        unsigned char high, low;
    } cases[] = {{1, 0, 1}, {20, 0, 20}, {255, 0, 255}, {256, 1, 0}, {1044, 4, 20}, {16384, 64, 0}};
    for (const Case& c : cases) {
        Pair p;
        Bytes payload = Filled(c.size);
        EXPECT_EQ(nlWrite(p.socket, payload.data(), static_cast<NLint>(payload.size())),
                  static_cast<NLint>(c.size));
        Bytes wire = p.ReadRaw(4 + c.size);
        ASSERT_EQ(wire.size(), 4 + c.size) << c.size;
        EXPECT_EQ(wire[0], 'N');
        EXPECT_EQ(wire[1], 'L');
        EXPECT_EQ(wire[2], c.high) << c.size;
        EXPECT_EQ(wire[3], c.low) << c.size;
        EXPECT_EQ(Bytes(wire.begin() + 4, wire.end()), payload);
    }
}

TEST(PacketFraming, AWriteLargerThanAPacketIsRefusedAndSendsNothing) {
    Pair p;
    Bytes payload = Filled(16385);
    // 16385 is one byte over the largest packet of 16384, so the write is refused with
    // NL_PACKET_SIZE.
    EXPECT_EQ(nlWrite(p.socket, payload.data(), 16385), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_PACKET_SIZE);
    ::fcntl(p.raw, F_SETFL, O_NONBLOCK);
    unsigned char b;
    // A non-blocking read of the raw end finds nothing, so no part of the refused packet was sent.
    EXPECT_EQ(::read(p.raw, &b, 1), -1);
}

TEST(PacketFraming, APeerThatDoesNotReadGetsWholePacketsOnly) {
    // A socket that does not block refuses the packet it has no room for at
    // once, instead of putting part of it on the wire.
    Pair p;
    // Writes 1000-byte packets until one is refused; the 100000 cap makes sure the loop ends.
    Bytes payload = Filled(1000);
    int written = 0;
    auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 100000; ++i) {
        if (nlWrite(p.socket, payload.data(), 1000) == NL_INVALID) break;
        ++written;
    }
    // The refusal is NL_SYSTEM_ERROR, and the time bound shows that no write blocked.
    EXPECT_EQ(nlGetError(), NL_SYSTEM_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    ASSERT_GT(written, 0);
    ::fcntl(p.raw, F_SETFL, O_NONBLOCK);
    Bytes all;
    unsigned char chunk[4096];
    for (ssize_t n; (n = ::read(p.raw, chunk, sizeof chunk)) > 0;) all.insert(all.end(), chunk, chunk + n);
    // The drained bytes must come to exactly written × 1004 (a 4-byte header plus 1000), with each
    // header at i × 1004; so no packet was sent only in part.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(written) * 1004);
    for (int i = 0; i < written; ++i) {
        std::size_t at = static_cast<std::size_t>(i) * 1004;
        EXPECT_EQ(all[at], 'N');
        EXPECT_EQ(all[at + 2] << 8 | all[at + 3], 1000);
    }
    // Once there is room again, packets go out.
    EXPECT_EQ(nlWrite(p.socket, payload.data(), 1000), 1000);
}

// What one read after another returns for bytes a peer wrote.
struct ReadStep {
    Bytes written;     // written by the peer before this read
    NLint capacity;
    NLint result;      // the read's result
    NLenum error;      // its error when the result is -1
    Bytes payload;     // its bytes when the result is more than 0
};

void RunSteps(const std::vector<ReadStep>& steps, const char* name) {
    Pair p;
    int i = 0;
    for (const ReadStep& step : steps) {
        if (!step.written.empty()) p.Write(step.written);
        // The buffer is one byte larger than the capacity and filled with 0xEE, so a write past
        // the capacity changes the last byte and is caught below.
        std::vector<unsigned char> buffer(static_cast<std::size_t>(step.capacity) + 1, 0xEE);
        NLint r = nlRead(p.socket, buffer.data(), step.capacity);
        EXPECT_EQ(r, step.result) << name << " read " << i;
        if (r == NL_INVALID) {
            EXPECT_EQ(nlGetError(), step.error) << name << " read " << i;
        } else if (r > 0) {
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + r), step.payload) << name << " read " << i;
        }
        EXPECT_EQ(buffer[static_cast<std::size_t>(step.capacity)], 0xEE) << name << ": written past the buffer";
        ++i;
    }
}

TEST(PacketFraming, ReadsReturnWholePacketsOnly) {
    Bytes abc = {'a', 'b', 'c'};
    Bytes big = Filled(16384);
    RunSteps({{{}, 64, 0, 0, {}}}, "nothing yet");
    RunSteps({{testsupport::FramePacket(abc), 64, 3, 0, abc}}, "one packet");
    // A header that arrives in pieces reads as 0, "nothing yet", until the last payload byte is
    // in.
    RunSteps({{{'N'}, 64, 0, 0, {}}, {{'L', 0}, 64, 0, 0, {}}, {{3, 'a'}, 64, 0, 0, {}}, {{'b', 'c'}, 64, 3, 0, abc}},
             "a packet in pieces");
    Bytes two = testsupport::FramePacket(abc);
    Bytes second = testsupport::FramePacket({'x'});
    two.insert(two.end(), second.begin(), second.end());
    // Two packets sent at once come back one per read, and a third read finds nothing.
    RunSteps({{two, 64, 3, 0, abc}, {{}, 64, 1, 0, {'x'}}, {{}, 64, 0, 0, {}}}, "two packets at once");
    RunSteps({{testsupport::FramePacket(big), 16384, 16384, 0, big}}, "the largest packet");
    // A packet larger than the buffer is taken off the stream and reported;
    // the next one reads as usual.
    Bytes then = testsupport::FramePacket(big);
    then.insert(then.end(), second.begin(), second.end());
    // A 16384-byte packet read with a 1044-byte buffer fails with NL_BUFFER_SIZE. The packet is
    // dropped from the stream, so the next read returns 'x'.
    RunSteps({{then, 1044, NL_INVALID, NL_BUFFER_SIZE, {}}, {{}, 1044, 1, 0, {'x'}}}, "larger than the buffer");
    // An empty packet reads as 0, the same as nothing yet; the packet after it reads as usual.
    RunSteps({{testsupport::FramePacket({}), 64, 0, 0, {}}, {testsupport::FramePacket(abc), 64, 3, 0, abc}},
             "an empty packet");
}

// Each bad header is followed by a good packet. Both reads fail with NL_SOCK_DISCONNECT, so the
// good packet is never delivered. 0x4001 is 16385, one over the largest packet.
TEST(PacketFraming, AStreamThatLostItsFramingIsBrokenForGood) {
    Bytes abc = {'a', 'b', 'c'};
    Bytes good = testsupport::FramePacket(abc);
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"the bare length of an old framing", {0, 3, 'a', 'b', 'c'}},
        {"wrong letters", {'X', 'L', 0, 3, 'a', 'b', 'c'}},
        {"letters swapped", {'L', 'N', 0, 3, 'a', 'b', 'c'}},
        {"a length over the maximum", {'N', 'L', 0x40, 0x01}},
        {"the largest length", {'N', 'L', 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        Bytes stream = c.bytes;
        stream.insert(stream.end(), good.begin(), good.end());
        RunSteps({{stream, 64, NL_INVALID, NL_SOCK_DISCONNECT, {}}, {{}, 64, NL_INVALID, NL_SOCK_DISCONNECT, {}}},
                 c.name);
    }
}

TEST(PacketFraming, APeerThatClosesEndsTheStream) {
    Pair p;
    p.Write(testsupport::FramePacket({'z'}));
    ::close(p.raw);
    p.raw = -1;
    unsigned char b[8];
    // The packet already queued is delivered first; only the read after it reports the end.
    EXPECT_EQ(nlRead(p.socket, b, 8), 1);
    EXPECT_EQ(nlRead(p.socket, b, 8), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_MESSAGE_END);
}

TEST(PacketFraming, APacketCutOffByTheCloseEndsTheStreamToo) {
    Pair p;
    // The header announces 9 bytes but only 1 arrives before the close, so the read reports the
    // end rather than a short packet.
    p.Write({'N', 'L', 0, 9, 'a'});
    ::close(p.raw);
    p.raw = -1;
    unsigned char b[16];
    EXPECT_EQ(nlRead(p.socket, b, 16), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_MESSAGE_END);
}

TEST(StreamSockets, ReadWhatCameAndWriteBytesUnframed) {
    // NL_RELIABLE sockets send bytes without framing, and a read returns whatever has come, up to
    // its capacity: 3 bytes, then the other 2.
    Pair p(NL_RELIABLE, true);
    const char text[] = "GET / HTTP/1.0\r\n";
    EXPECT_EQ(nlWrite(p.socket, text, 16), 16);
    EXPECT_EQ(p.ReadRaw(16), Bytes(text, text + 16));
    p.Write({'h', 'e', 'l', 'l', 'o'});
    char b[64];
    EXPECT_EQ(nlRead(p.socket, b, 3), 3);
    EXPECT_EQ(nlRead(p.socket, b, 64), 2);
    ::close(p.raw);
    p.raw = -1;
    // Once the peer has closed and all data has been read, a read fails with NL_MESSAGE_END.
    EXPECT_EQ(nlRead(p.socket, b, 64), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_MESSAGE_END);
}

// The local-address setting is cleared so sockets use loopback, and each test gets a free loopback
// port.
class LoopbackSockets : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("GAME_NET_ADDRESS");
        ASSERT_TRUE(nlInit());
        ASSERT_TRUE(nlSelectNetwork(NL_IP));
        port_ = static_cast<NLushort>(testsupport::FreeLoopbackPort());
    }
    void TearDown() override { nlShutdown(); }

    // Waits at most a second for a connection, or for a packet (or the end).
    static NLsocket AcceptWithin(NLsocket listener) {
        NLsocket served = NL_INVALID;
        for (int i = 0; i < 200 && served == NL_INVALID; ++i) {
            served = nlAcceptConnection(listener);
            if (served == NL_INVALID) nlThreadSleep(5);
        }
        return served;
    }
    // A read of 0 means nothing yet, so it is retried; a packet or an error ends the wait.
    static NLint ReadWithin(NLsocket socket, void* buffer, NLint size) {
        NLint n = 0;
        for (int i = 0; i < 200 && n == 0; ++i) {
            n = nlRead(socket, buffer, size);
            if (n == 0) nlThreadSleep(5);
        }
        return n;
    }

    NLsocket Connected(NLushort port) {
        NLsocket s = nlOpen(0, NL_RELIABLE_PACKETS);
        NLaddress a{};
        nlGetAddrFromName("127.0.0.1", &a);
        nlSetAddrPort(&a, port);
        return nlConnect(s, &a) ? s : NL_INVALID;
    }

    NLushort port_ = 0;
};

TEST_F(LoopbackSockets, AConnectionIsAcceptedAndCarriesPacketsBothWays) {
    NLsocket listener = nlOpen(port_, NL_RELIABLE_PACKETS);
    ASSERT_NE(listener, NL_INVALID);
    ASSERT_TRUE(nlListen(listener));
    // Before any client connects, an accept fails with NL_NO_PENDING.
    EXPECT_EQ(nlAcceptConnection(listener), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_NO_PENDING);

    NLsocket client = Connected(port_);
    ASSERT_NE(client, NL_INVALID);
    NLsocket served = AcceptWithin(listener);
    ASSERT_NE(served, NL_INVALID);

    EXPECT_EQ(nlWrite(client, "ping", 4), 4);
    char b[16] = {};
    NLint n = ReadWithin(served, b, sizeof b);
    EXPECT_EQ(std::string(b, static_cast<std::size_t>(n)), "ping");
    EXPECT_EQ(nlWrite(served, "pong!", 5), 5);
    n = ReadWithin(client, b, sizeof b);
    EXPECT_EQ(std::string(b, static_cast<std::size_t>(n)), "pong!");

    // When the client closes, the served end reads NL_MESSAGE_END.
    nlClose(client);
    n = ReadWithin(served, b, sizeof b);
    EXPECT_EQ(n, NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_MESSAGE_END);
}

TEST_F(LoopbackSockets, ARawPeerSpeaksToTheLibrary) {
    NLsocket listener = nlOpen(port_, NL_RELIABLE_PACKETS);
    ASSERT_TRUE(nlListen(listener));
    // The raw peer uses only the wire format, so packets must cross in both directions without the
    // library on the other side.
    testsupport::RawPeer peer(port_);
    ASSERT_TRUE(peer.Connected());
    NLsocket served = AcceptWithin(listener);
    ASSERT_NE(served, NL_INVALID);
    ASSERT_TRUE(peer.SendPacket({1, 2, 3}));
    unsigned char b[8];
    NLint n = ReadWithin(served, b, sizeof b);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(nlWrite(served, "\x09\x08", 2), 2);
    EXPECT_EQ(peer.ReadPacket(2000), (Bytes{9, 8}));
}

TEST_F(LoopbackSockets, FailuresAreReportedWithTheirCodes) {
    // Accepting on a socket that does not listen fails with NL_NOT_LISTEN.
    NLsocket plain = nlOpen(0, NL_RELIABLE_PACKETS);
    EXPECT_EQ(nlAcceptConnection(plain), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_NOT_LISTEN);

    // Nobody listens on the port.
    EXPECT_EQ(Connected(port_), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_CON_REFUSED);

    // A zeroed address is refused with NL_BAD_ADDR before any connection is tried.
    NLaddress invalid{};
    EXPECT_FALSE(nlConnect(plain, &invalid));
    EXPECT_EQ(nlGetError(), NL_BAD_ADDR);

    char b[4];
    EXPECT_EQ(nlRead(12345, b, 4), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
    EXPECT_EQ(nlWrite(-1, b, 4), NL_INVALID);
    EXPECT_FALSE(nlClose(-1));

    // Type 18 is refused with NL_INVALID_TYPE.
    EXPECT_EQ(nlOpen(0, 18), NL_INVALID);  // unreliable datagrams are not offered
    EXPECT_EQ(nlGetError(), NL_INVALID_TYPE);

    // A port that is taken.
    NLsocket first = nlOpen(port_, NL_RELIABLE_PACKETS);
    ASSERT_TRUE(nlListen(first));
    // A second socket on a port that is already listening fails to open, with NL_SYSTEM_ERROR.
    EXPECT_EQ(nlOpen(port_, NL_RELIABLE_PACKETS), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_SYSTEM_ERROR);
}

TEST_F(LoopbackSockets, AClosedPortCanBeListenedOnAgainAtOnce) {
    // Two rounds on the same port: the second open and listen must succeed right after the first
    // round's close.
    for (int round = 0; round < 2; ++round) {
        NLsocket listener = nlOpen(port_, NL_RELIABLE_PACKETS);
        ASSERT_NE(listener, NL_INVALID) << round;
        ASSERT_TRUE(nlListen(listener));
        NLsocket client = Connected(port_);
        ASSERT_NE(client, NL_INVALID);
        NLsocket served = AcceptWithin(listener);
        nlClose(served);
        nlClose(client);
        nlClose(listener);
    }
}

TEST_F(LoopbackSockets, HandlesAreReusedAfterAClose) {
    NLsocket a = nlOpen(0, NL_RELIABLE_PACKETS);
    NLsocket b = nlOpen(0, NL_RELIABLE_PACKETS);
    ASSERT_NE(a, b);
    nlClose(a);
    // The next open gets the handle that was just freed.
    EXPECT_EQ(nlOpen(0, NL_RELIABLE_PACKETS), a);
}

TEST_F(LoopbackSockets, BlockingSocketsWaitForAWholePacket) {
    // With blocking on, the accept waits for the peer. The header announces 2 bytes but only 'o'
    // is sent at first, so the read waits until 'k' arrives 30 ms later and then returns the whole
    // packet.
    ASSERT_TRUE(nlEnable(NL_BLOCKING_IO));
    NLsocket listener = nlOpen(port_, NL_RELIABLE_PACKETS);
    ASSERT_TRUE(nlListen(listener));
    testsupport::RawPeer peer(port_);
    NLsocket served = nlAcceptConnection(listener);  // waits for the peer
    ASSERT_NE(served, NL_INVALID);
    ASSERT_TRUE(peer.SendRaw({'N', 'L', 0, 2, 'o'}));
    std::thread late([&peer] {
        nlThreadSleep(30);
        peer.SendRaw({'k'});
    });
    char b[8];
    EXPECT_EQ(nlRead(served, b, sizeof b), 2);
    EXPECT_EQ(std::string(b, 2), "ok");
    late.join();
}

}  // namespace
