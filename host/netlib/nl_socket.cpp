// Sockets of the network library: the handle table, opening, listening,
// accepting, connecting, and reads and writes of streams and of packets.
//
// A packet on the wire is 'N', 'L', its length as a 16-bit big-endian number,
// then its bytes.  A reader takes exactly the bytes of the packet it is reading
// from the system, never more, so the socket's own buffer holds at most one
// unfinished packet and a poll of the system tells whether more has come.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/netlib/nl_internal.h"

namespace netlib::detail {
namespace {

constexpr int kConnectWaitMs = 30000;
// How long a packet write that has begun waits for room to finish.
constexpr int kPacketWriteWaitMs = 5000;

std::mutex g_tableLock;
std::vector<std::shared_ptr<Socket>> g_table;

// Waits until fd is ready for events or the time is up; true when ready.
bool WaitFor(int fd, short events, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return false;
        pollfd p{fd, events, 0};
        int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc > 0) return true;
        if (rc == 0) return false;
        if (errno != EINTR) return false;
    }
}

// The error of a failed receive or send.
void SetTransferError(int err) {
    if (err == ECONNRESET || err == EPIPE || err == ETIMEDOUT || err == ENOTCONN || err == ECONNABORTED)
        SetError(NL_SOCK_DISCONNECT);
    else
        SetSystemError(err);
}

void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// One receive into p: the count, 0 when nothing has come (or would block), or
// -1 with the error set (NL_MESSAGE_END when the peer closed).
int ReceiveSome(Socket& s, unsigned char* p, int n) {
    for (;;) {
        ssize_t r = ::recv(s.fd, p, static_cast<std::size_t>(n), 0);
        if (r > 0) return static_cast<int>(r);
        if (r == 0) {
            SetError(NL_MESSAGE_END);
            return -1;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        SetTransferError(errno);
        return -1;
    }
}

void MarkBroken(Socket& s) {
    s.broken = true;
    ::shutdown(s.fd, SHUT_RDWR);
}

NLint ReadPacket(Socket& s, unsigned char* out, NLint capacity) {
    std::lock_guard<std::mutex> lock(s.readLock);
    for (;;) {
        if (s.broken) {
            SetError(NL_SOCK_DISCONNECT);
            return NL_INVALID;
        }
        if (s.headerHave < 4) {
            int r = ReceiveSome(s, s.header + s.headerHave, 4 - s.headerHave);
            if (r <= 0) return r < 0 ? NL_INVALID : 0;
            s.headerHave += r;
            if (s.headerHave < 4) continue;
            int length = (s.header[2] << 8) | s.header[3];
            if (s.header[0] != 'N' || s.header[1] != 'L' || length > NL_MAX_PACKET_LENGTH) {
                MarkBroken(s);
                continue;
            }
            s.body.assign(static_cast<std::size_t>(length), 0);
            s.bodyHave = 0;
        }
        int length = static_cast<int>(s.body.size());
        if (s.bodyHave < length) {
            int r = ReceiveSome(s, s.body.data() + s.bodyHave, length - s.bodyHave);
            if (r <= 0) return r < 0 ? NL_INVALID : 0;
            s.bodyHave += r;
            if (s.bodyHave < length) continue;
        }
        // A whole packet.
        s.headerHave = 0;
        s.bodyHave = 0;
        if (length > capacity) {
            SetError(NL_BUFFER_SIZE);
            return NL_INVALID;
        }
        if (length > 0) std::memcpy(out, s.body.data(), static_cast<std::size_t>(length));
        return length;
    }
}

NLint ReadStream(Socket& s, unsigned char* out, NLint capacity) {
    if (capacity == 0) return 0;
    int r = ReceiveSome(s, out, capacity);
    return r < 0 ? NL_INVALID : r;
}

// Sends all of p; the bytes sent.  When the system has no room, a send that
// has not begun gives up at once if startNow is set, and otherwise (and once
// begun) waits for room at most waitMs in all.
std::size_t SendAll(Socket& s, const unsigned char* p, std::size_t n, bool startNow, int waitMs, int& err) {
    std::size_t sent = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    err = 0;
    while (sent < n) {
        ssize_t w = ::send(s.fd, p + sent, n - sent, MSG_NOSIGNAL);
        if (w > 0) {
            sent += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (!(sent == 0 && startNow) && left.count() > 0 && WaitFor(s.fd, POLLOUT, static_cast<int>(left.count())))
                continue;
            err = EAGAIN;
            return sent;
        }
        err = w < 0 ? errno : EPIPE;
        return sent;
    }
    return sent;
}

NLint WritePacket(Socket& s, const unsigned char* bytes, NLint nbytes) {
    if (nbytes > NL_MAX_PACKET_LENGTH) {
        SetError(NL_PACKET_SIZE);
        return NL_INVALID;
    }
    std::vector<unsigned char> frame(4 + static_cast<std::size_t>(nbytes));
    frame[0] = 'N';
    frame[1] = 'L';
    frame[2] = static_cast<unsigned char>((nbytes >> 8) & 0xFF);
    frame[3] = static_cast<unsigned char>(nbytes & 0xFF);
    if (nbytes > 0) std::memcpy(frame.data() + 4, bytes, static_cast<std::size_t>(nbytes));

    std::lock_guard<std::mutex> lock(s.writeLock);
    if (s.broken) {
        SetError(NL_SOCK_DISCONNECT);
        return NL_INVALID;
    }
    // A socket that does not block refuses a packet it has no room for; one
    // that has begun is finished, so the peer never sees half of it.
    int err = 0;
    std::size_t sent = SendAll(s, frame.data(), frame.size(), !s.blocking, kPacketWriteWaitMs, err);
    if (sent == frame.size()) return nbytes;
    // Half a packet on the wire would make the peer misread every packet after
    // it: the connection cannot be used any more.
    if (sent > 0) {
        MarkBroken(s);
        SetError(NL_SOCK_DISCONNECT);
        return NL_INVALID;
    }
    SetTransferError(err);
    return NL_INVALID;
}

NLint WriteStream(Socket& s, const unsigned char* bytes, NLint nbytes) {
    std::lock_guard<std::mutex> lock(s.writeLock);
    if (!s.blocking) {
        for (;;) {
            ssize_t w = ::send(s.fd, bytes, static_cast<std::size_t>(nbytes), MSG_NOSIGNAL);
            if (w >= 0) return static_cast<NLint>(w);
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            SetTransferError(errno);
            return NL_INVALID;
        }
    }
    int err = 0;
    std::size_t sent = SendAll(s, bytes, static_cast<std::size_t>(nbytes), false, kConnectWaitMs, err);
    if (sent == static_cast<std::size_t>(nbytes)) return nbytes;
    SetTransferError(err);
    return NL_INVALID;
}

}  // namespace

