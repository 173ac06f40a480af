// The network library layer: mutexes, socket handles, framed writes.
#include "host/netlib/nl.h"

#include <errno.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

// An NLmutex is a heap pointer to this wrapper. nlMutexInit allocates it and nlMutexDestroy frees
// it.
struct NetLibMutex {
    pthread_mutex_t m;
};

namespace {

// A slot's index in g_sockets is its NLsocket handle, and fd -1 marks a free slot that a later
// adoption may reuse.
struct SocketEntry {
    int fd = -1;
    NLint type = 0;
};

// g_tableLock guards g_sockets. Lookup copies the entry out, so the descriptor is used after the
// lock is released.
std::mutex g_tableLock;
std::vector<SocketEntry> g_sockets;

bool Lookup(NLsocket s, SocketEntry& out) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    if (s < 0 || static_cast<std::size_t>(s) >= g_sockets.size() || g_sockets[s].fd < 0) return false;
    out = g_sockets[s];
    return true;
}

// Loops over partial sends and retries on EINTR. MSG_NOSIGNAL makes a closed peer show up as an
// error instead of raising SIGPIPE.
bool WriteAll(int fd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// recv returning 0 means the peer closed before n bytes arrived, and that counts as failure.
bool ReadAll(int fd, unsigned char* p, std::size_t n) {
    while (n > 0) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r == 0) return false;
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

}  // namespace

// On failure the handle is set to null, so later lock, unlock or destroy calls on it return
// NL_FALSE.
NLboolean nlMutexInit(NLmutex* mutex) {
    if (!mutex) return NL_FALSE;
    auto* m = new NetLibMutex;
    if (pthread_mutex_init(&m->m, nullptr) != 0) {
        delete m;
        *mutex = nullptr;
        return NL_FALSE;
    }
    *mutex = m;
    return NL_TRUE;
}

NLboolean nlMutexLock(NLmutex* mutex) {
    if (!mutex || !*mutex) return NL_FALSE;
    return pthread_mutex_lock(&(*mutex)->m) == 0 ? NL_TRUE : NL_FALSE;
}

NLboolean nlMutexUnlock(NLmutex* mutex) {
    if (!mutex || !*mutex) return NL_FALSE;
    return pthread_mutex_unlock(&(*mutex)->m) == 0 ? NL_TRUE : NL_FALSE;
}

// Nulls the handle, so destroying it a second time returns NL_FALSE.
NLboolean nlMutexDestroy(NLmutex* mutex) {
    if (!mutex || !*mutex) return NL_FALSE;
    pthread_mutex_destroy(&(*mutex)->m);
    delete *mutex;
    *mutex = nullptr;
    return NL_TRUE;
}

// A packet gets a two-byte big-endian length: 300 bytes gives 0x01 0x2C. Header and body go out in
// one WriteAll call. A zero-length write sends only the header.
NLint nlWrite(NLsocket socket, const void* buffer, NLint nbytes) {
    SocketEntry e;
    if (!Lookup(socket, e) || !buffer || nbytes < 0) return NL_INVALID;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    if (e.type == NL_RELIABLE_PACKETS) {
        if (nbytes > NL_MAX_PACKET_LENGTH) return NL_INVALID;
        std::vector<unsigned char> packet(2 + static_cast<std::size_t>(nbytes));
        packet[0] = static_cast<unsigned char>((nbytes >> 8) & 0xFF);
        packet[1] = static_cast<unsigned char>(nbytes & 0xFF);
        if (nbytes > 0) std::memcpy(packet.data() + 2, bytes, static_cast<std::size_t>(nbytes));
        return WriteAll(e.fd, packet.data(), packet.size()) ? nbytes : NL_INVALID;
    }
    return WriteAll(e.fd, bytes, static_cast<std::size_t>(nbytes)) ? nbytes : NL_INVALID;
}

// The emptied slot can be handed out again by AdoptConnectedDescriptor.
NLboolean nlClose(NLsocket socket) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    if (socket < 0 || static_cast<std::size_t>(socket) >= g_sockets.size() || g_sockets[socket].fd < 0)
        return NL_FALSE;
    ::close(g_sockets[socket].fd);
    g_sockets[socket] = SocketEntry{};
    return NL_TRUE;
}

// The vector keeps its size, so every handle becomes a free slot.
void nlShutdown() {
    std::lock_guard<std::mutex> lock(g_tableLock);
    for (SocketEntry& e : g_sockets) {
        if (e.fd >= 0) ::close(e.fd);
        e = SocketEntry{};
    }
}

namespace netlib {

// Reuses the lowest free slot, else appends one, so handles stay small integers.
NLsocket AdoptConnectedDescriptor(int fd, NLint connectionType) {
    std::lock_guard<std::mutex> lock(g_tableLock);
    for (std::size_t i = 0; i < g_sockets.size(); ++i) {
        if (g_sockets[i].fd < 0) {
            g_sockets[i] = SocketEntry{fd, connectionType};
            return static_cast<NLsocket>(i);
        }
    }
    g_sockets.push_back(SocketEntry{fd, connectionType});
    return static_cast<NLsocket>(g_sockets.size() - 1);
}

// The whole body is read even when it exceeds capacity, so the stream stays on a frame boundary;
// only capacity bytes are kept. Example: header 0x01 0x2C with capacity 100 reads 300 bytes,
// copies 100 and returns 100. It returns -1 when the stream closes or fails.
int ReadPacket(int fd, void* buffer, int capacity) {
    unsigned char header[2];
    if (!ReadAll(fd, header, 2)) return -1;
    int n = (header[0] << 8) | header[1];
    std::vector<unsigned char> body(static_cast<std::size_t>(n));
    if (n > 0 && !ReadAll(fd, body.data(), body.size())) return -1;
    int keep = n < capacity ? n : capacity;
    if (keep > 0) std::memcpy(buffer, body.data(), static_cast<std::size_t>(keep));
    return keep;
}

}  // namespace netlib
