// The session thread: the one background thread of a session.
//
// It announces the players created on this instance, reads every message that
// comes on the connection to the host and, on the host, accepts client
// connections, registers their players, answers their requests and routes
// texts between players.  It never waits on a socket (accepts, polls and reads
// return at once) and sleeps 10 ms a pass.  A host takes a message from a
// client only for a sender registered on that client's connection, answers
// requests on the connection they came on, and takes ids and replies only from
// its own connection to itself; at most 100 client connections are served.
#pragma once

struct NetSession;

// The thread body; its argument is the session record.  Returns null.
void* NetworkThread(void* session);

// Marks the session's thread running, then starts it (nobody joins it), so a
// stop that follows at once waits for this thread.  False when no thread could
// be started; the session is then marked stopped again.
bool StartNetworkThread(NetSession* session);

// The stop handshake: asks the thread to end, then reads its running flag every
// 50 ms until the thread has ended.  Returns at once when none runs.
void StopNetworkThread(NetSession* session);