Socket::~Socket() {
    if (fd >= 0) ::close(fd);
}

std::shared_ptr<Socket> FindSocket(NLsocket handle) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    if (handle < 0 || static_cast<std::size_t>(handle) >= g_table.size() || !g_table[handle]) return nullptr;
    return g_table[handle];
}

NLsocket AddSocket(std::shared_ptr<Socket> socket) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    for (std::size_t i = 0; i < g_table.size(); ++i) {
        if (!g_table[i]) {
            g_table[i] = std::move(socket);
            return static_cast<NLsocket>(i);
        }
    }
    g_table.push_back(std::move(socket));
    return static_cast<NLsocket>(g_table.size() - 1);
}

bool RemoveSocket(NLsocket handle) {
    // Out of the groups first, while the handle cannot yet be given to another.
    ForgetInGroups(handle);
    std::shared_ptr<Socket> gone;
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        if (handle < 0 || static_cast<std::size_t>(handle) >= g_table.size() || !g_table[handle]) return false;
        gone = std::move(g_table[handle]);
        g_table[handle].reset();
    }
    // Wakes a thread that is still using the socket; the descriptor closes with
    // its last user.
    if (!gone->listening) ::shutdown(gone->fd, SHUT_RDWR);
    return true;
}

void CloseEverything() {
    DestroyAllGroups();
    std::vector<std::shared_ptr<Socket>> all;
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        all.swap(g_table);
    }
    for (auto& s : all)
        if (s && !s->listening) ::shutdown(s->fd, SHUT_RDWR);
}

}  // namespace netlib::detail

using namespace netlib::detail;

namespace {
std::shared_ptr<Socket> Find(NLsocket handle) {
    std::shared_ptr<Socket> s = FindSocket(handle);
    if (!s) SetError(NL_INVALID_SOCKET);
    return s;
}

int NewDescriptor(int family, bool blocking) {
    return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
}
}  // namespace

NLsocket nlOpen(NLushort port, NLenum type) {
    if (!ReadyForSockets()) return NL_INVALID;
    if (type != NL_RELIABLE && type != NL_RELIABLE_PACKETS) {
        SetError(NL_INVALID_TYPE);
        return NL_INVALID;
    }
    Settings settings = CurrentSettings();
    int fd = NewDescriptor(settings.local.ss_family, settings.blockingIo);
    if (fd < 0) {
        SetSystemError(errno);
        return NL_INVALID;
    }
    if (port != 0) {
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_storage at = settings.local;
        if (at.ss_family == AF_INET)
            reinterpret_cast<sockaddr_in*>(&at)->sin_port = htons(port);
        else
            reinterpret_cast<sockaddr_in6*>(&at)->sin6_port = htons(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), settings.localLength) != 0) {
            SetSystemError(errno);
            ::close(fd);
            return NL_INVALID;
        }
    }
    NoteOpenedPort(port);
    return AddSocket(std::make_shared<Socket>(fd, type, settings.blockingIo));
}

