// What the units of the network library share: the per-thread error, the
// library's settings, the socket table and the address helpers.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "host/netlib/nl.h"

namespace netlib::detail {

// Sets the calling thread's error.
void SetError(NLenum error);
// NL_SYSTEM_ERROR with the system's error number.
void SetSystemError(int systemError);

// The settings that nlInit makes and the last nlShutdown forgets.
struct Settings {
    bool initialised = false;
    bool networkSelected = false;
    bool blockingIo = false;
    bool socketStats = false;
    sockaddr_storage local{};   // the local address (port 0)
    socklen_t localLength = 0;
    bool localIsWildcard = false;
    NLushort lastOpenedPort = 0;
};
// A copy of the settings.
Settings CurrentSettings();
// True when sockets may be opened; sets NL_NO_NETWORK otherwise.
bool ReadyForSockets();
void NoteOpenedPort(NLushort port);

// One open socket.  The table holds it by shared pointer, so a call that is
// using it keeps the descriptor alive even when another thread closes the
// handle (the descriptor is shut down at once and closed with the last user).
struct Socket {
    explicit Socket(int descriptor, NLenum connectionType, bool blockingIo)
        : fd(descriptor), type(connectionType), blocking(blockingIo) {}
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd;
    NLenum type;
    bool blocking;
    bool listening = false;

    std::atomic<bool> broken{false};  // lost its framing (reads and writes fail)

    std::mutex readLock;   // the packet being read
    unsigned char header[4] = {};
    int headerHave = 0;
    std::vector<unsigned char> body;
    int bodyHave = 0;

    std::mutex writeLock;  // one packet at a time
};

std::shared_ptr<Socket> FindSocket(NLsocket handle);
NLsocket AddSocket(std::shared_ptr<Socket> socket);
// Removes the handle from the table and from every group; false when there
// was no such socket.
bool RemoveSocket(NLsocket handle);
// Closes every socket and destroys every group (the last nlShutdown).
void CloseEverything();
// Group bookkeeping the socket table calls.
void ForgetInGroups(NLsocket handle);
void DestroyAllGroups();

// Copies a socket address into an NLaddress and back.
void StoreAddress(const sockaddr* sa, socklen_t length, NLaddress* out);
socklen_t LoadAddress(const NLaddress* address, sockaddr_storage* out);
int AddressFamily(const NLaddress* address);

}  // namespace netlib::detail
