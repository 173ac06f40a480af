// The network library's interface, as the session code calls it, over POSIX
// sockets and threads.
//
// Sockets are small integer handles into a table of descriptors.  A socket of
// the connection type NL_RELIABLE_PACKETS is TCP with message framing: every
// nlWrite sends one packet (a 2-byte big-endian length, then the bytes) and every
// nlRead returns one whole packet, so peers built on this layer talk to each
// other packet by packet.
#pragma once

#include <cstdint>

using NLint = int;
using NLuint = unsigned int;
using NLboolean = unsigned char;
using NLsocket = int;

struct NetLibMutex;
using NLmutex = NetLibMutex*;

inline constexpr NLboolean NL_TRUE = 1;
inline constexpr NLboolean NL_FALSE = 0;
inline constexpr NLint NL_INVALID = -1;

// Networks and connection types (the values the session code stores).
inline constexpr NLint NL_IP = 3;
inline constexpr NLint NL_RELIABLE_PACKETS = 17;

// Largest packet one write may carry.
inline constexpr NLint NL_MAX_PACKET_LENGTH = 16384;

NLboolean nlMutexInit(NLmutex* mutex);
NLboolean nlMutexLock(NLmutex* mutex);
NLboolean nlMutexUnlock(NLmutex* mutex);
NLboolean nlMutexDestroy(NLmutex* mutex);

// Sends one packet; returns the number of bytes taken, or NL_INVALID.
NLint nlWrite(NLsocket socket, const void* buffer, NLint nbytes);
// Closes the socket and frees its handle.
NLboolean nlClose(NLsocket socket);
// Closes every socket still open.
void nlShutdown();

namespace netlib {
// Makes a handle for a connected stream descriptor (the layer owns it from then
// on); used where a connection is made outside the library, such as in tests.
NLsocket AdoptConnectedDescriptor(int fd, NLint connectionType);
// Reads one whole packet written by nlWrite from a descriptor; returns its
// length, or -1 at end of stream or on error.
int ReadPacket(int fd, void* buffer, int capacity);
}  // namespace netlib