NLboolean nlListen(NLsocket socket) {
    std::shared_ptr<Socket> s = Find(socket);
    if (!s) return NL_FALSE;
    if (::listen(s->fd, SOMAXCONN) != 0) {
        SetSystemError(errno);
        return NL_FALSE;
    }
    s->listening = true;
    return NL_TRUE;
}

NLsocket nlAcceptConnection(NLsocket socket) {
    std::shared_ptr<Socket> s = Find(socket);
    if (!s) return NL_INVALID;
    if (!s->listening) {
        SetError(NL_NOT_LISTEN);
        return NL_INVALID;
    }
    int fd = ::accept4(s->fd, nullptr, nullptr, SOCK_CLOEXEC | (s->blocking ? 0 : SOCK_NONBLOCK));
    if (fd < 0) {
        // A connection that went away before it was taken is no failure of the
        // listening socket.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            SetError(NL_NO_PENDING);
        else
            SetSystemError(errno);
        return NL_INVALID;
    }
    if (s->type == NL_RELIABLE_PACKETS) NoDelay(fd);
    return AddSocket(std::make_shared<Socket>(fd, s->type, s->blocking));
}

NLboolean nlConnect(NLsocket socket, const NLaddress* address) {
    std::shared_ptr<Socket> s = Find(socket);
    if (!s) return NL_FALSE;
    if (!address) {
        SetError(NL_NULL_POINTER);
        return NL_FALSE;
    }
    if (!address->valid) {
        SetError(NL_BAD_ADDR);
        return NL_FALSE;
    }
    sockaddr_storage target{};
    socklen_t length = LoadAddress(address, &target);

    // A socket made for the local address's family talks to another family
    // through a fresh descriptor under the same number.
    sockaddr_storage own{};
    socklen_t ownLength = sizeof own;
    if (::getsockname(s->fd, reinterpret_cast<sockaddr*>(&own), &ownLength) == 0 &&
        own.ss_family != target.ss_family) {
        int fresh = NewDescriptor(target.ss_family, s->blocking);
        if (fresh < 0 || ::dup3(fresh, s->fd, O_CLOEXEC) < 0) {
            SetSystemError(errno);
            if (fresh >= 0) ::close(fresh);
            return NL_FALSE;
        }
        ::close(fresh);
    }

    // The connect itself never waits longer than kConnectWaitMs, also on a
    // socket that blocks (the system's own wait for an unreachable host is
    // minutes long).
    int flags = ::fcntl(s->fd, F_GETFL);
    if (s->blocking && flags >= 0) ::fcntl(s->fd, F_SETFL, flags | O_NONBLOCK);
    int err = 0;
    if (::connect(s->fd, reinterpret_cast<sockaddr*>(&target), length) != 0) {
        err = errno;
        if (err == EINPROGRESS || err == EINTR) {
            if (!WaitFor(s->fd, POLLOUT, kConnectWaitMs)) {
                err = ETIMEDOUT;
            } else {
                socklen_t len = sizeof err;
                if (::getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            }
        }
    }
    if (s->blocking && flags >= 0) ::fcntl(s->fd, F_SETFL, flags);
    if (err != 0) {
        if (err == ECONNREFUSED) SetError(NL_CON_REFUSED); else SetSystemError(err);
        return NL_FALSE;
    }
    if (s->type == NL_RELIABLE_PACKETS) NoDelay(s->fd);
    return NL_TRUE;
}

NLint nlRead(NLsocket socket, void* buffer, NLint nbytes) {
    std::shared_ptr<Socket> s = Find(socket);
    if (!s) return NL_INVALID;
    if (!buffer || nbytes < 0) {
        SetError(NL_NULL_POINTER);
        return NL_INVALID;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    return s->type == NL_RELIABLE_PACKETS ? ReadPacket(*s, out, nbytes) : ReadStream(*s, out, nbytes);
}

NLint nlWrite(NLsocket socket, const void* buffer, NLint nbytes) {
    std::shared_ptr<Socket> s = Find(socket);
    if (!s) return NL_INVALID;
    if (!buffer || nbytes < 0) {
        SetError(NL_NULL_POINTER);
        return NL_INVALID;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    return s->type == NL_RELIABLE_PACKETS ? WritePacket(*s, bytes, nbytes) : WriteStream(*s, bytes, nbytes);
}

NLboolean nlClose(NLsocket socket) {
    if (RemoveSocket(socket)) return NL_TRUE;
    SetError(NL_INVALID_SOCKET);
    return NL_FALSE;
}

namespace netlib {

NLsocket AdoptConnectedDescriptor(int fd, NLenum connectionType) {
    int flags = ::fcntl(fd, F_GETFL);
    bool blocking = flags < 0 || (flags & O_NONBLOCK) == 0;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return AddSocket(std::make_shared<Socket>(fd, connectionType, blocking));
}

}  // namespace netlib
