// Addresses of the network library: names to addresses, the local addresses,
// ports and address texts.
//
// A name that is neither a numeric address nor a well-formed host name is
// refused without asking the resolver, so no text of a program reaches the
// name service unless it could be a host's name.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/netlib/nl_internal.h"

namespace netlib::detail {

// Zeroes the output first, so a null or oversized address leaves valid false. The 32-byte array
// holds a sockaddr_in6 (28 bytes).
void StoreAddress(const sockaddr* sa, socklen_t length, NLaddress* out) {
    std::memset(out, 0, sizeof *out);
    if (!sa || length > static_cast<socklen_t>(sizeof out->addr)) return;
    std::memcpy(out->addr, sa, length);
    out->valid = NL_TRUE;
}

// The copy length follows the family stored in the first bytes: the size of sockaddr_in6 for IPv6,
// else that of sockaddr_in.
socklen_t LoadAddress(const NLaddress* address, sockaddr_storage* out) {
    *out = sockaddr_storage{};
    int family = AddressFamily(address);
    socklen_t length = family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    std::memcpy(out, address->addr, length);
    return length;
}

// memcpy reads the family from the byte array without any alignment requirement.
int AddressFamily(const NLaddress* address) {
    sa_family_t family;
    std::memcpy(&family, address->addr, sizeof family);
    return family;
}

}  // namespace netlib::detail

using namespace netlib::detail;

namespace {

// Any family other than IPv6 is treated as IPv4. htons stores the port in network order, so 8080
// becomes the bytes 0x1F 0x90.
void SetPort(sockaddr_storage& a, NLushort port) {
    if (a.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&a)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in*>(&a)->sin_port = htons(port);
}

void Store(const sockaddr_storage& a, NLaddress* out) {
    socklen_t length = a.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    StoreAddress(reinterpret_cast<const sockaddr*>(&a), length, out);
}

// IPv4 is tried first, then IPv6. The zeroed storage leaves the port at 0 for SetPort to fill in.
bool ParseNumeric(const std::string& host, sockaddr_storage& out) {
    out = sockaddr_storage{};
    auto* sin = reinterpret_cast<sockaddr_in*>(&out);
    if (::inet_pton(AF_INET, host.c_str(), &sin->sin_addr) == 1) {
        sin->sin_family = AF_INET;
        return true;
    }
    auto* sin6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (::inet_pton(AF_INET6, host.c_str(), &sin6->sin6_addr) == 1) {
        sin6->sin6_family = AF_INET6;
        return true;
    }
    return false;
}

// Letters, digits and inner hyphens in labels of 1 to 63 bytes, joined by dots.
bool IsHostName(const std::string& name) {
    // previous starts as '.', so the first character is checked like the start of a label. A
    // hyphen is refused as the first character of a label, and also as its last, at each dot and
    // at the end. "a-b.c" and "a." pass; "-a", "a-.b" and "a..b" fail.
    if (name.empty() || name.size() > 253) return false;
    std::size_t label = 0;
    char previous = '.';
    for (char c : name) {
        if (c == '.') {
            if (label == 0 || previous == '-') return false;
            label = 0;
        } else {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      (c == '-' && label > 0);
            if (!ok || ++label > 63) return false;
        }
        previous = c;
    }
    return previous != '-';
}

// At most five digits keeps value under 100000, so it cannot overflow before the 65535 check. "",
// "+1" and "70000" fail; "0" passes.
bool ParsePort(const std::string& text, NLushort& port) {
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return false;
    port = static_cast<NLushort>(value);
    return true;
}

// Splits "host", "host:port", "[v6]", "[v6]:port" and a bare IPv6 address.
bool SplitName(const std::string& name, std::string& host, NLushort& port) {
    // With no port in the text, the port stays 0. "[::1]:80" gives host "::1" and port 80, while
    // "[::1]x" fails. Text with exactly one colon is split as host:port, so "host:" fails on its
    // empty port. With two or more colons the whole text is the host, which covers a bare "::1".
    port = 0;
    if (!name.empty() && name[0] == '[') {
        std::size_t close = name.find(']');
        if (close == std::string::npos) return false;
        host = name.substr(1, close - 1);
        std::string rest = name.substr(close + 1);
        if (rest.empty()) return true;
        return rest[0] == ':' && ParsePort(rest.substr(1), port);
    }
    std::size_t colon = name.find(':');
    if (colon != std::string::npos && name.find(':', colon + 1) == std::string::npos) {
        host = name.substr(0, colon);
        return ParsePort(name.substr(colon + 1), port);
    }
    host = name;
    return true;
}

}  // namespace

NLboolean nlGetAddrFromName(const char* name, NLaddress* address) {
    if (!name || !address) {
        SetError(NL_NULL_POINTER);
        return NL_FALSE;
    }
    std::memset(address, 0, sizeof *address);
    std::string host;
    NLushort port = 0;
    sockaddr_storage found{};
    bool ok = SplitName(name, host, port);
    if (ok && !ParseNumeric(host, found)) {
        ok = false;
        if (IsHostName(host)) {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* list = nullptr;
            if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0) {
                // The first IPv4 answer, else the first answer.
                const addrinfo* pick = nullptr;
                // Takes the first IPv4 answer, else the first IPv6 one; answers of any other
                // family are skipped.
                for (const addrinfo* a = list; a; a = a->ai_next) {
                    if (a->ai_family == AF_INET) {
                        pick = a;
                        break;
                    }
                    if (!pick && a->ai_family == AF_INET6) pick = a;
                }
                // An answer too long for the storage counts as not found.
                if (pick && pick->ai_addrlen <= sizeof found) {
                    std::memcpy(&found, pick->ai_addr, pick->ai_addrlen);
                    ok = true;
                }
                ::freeaddrinfo(list);
            }
        }
    }
    if (!ok) {
        SetError(NL_BAD_ADDR);
        return NL_FALSE;
    }
    SetPort(found, port);
    Store(found, address);
    return NL_TRUE;
}

