// The network library's interface, as the session and HTTP code call it, over
// POSIX sockets and threads.
//
// Set-up is counted: every nlInit is taken back by one nlShutdown, and only the
// last nlShutdown closes the sockets and forgets the settings, so a short user
// of the library (an HTTP call) leaves a session's sockets alone.
//
// Sockets are small integer handles.  Two connection types exist, both TCP:
// NL_RELIABLE is a plain byte stream; NL_RELIABLE_PACKETS frames every write as
// one packet, the two bytes 'N' 'L', the length as a 16-bit big-endian number,
// then the bytes (at most NL_MAX_PACKET_LENGTH), and every read returns one
// whole packet.  A stream whose next bytes are not "NL", or whose length is over
// the maximum, has lost its framing: the read fails with NL_SOCK_DISCONNECT and
// every later read of that socket does too.  Sockets opened while NL_BLOCKING_IO
// is disabled (the default) never wait on reads or accepts: a read with no whole
// packet returns 0, an accept with nothing pending fails with NL_NO_PENDING.
//
// Only the IP network (IPv4 and IPv6) is offered.  The machine's "local address"
// is the one of the environment variable GAME_NET_ADDRESS (a numeric address),
// else the loopback address 127.0.0.1; sockets given a port are bound to it, so
// by default a session is reachable from this machine only.  A wildcard address
// (0.0.0.0 or ::) binds to every interface and lists the interfaces' addresses.
//
// Errors are kept per thread (nlGetError) and are only set by calls that fail.
#pragma once

#include <cstdint>

using NLint = int;
using NLuint = unsigned int;
using NLushort = unsigned short;
using NLboolean = unsigned char;
using NLenum = int;
using NLsocket = int;

inline constexpr NLboolean NL_TRUE = 1;
inline constexpr NLboolean NL_FALSE = 0;
inline constexpr NLint NL_INVALID = -1;

// Networks and connection types (the values the session record stores).
inline constexpr NLenum NL_IP = 3;
inline constexpr NLenum NL_RELIABLE = 16;
inline constexpr NLenum NL_RELIABLE_PACKETS = 17;

// Switches of nlEnable and nlDisable.
inline constexpr NLenum NL_BLOCKING_IO = 0x40;
inline constexpr NLenum NL_SOCKET_STATS = 0x41;

// Status asked for by nlPollGroup.
inline constexpr NLenum NL_READ_STATUS = 0x50;

// Error codes of nlGetError.
inline constexpr NLenum NL_NO_ERROR = 0;
inline constexpr NLenum NL_NO_NETWORK = 1;        // not initialised, or no network selected
inline constexpr NLenum NL_OUT_OF_MEMORY = 2;
inline constexpr NLenum NL_INVALID_ENUM = 3;      // an unknown network, switch or status
inline constexpr NLenum NL_INVALID_SOCKET = 4;    // no open socket has that handle
inline constexpr NLenum NL_INVALID_TYPE = 5;      // a connection type this layer does not offer
inline constexpr NLenum NL_SYSTEM_ERROR = 6;      // the system refused (nlGetSystemError says why)
inline constexpr NLenum NL_SOCK_DISCONNECT = 7;   // the connection broke or lost its framing
inline constexpr NLenum NL_NOT_LISTEN = 8;        // accept on a socket that does not listen
inline constexpr NLenum NL_CON_REFUSED = 9;       // nobody accepted the connection
inline constexpr NLenum NL_NO_PENDING = 10;       // no connection waits to be accepted
inline constexpr NLenum NL_BAD_ADDR = 11;         // an address that is invalid or cannot be found
inline constexpr NLenum NL_MESSAGE_END = 12;      // the peer closed the stream
inline constexpr NLenum NL_NULL_POINTER = 13;
inline constexpr NLenum NL_INVALID_GROUP = 14;
inline constexpr NLenum NL_BUFFER_SIZE = 15;      // a packet larger than the read buffer (dropped)
inline constexpr NLenum NL_PACKET_SIZE = 16;      // a write larger than a packet may be
inline constexpr NLenum NL_MUTEX_RECURSION = 17;  // a thread locked a mutex it holds
inline constexpr NLenum NL_MUTEX_OWNER = 18;      // a thread unlocked a mutex it does not hold

// Largest packet one write may carry on NL_RELIABLE_PACKETS.
inline constexpr NLint NL_MAX_PACKET_LENGTH = 16384;
// Room nlAddrToString needs for its text and terminator.
inline constexpr NLint NL_MAX_STRING_LENGTH = 64;

