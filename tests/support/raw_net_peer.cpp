/*
 * Builds and takes apart the session protocol's packets and messages byte by byte, and carries
 * them over TCP sockets. Encoders produce message bytes, which RawPeer frames and writes.
 * ReadPacket takes one frame off the stream, and ReadMessage passes it to ParseMessage. RawHost
 * binds a free port when it is built. After Start, its own thread accepts one connection, records
 * each message under lock_ and answers according to its atomic settings. Tests read what it
 * recorded through Received or WaitForMessages.
 */
#include "tests/support/raw_net_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace testsupport {

// Only the low 16 bits of the size are kept: a 300-byte payload gives 0x01, 0x2C.
Bytes FramePacket(const Bytes& payload) {
    // Sized once and filled: GCC 12 at -O3 takes inserting into the four-byte
    // header vector for a copy out of bounds (a false warning).
    Bytes out(4 + payload.size());
    out[0] = 'N';
    out[1] = 'L';
    out[2] = static_cast<unsigned char>(payload.size() >> 8);
    out[3] = static_cast<unsigned char>(payload.size());
    std::copy(payload.begin(), payload.end(), out.begin() + 4);
    return out;
}

namespace {
// Least significant byte first: 0x12345678 is written 78 56 34 12.
void PutLe32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Fewer than four bytes left reads as 0. The top byte is widened to unsigned first, so shifting it
// by 24 cannot overflow a signed int.
std::uint32_t GetLe32(const Bytes& in, std::size_t at) {
    if (at + 4 > in.size()) return 0;
    return in[at] | in[at + 1] << 8 | in[at + 2] << 16 | static_cast<std::uint32_t>(in[at + 3]) << 24;
}
}  // namespace

// The header is 17 bytes: a 4-byte tag, a 1-byte type, then length, receiver and sender.
Bytes MessageBytesWithLength(std::uint8_t type, std::uint32_t length, std::uint32_t to, std::uint32_t from,
                             const Bytes& payload, int spare) {
    Bytes out{'Q', 'R', 'V', 'L', type};
    PutLe32(out, length);
    PutLe32(out, to);
    PutLe32(out, from);
    out.insert(out.end(), payload.begin(), payload.end());
    // The spare bytes follow the payload and are not counted in the length field.
    out.insert(out.end(), static_cast<std::size_t>(spare), 0);
    return out;
}

Bytes MessageBytes(std::uint8_t type, std::uint32_t to, std::uint32_t from, const Bytes& payload, int spare) {
    // A 4-byte payload with the default three spare bytes gives length 4 and 17 + 4 + 3 = 24
    // bytes.
    return MessageBytesWithLength(type, static_cast<std::uint32_t>(payload.size()), to, from, payload, spare);
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes IntBytes(std::int32_t value) {
    Bytes out;
    PutLe32(out, static_cast<std::uint32_t>(value));
    return out;
}

// 4 + 4 + 1 + 1 + 128 + 14 = 152 bytes. At most 127 name bytes are copied, so the name field
// always ends in a zero.
Bytes PlayerImage(const std::string& name, bool internal) {
    Bytes out;
    PutLe32(out, 0xFFFFFFFFu);  // socket -1
    PutLe32(out, 0xFFFFFFFFu);  // id -1
    out.push_back(internal ? 1 : 0);
    out.push_back(0);
    Bytes field(128, 0);
    std::memcpy(field.data(), name.data(), name.size() < 127 ? name.size() : 127);
    out.insert(out.end(), field.begin(), field.end());
    out.insert(out.end(), 2 + 12, 0);
    return out;
}

std::int32_t RawMessage::PayloadInt() const {
    return static_cast<std::int32_t>(GetLe32(payload, 0));
}

std::string RawMessage::Text() const {
    // The shorter of length and what arrived is used, so spare bytes are excluded and a long
    // length field cannot read past the payload. "Zed" with three spare bytes has length 3 and 6
    // payload bytes, and gives "Zed".
    std::size_t n = length < payload.size() ? length : payload.size();
    return std::string(payload.begin(), payload.begin() + static_cast<long>(n));
}

RawMessage ParseMessage(const Bytes& bytes) {
    RawMessage m;
    m.size = bytes.size();
    // Below 17 bytes only size is set; every other field keeps its default.
    if (bytes.size() < 17) return m;
    m.tag.assign(bytes.begin(), bytes.begin() + 4);
    m.type = bytes[4];
    m.length = GetLe32(bytes, 5);
    m.to = GetLe32(bytes, 9);
    m.from = GetLe32(bytes, 13);
    // The payload includes any spare bytes after the length.
    m.payload.assign(bytes.begin() + 17, bytes.end());
    return m;
}


namespace {
// A numeric IPv4 or IPv6 address with a port; the length, 0 when it is none.
socklen_t SocketAddress(const char* address, int port, sockaddr_storage& st) {
    // Zeroing leaves the fields that are not set (padding, flow information, scope) at zero. Only
    // numeric addresses are accepted; IPv4 is tried first.
    st = sockaddr_storage{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&st);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&st);
    if (::inet_pton(AF_INET, address, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        return sizeof *v4;
    }
    if (::inet_pton(AF_INET6, address, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        return sizeof *v6;
    }
    return 0;
}

// Any family other than AF_INET is read as IPv6.
int PortOf(const sockaddr_storage& st) {
    return ntohs(st.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in*>(&st)->sin_port
                                         : reinterpret_cast<const sockaddr_in6*>(&st)->sin6_port);
}
}  // namespace

// Port 0 lets the kernel choose. The socket is closed before returning, so the port is only free
// at the time of asking.
int FreeLoopbackPort() {
    sockaddr_storage st;
    socklen_t len = SocketAddress("127.0.0.1", 0, st);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&st), len) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&st), &len) == 0)
        port = PortOf(st);
    ::close(fd);
    return port;
}