namespace {

// The machine's addresses when the local address is a wildcard: those of the
// interfaces that are up, loopback only when there is nothing else.
std::vector<sockaddr_storage> InterfaceAddresses(bool withIpv6) {
    std::vector<sockaddr_storage> out;
    std::vector<sockaddr_storage> loopback;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            // Interfaces without an address, or not up, are skipped.
            if (!i->ifa_addr || !(i->ifa_flags & IFF_UP)) continue;
            int family = i->ifa_addr->sa_family;
            sockaddr_storage a{};
            if (family == AF_INET) {
                std::memcpy(&a, i->ifa_addr, sizeof(sockaddr_in));
            } else if (family == AF_INET6 && withIpv6) {
                const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
                // Link-local IPv6 addresses are never listed.
                if (IN6_IS_ADDR_LINKLOCAL(&sin6->sin6_addr)) continue;
                std::memcpy(&a, i->ifa_addr, sizeof(sockaddr_in6));
            } else {
                continue;
            }
            ((i->ifa_flags & IFF_LOOPBACK) ? loopback : out).push_back(a);
        }
        ::freeifaddrs(list);
    }
    if (out.empty()) out = loopback;
    if (out.empty()) {
        sockaddr_storage a{};
        auto* sin = reinterpret_cast<sockaddr_in*>(&a);
        sin->sin_family = AF_INET;
        sin->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        out.push_back(a);
    }
    return out;
}

// A specific local address is the only answer. With a wildcard, IPv6 interfaces are listed only
// when the wildcard is ::.
std::vector<sockaddr_storage> LocalAddresses(const Settings& settings) {
    if (!settings.localIsWildcard) return {settings.local};
    return InterfaceAddresses(settings.local.ss_family == AF_INET6);
}

}  // namespace

// Reports the first local address together with the port getsockname says the socket is bound to.
// If getsockname fails, the port is 0.
NLboolean nlGetLocalAddr(NLsocket socket, NLaddress* address) {
    if (!address) {
        SetError(NL_NULL_POINTER);
        return NL_FALSE;
    }
    std::shared_ptr<Socket> s = FindSocket(socket);
    if (!s) {
        SetError(NL_INVALID_SOCKET);
        return NL_FALSE;
    }
    Settings settings = CurrentSettings();
    if (!settings.initialised) {
        SetError(NL_NO_NETWORK);
        return NL_FALSE;
    }
    sockaddr_storage local = LocalAddresses(settings).front();
    NLushort port = 0;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(s->fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
        if (bound.ss_family == AF_INET) port = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        if (bound.ss_family == AF_INET6) port = ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    }
    SetPort(local, port);
    Store(local, address);
    return NL_TRUE;
}

// The vector is thread_local, so each thread's pointer stays valid until that same thread calls
// again. On failure the function returns null and sets the count to 0.
const NLaddress* nlGetAllLocalAddr(NLint* count) {
    static thread_local std::vector<NLaddress> addresses;
    addresses.clear();
    Settings settings = CurrentSettings();
    if (!settings.initialised) {
        SetError(NL_NO_NETWORK);
        if (count) *count = 0;
        return nullptr;
    }
    for (sockaddr_storage a : LocalAddresses(settings)) {
        SetPort(a, settings.lastOpenedPort);
        NLaddress out;
        Store(a, &out);
        addresses.push_back(out);
    }
    if (count) *count = static_cast<NLint>(addresses.size());
    return addresses.data();
}

// Store always marks the address valid, so the old flag is saved and put back; an invalid address
// stays invalid.
NLboolean nlSetAddrPort(NLaddress* address, NLushort port) {
    if (!address) {
        SetError(NL_NULL_POINTER);
        return NL_FALSE;
    }
    sockaddr_storage a{};
    LoadAddress(address, &a);
    SetPort(a, port);
    NLboolean valid = address->valid;
    Store(a, address);
    address->valid = valid;
    return NL_TRUE;
}

// The port is returned in host byte order.
NLushort nlGetPortFromAddr(const NLaddress* address) {
    if (!address) {
        SetError(NL_NULL_POINTER);
        return 0;
    }
    sockaddr_storage a{};
    LoadAddress(address, &a);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

char* nlAddrToString(const NLaddress* address, char* string) {
    if (!string) {
        SetError(NL_NULL_POINTER);
        return nullptr;
    }
    string[0] = '\0';
    if (!address || !address->valid) {
        SetError(NL_BAD_ADDR);
        return string;
    }
    sockaddr_storage a{};
    LoadAddress(address, &a);
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET6) {
        const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &sin6->sin6_addr, text, sizeof text);
        std::snprintf(string, NL_MAX_STRING_LENGTH, "[%s]:%u", text, static_cast<unsigned>(ntohs(sin6->sin6_port)));
    } else {
        const auto* sin = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text);
        std::snprintf(string, NL_MAX_STRING_LENGTH, "%s:%u", text, static_cast<unsigned>(ntohs(sin->sin_port)));
    }
    return string;
}