// An address: an IPv4 or IPv6 address with a port, and whether it is valid.
struct NLaddress {
    unsigned char addr[32];  // the system's socket address
    NLboolean valid;
};

struct NetLibMutex;
using NLmutex = NetLibMutex*;
struct NetLibThread;
using NLthreadID = NetLibThread*;
using NLThreadFunc = void* (*)(void* data);

// Set-up.
NLboolean nlInit();
void nlShutdown();
NLboolean nlSelectNetwork(NLenum network);
NLboolean nlEnable(NLenum name);
NLboolean nlDisable(NLenum name);
NLboolean nlGetBoolean(NLenum name);
// The calling thread's last error, and the system's errno behind NL_SYSTEM_ERROR.
NLenum nlGetError();
NLint nlGetSystemError();

// Sockets.  nlOpen binds a socket given a port other than 0 to the local
// address (and lets the port be bound again at once after a close).
NLsocket nlOpen(NLushort port, NLenum type);
NLboolean nlListen(NLsocket socket);
NLsocket nlAcceptConnection(NLsocket socket);
// Connects and waits for the answer (at most 30 seconds); a refused connection
// fails with NL_CON_REFUSED.
NLboolean nlConnect(NLsocket socket, const NLaddress* address);
// Packets: one whole packet, or 0 when none has fully arrived; a packet larger
// than nbytes is consumed and the read fails with NL_BUFFER_SIZE.  Streams:
// what has arrived, up to nbytes.  -1 with NL_MESSAGE_END once the peer closed.
NLint nlRead(NLsocket socket, void* buffer, NLint nbytes);
// Packets: sends the bytes as one packet and returns nbytes, or -1; writes of
// several threads on one socket do not mix.  A socket that does not block
// refuses a packet at once when the system has no room for it (NL_SYSTEM_ERROR);
// a packet that has begun is finished (within seconds, else the connection is
// broken).  Streams: returns what was taken (a blocking socket takes it all).
NLint nlWrite(NLsocket socket, const void* buffer, NLint nbytes);
NLboolean nlClose(NLsocket socket);

// Socket groups.
NLint nlGroupCreate();
NLboolean nlGroupDestroy(NLint group);
NLboolean nlGroupAddSocket(NLint group, NLsocket socket);
NLboolean nlGroupDeleteSocket(NLint group, NLsocket socket);
// Fills sockets with up to number members that are ready to read (data, a
// closed or broken connection, or a pending connection on a listening member),
// waiting at most timeout milliseconds (0: not at all; negative: until one is).
// Returns how many it wrote, or -1.
NLint nlPollGroup(NLint group, NLenum name, NLsocket* sockets, NLint number, NLint timeout);

// Addresses.  Names may carry a port ("host:port", "[v6]:port").
NLboolean nlGetAddrFromName(const char* name, NLaddress* address);
// The local address with the socket's port.
NLboolean nlGetLocalAddr(NLsocket socket, NLaddress* address);
// The machine's addresses, each with the port of the socket opened last;
// valid until the next call.
const NLaddress* nlGetAllLocalAddr(NLint* count);
NLboolean nlSetAddrPort(NLaddress* address, NLushort port);
NLushort nlGetPortFromAddr(const NLaddress* address);
// Writes "a.b.c.d:port" or "[v6]:port" (at most NL_MAX_STRING_LENGTH bytes with
// the terminator) and returns string.
char* nlAddrToString(const NLaddress* address, char* string);

// Threads and mutexes.  A thread nobody joins frees its record when it ends;
// its id only tells whether it started.  Mutexes check their owner.
NLthreadID nlThreadCreate(NLThreadFunc func, void* data, NLboolean joinable);
NLboolean nlThreadJoin(NLthreadID thread, void** status);
void nlThreadSleep(NLint milliseconds);
NLboolean nlMutexInit(NLmutex* mutex);
NLboolean nlMutexLock(NLmutex* mutex);
NLboolean nlMutexUnlock(NLmutex* mutex);
NLboolean nlMutexDestroy(NLmutex* mutex);

namespace netlib {
// Makes a handle for a connected stream descriptor (the layer owns it from then
// on), for connections made outside the library such as socket pairs in tests.
NLsocket AdoptConnectedDescriptor(int fd, NLenum connectionType);
}  // namespace netlib