RawPeer::RawPeer(int port, const char* address) {
    sockaddr_storage st;
    socklen_t len = SocketAddress(address, port, st);
    // An address that cannot be parsed leaves fd_ at -1.
    if (len == 0) return;
    fd_ = ::socket(st.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&st), len) != 0) Close();
}

RawPeer::~RawPeer() { Close(); }

std::unique_ptr<RawPeer> RawPeer::FromDescriptor(int fd) {
    // The constructor is private, so this path is the only way to make a RawPeer without
    // connecting; the peer owns fd and closes it when destroyed.
    std::unique_ptr<RawPeer> p(new RawPeer);
    p->fd_ = fd;
    return p;
}

void RawPeer::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting fd_ makes a second Close, or the destructor after Abort, do nothing.
    fd_ = -1;
}

void RawPeer::Abort() {
    if (fd_ < 0) return;
    // Lingering on with a zero timeout makes close send a reset and drop any unsent data.
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
}

bool RawPeer::SendRaw(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may write only part, so the loop goes on. MSG_NOSIGNAL turns writing to a closed
        // peer into an error instead of SIGPIPE.
        ssize_t w = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (w <= 0) return false;
        sent += static_cast<std::size_t>(w);
    }
    return true;
}

bool RawPeer::ReadExactly(unsigned char* p, std::size_t n, int timeoutMs) {
    // One deadline covers the whole read; each poll waits only for what is left of it. recv
    // returning 0 (peer closed) or an error fails the read. Bytes already taken are lost.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (n > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd pf{fd_, POLLIN, 0};
        if (::poll(&pf, 1, static_cast<int>(left.count())) <= 0) return false;
        ssize_t r = ::recv(fd_, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

std::optional<Bytes> RawPeer::ReadPacket(int timeoutMs) {
    if (fd_ < 0) return std::nullopt;
    unsigned char head[4];
    if (!ReadExactly(head, 4, timeoutMs)) return std::nullopt;
    // The four header bytes have already been consumed, so after a bad tag the stream is no longer
    // at a packet boundary.
    if (head[0] != 'N' || head[1] != 'L') return std::nullopt;
    // Big-endian: bytes 0x01 0x2C give a 300-byte body.
    Bytes body(static_cast<std::size_t>(head[2] << 8 | head[3]));
    if (!body.empty() && !ReadExactly(body.data(), body.size(), timeoutMs)) return std::nullopt;
    return body;
}

std::optional<RawMessage> RawPeer::ReadMessage(int timeoutMs) {
    std::optional<Bytes> p = ReadPacket(timeoutMs);
    if (!p) return std::nullopt;
    return ParseMessage(*p);
}

bool RawPeer::Silent(int timeoutMs) {
    pollfd pf{fd_, POLLIN, 0};
    // True only when poll times out; readable data, a hang-up or a poll error all give false.
    // Nothing is consumed.
    return ::poll(&pf, 1, timeoutMs) == 0;
}

bool RawPeer::ClosedWithin(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd pf{fd_, POLLIN, 0};
        if (::poll(&pf, 1, static_cast<int>(left.count())) <= 0) return false;
        unsigned char sink[512];
        ssize_t r = ::recv(fd_, sink, sizeof sink, 0);
        // Data is read and thrown away until recv reports end of stream or an error, and both
        // count as closed.
        if (r <= 0) return true;
    }
}

std::int32_t RawPeer::Announce(const std::string& name, bool internal, int timeoutMs) {
    // The announcement goes to 0 from 0. The host's answer must be type 2 from 0, and the id is
    // taken from its receiver field.
    if (!SendMessage(1, 0, 0, PlayerImage(name, internal))) return -1;
    std::optional<RawMessage> answer = ReadMessage(timeoutMs);
    if (!answer || answer->type != 2 || answer->from != 0) return -1;
    return static_cast<std::int32_t>(answer->to);
}

RawHost::RawHost(const char* address) {
    sockaddr_storage st;
    // Port 0 binds a free port. If any step fails, port_ stays 0.
    socklen_t len = SocketAddress(address, 0, st);
    if (len == 0) return;
    listenFd_ = ::socket(st.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&st), len) != 0 || ::listen(listenFd_, 4) != 0)
        return;
    socklen_t got = sizeof st;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&st), &got);
    port_ = PortOf(st);
}

