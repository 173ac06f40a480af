// Addresses: names and their texts, the local address and its setting, ports.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "host/netlib/nl.h"

namespace {

// Formats into a buffer of the library's largest string length and returns a copy; an invalid
// address formats as "".
std::string Text(const NLaddress& a) {
    char b[NL_MAX_STRING_LENGTH];
    return nlAddrToString(&a, b);
}

// GAME_NET_ADDRESS is cleared before and after each test, so a local-address setting cannot carry
// over. TearDown also shuts the library down.
class Addresses : public ::testing::Test {
protected:
    void SetUp() override { ::unsetenv("GAME_NET_ADDRESS"); }
    void TearDown() override {
        ::unsetenv("GAME_NET_ADDRESS");
        nlShutdown();
    }
    void SetUpLibrary() {
        ASSERT_TRUE(nlInit());
        ASSERT_TRUE(nlSelectNetwork(NL_IP));
    }
};

// A name without a port gets port 0, and IPv6 addresses are written in brackets. Refused names set
// NL_BAD_ADDR and leave the address invalid. These include a port of 65536 (above 16 bits), an
// empty port after the colon, and an unclosed bracket.
TEST_F(Addresses, NamesAndTheirTexts) {
    struct Case {
        const char* name;
        bool ok;
        const char* text;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1:0"},
        {"127.0.0.1:26000", true, "127.0.0.1:26000"},
        {"10.1.2.3:65535", true, "10.1.2.3:65535"},
        {"::1", true, "[::1]:0"},
        {"[::1]:4464", true, "[::1]:4464"},
        {"[::1]", true, "[::1]:0"},
        // Refused without a lookup: not a host name at all.
        {"", false, ""},
        {"no such host", false, ""},
        {"bad_host!", false, ""},
        {"host\r\nX: y", false, ""},
        {"-leading.example", false, ""},
        {"127.0.0.1:65536", false, ""},
        {"127.0.0.1:", false, ""},
        {"[::1", false, ""},
    };
    for (const Case& c : cases) {
        NLaddress a{};
        EXPECT_EQ(nlGetAddrFromName(c.name, &a) != 0, c.ok) << c.name;
        EXPECT_EQ(a.valid != 0, c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(Text(a), c.text) << c.name;
        } else {
            EXPECT_EQ(nlGetError(), NL_BAD_ADDR) << c.name;
        }
    }
}

// The port can be changed on a valid address. Setting one on a zeroed address does not make it
// valid, and its text stays empty.
TEST_F(Addresses, PortsAreSetAndRead) {
    NLaddress a{};
    ASSERT_TRUE(nlGetAddrFromName("127.0.0.1:80", &a));
    EXPECT_EQ(nlGetPortFromAddr(&a), 80);
    nlSetAddrPort(&a, 4464);
    EXPECT_EQ(nlGetPortFromAddr(&a), 4464);
    EXPECT_EQ(Text(a), "127.0.0.1:4464");
    NLaddress invalid{};
    nlSetAddrPort(&invalid, 5);
    EXPECT_FALSE(invalid.valid);  // a port does not make an address valid
    EXPECT_EQ(Text(invalid), "");
}

// The setting is set before each SetUpLibrary call, and nlShutdown runs between the three cases.
// With no setting, or with one that does not parse, the local address is 127.0.0.1.
TEST_F(Addresses, TheLocalAddressIsLoopbackUnlessTheSettingNamesAnother) {
    SetUpLibrary();
    NLsocket s = nlOpen(0, NL_RELIABLE_PACKETS);
    NLaddress a{};
    ASSERT_TRUE(nlGetLocalAddr(s, &a));
    EXPECT_EQ(Text(a), "127.0.0.1:0");
    nlShutdown();

    ::setenv("GAME_NET_ADDRESS", "::1", 1);
    SetUpLibrary();
    s = nlOpen(0, NL_RELIABLE_PACKETS);
    ASSERT_TRUE(nlGetLocalAddr(s, &a));
    EXPECT_EQ(Text(a), "[::1]:0");
    nlShutdown();

    ::setenv("GAME_NET_ADDRESS", "not an address", 1);
    SetUpLibrary();
    s = nlOpen(0, NL_RELIABLE_PACKETS);
    ASSERT_TRUE(nlGetLocalAddr(s, &a));
    EXPECT_EQ(Text(a), "127.0.0.1:0");
}

// A socket opened on port 0 gets a real port once it listens. The address reported for it must be
// reachable by connecting to it.
TEST_F(Addresses, ALocalAddressCarriesTheSocketsPort) {
    SetUpLibrary();
    NLsocket s = nlOpen(0, NL_RELIABLE_PACKETS);
    NLsocket listener = nlOpen(0, NL_RELIABLE_PACKETS);
    ASSERT_TRUE(nlListen(listener));  // listening gives it a port
    NLaddress a{};
    ASSERT_TRUE(nlGetLocalAddr(listener, &a));
    EXPECT_NE(nlGetPortFromAddr(&a), 0);
    // A connection to that address reaches the listener.
    EXPECT_TRUE(nlConnect(s, &a));
    // 9999 names no open socket, so the call fails with NL_INVALID_SOCKET.
    EXPECT_FALSE(nlGetLocalAddr(9999, &a));
    EXPECT_EQ(nlGetError(), NL_INVALID_SOCKET);
}

// Skipped when another program holds port 26000. With the default setting exactly one address is
// listed: loopback, carrying the port of the socket just opened.
TEST_F(Addresses, TheMachinesAddressesCarryThePortOpenedLast) {
    SetUpLibrary();
    NLsocket s = nlOpen(26000, NL_RELIABLE_PACKETS);
    if (s == NL_INVALID) GTEST_SKIP() << "port 26000 is in use on this machine";
    NLint count = 0;
    const NLaddress* list = nlGetAllLocalAddr(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(Text(list[0]), "127.0.0.1:26000");
    nlClose(s);
    nlShutdown();

    // A wildcard setting lists the interfaces' addresses instead.
    ::setenv("GAME_NET_ADDRESS", "0.0.0.0", 1);
    SetUpLibrary();
    list = nlGetAllLocalAddr(&count);
    ASSERT_GE(count, 1);
    // Every listed interface address must be valid.
    for (int i = 0; i < count; ++i) EXPECT_TRUE(list[i].valid) << i;
}

// A plain IPv6 listener on ::1 takes a port from the kernel, and getsockname reads it back. The
// library client, made while the local address is IPv4, must still connect to it.
TEST_F(Addresses, ASocketReachesAnAddressOfTheOtherFamily) {
    SetUpLibrary();  // the local address is 127.0.0.1: sockets are made for IPv4
    int v6 = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 at{};
    at.sin6_family = AF_INET6;
    at.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof at;
    ASSERT_EQ(::bind(v6, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(v6, 4), 0);
    ASSERT_EQ(::getsockname(v6, reinterpret_cast<sockaddr*>(&at), &length), 0);
    std::string name = "[::1]:" + std::to_string(ntohs(at.sin6_port));
    NLaddress a{};
    ASSERT_TRUE(nlGetAddrFromName(name.c_str(), &a));
    NLsocket client = nlOpen(0, NL_RELIABLE_PACKETS);
    EXPECT_TRUE(nlConnect(client, &a));
    EXPECT_EQ(nlWrite(client, "v6", 2), 2);
    int served = ::accept(v6, nullptr, nullptr);
    char b[8] = {};
    // The listener reads exactly the 4-byte header ('N', 'L', then length 0x0002 in big-endian)
    // followed by "v6", so the packet framing also holds over IPv6.
    EXPECT_EQ(::recv(served, b, 6, MSG_WAITALL), 6);
    EXPECT_EQ(std::string(b, 6), std::string("NL\0\2v6", 6));
    ::close(served);
    ::close(v6);
}

}  // namespace