// The thread uses this object; the destructor joins it before anything is freed.
void RawHost::Start() { thread_ = std::thread([this] { Serve(); }); }

RawHost::~RawHost() {
    // Serve checks stop_ between its short waits, so the join returns once the current wait or
    // reply is done.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::vector<RawMessage> RawHost::Received() {
    std::lock_guard<std::mutex> l(lock_);
    // A copy is returned under the lock so the caller can use it while Serve appends.
    return received_;
}

bool RawHost::WaitForMessages(std::size_t n, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> l(lock_);
            if (received_.size() >= n) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool RawHost::Send(const Bytes& message) {
    std::lock_guard<std::mutex> l(lock_);
    // Returns false until a connection has been accepted. The lock also orders this with the
    // replies Serve sends.
    return connection_ && connection_->SendPacket(message);
}

void RawHost::Serve() {
    // Waits for the one connection, at most ten seconds.
    for (int i = 0; i < 1000 && !stop_; ++i) {
        pollfd pf{listenFd_, POLLIN, 0};
        if (::poll(&pf, 1, 10) > 0) {
            int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd >= 0) {
                std::lock_guard<std::mutex> l(lock_);
                connection_ = RawPeer::FromDescriptor(fd);
                connected_ = true;
                // Only the first accepted connection is served; later ones are never accepted.
                break;
            }
        }
    }
    // Serves it until told to stop (every wait is short, so the stop is seen).
    while (!stop_ && connected_) {
        // The short wait lets stop_ be seen about every 10 ms; ReadPacket is only reached once
        // data is readable.
        if (connection_->Silent(10)) continue;
        std::optional<Bytes> packet = connection_->ReadPacket(1000);
        // A timed-out or closed read ends serving.
        if (!packet) break;
        RawMessage m = ParseMessage(*packet);
        {
            std::lock_guard<std::mutex> l(lock_);
            received_.push_back(m);
        }
        if (m.type == 1 && answerIds) {
            // nextId++ hands out consecutive ids: 500 for the first announcement, 501 for the
            // next.
            Send(MessageBytes(2, static_cast<std::uint32_t>(nextId++), 0, {}));
        } else if (m.type >= 101 && m.type <= 104 && answerRequests) {
            if (replyDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(replyDelayMs));
            Bytes payload;
            if (m.type == 101) payload = IntBytes(count);
            // The first payload word n is answered with 1000 + n: n = 3 gives 1003.
            if (m.type == 102) payload = IntBytes(1000 + m.PayloadInt());
            if (m.type == 103) {
                // With an empty name no reply is sent, but the request is still recorded.
                if (name.empty()) continue;
                payload = TextBytes(name);
            }
            if (m.type == 104) payload = IntBytes(1);
            // The reply echoes the request type, is addressed to its sender and comes from 0.
            Send(MessageBytes(m.type, m.from, 0, payload));
        }
    }
}

}  // namespace testsupport
