// The network library's set-up, errors, threads and mutexes.
//
// nlInit and nlShutdown are counted; the first nlInit reads the local address
// (GAME_NET_ADDRESS, else loopback) and the last nlShutdown closes every socket
// and group and forgets the settings, so the next set-up starts from the
// defaults (no blocking reads).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/netlib/nl_internal.h"

// The object behind an NLmutex handle; nlMutexInit allocates it and nlMutexDestroy frees it and
// nulls the handle.
struct NetLibMutex {
    pthread_mutex_t m;
};

// The record behind an NLthreadID. ThreadStart deletes it for a detached thread, and nlThreadJoin
// deletes it for a joinable one.
struct NetLibThread {
    pthread_t thread{};
    NLThreadFunc func = nullptr;
    void* data = nullptr;
    bool joinable = false;
};

namespace netlib::detail {
namespace {

// The error is per thread, so one thread's failure never overwrites another's. nlGetError and
// nlGetSystemError read only the calling thread's values, and a later success does not clear them.
thread_local NLenum t_error = NL_NO_ERROR;
thread_local int t_systemError = 0;

std::mutex g_settingsLock;
// Nesting count of nlInit calls not yet matched by nlShutdown; it is guarded by g_settingsLock
// like g_settings.
int g_initCount = 0;
Settings g_settings;

// The local address from the environment, else loopback.
void ChooseLocalAddress(Settings& s) {
    // Reset first so no address or length from earlier settings survives.
    s.local = sockaddr_storage{};
    s.localIsWildcard = false;
    const char* text = std::getenv("GAME_NET_ADDRESS");
    if (text && *text) {
        in_addr v4{};
        in6_addr v6{};
        if (::inet_pton(AF_INET, text, &v4) == 1) {
            auto* sin = reinterpret_cast<sockaddr_in*>(&s.local);
            sin->sin_family = AF_INET;
            sin->sin_addr = v4;
            s.localLength = sizeof(sockaddr_in);
            s.localIsWildcard = v4.s_addr == htonl(INADDR_ANY);
            return;
        }
        if (::inet_pton(AF_INET6, text, &v6) == 1) {
            auto* sin6 = reinterpret_cast<sockaddr_in6*>(&s.local);
            sin6->sin6_family = AF_INET6;
            sin6->sin6_addr = v6;
            s.localLength = sizeof(sockaddr_in6);
            s.localIsWildcard = std::memcmp(&v6, &in6addr_any, sizeof v6) == 0;
            return;
        }
    }
    // Reached when the variable is unset, empty, or parses as neither IPv4 nor IPv6; for example
    // "not-an-address" falls back to 127.0.0.1.
    auto* sin = reinterpret_cast<sockaddr_in*>(&s.local);
    sin->sin_family = AF_INET;
    sin->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    s.localLength = sizeof(sockaddr_in);
}

}  // namespace

void SetError(NLenum error) { t_error = error; }

// Sets both values, so nlGetSystemError is meaningful only when nlGetError returns
// NL_SYSTEM_ERROR.
void SetSystemError(int systemError) {
    t_error = NL_SYSTEM_ERROR;
    t_systemError = systemError;
}

Settings CurrentSettings() {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    return g_settings;
}

// Sockets and groups need both nlInit and nlSelectNetwork. Setting the error under the lock is
// harmless because t_error belongs to the thread.
bool ReadyForSockets() {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    if (g_settings.initialised && g_settings.networkSelected) return true;
    SetError(NL_NO_NETWORK);
    return false;
}

void NoteOpenedPort(NLushort port) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_settings.lastOpenedPort = port;
}

}  // namespace netlib::detail

using namespace netlib::detail;

NLboolean nlInit() {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    // Post-increment: only the call that takes the count from 0 to 1 rebuilds the settings. A
    // second nlInit just raises it to 2 and keeps any nlEnable changes.
    if (g_initCount++ == 0) {
        g_settings = Settings{};
        g_settings.initialised = true;
        ChooseLocalAddress(g_settings);
    }
    return NL_TRUE;
}

void nlShutdown() {
    {
        std::lock_guard<std::mutex> lock(g_settingsLock);
        // A surplus shutdown at count 0 is ignored, so the count never goes negative.
        if (g_initCount == 0) return;
        if (--g_initCount > 0) return;
        // Reset inside the lock, but CloseEverything runs after release, so this lock is not held
        // while the group and table locks are taken.
        g_settings = Settings{};
    }
    CloseEverything();
}

NLboolean nlSelectNetwork(NLenum network) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    if (!g_settings.initialised) {
        SetError(NL_NO_NETWORK);
        return NL_FALSE;
    }
    // NL_IP is the only network accepted.
    if (network != NL_IP) {
        SetError(NL_INVALID_ENUM);
        return NL_FALSE;
    }
    g_settings.networkSelected = true;
    return NL_TRUE;
}

namespace {
// Shared by nlEnable and nlDisable; it needs nlInit first. nlOpen copies blockingIo when a socket
// is opened, so a change affects only sockets opened later.
NLboolean Switch(NLenum name, bool on) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    if (!g_settings.initialised) {
        SetError(NL_NO_NETWORK);
        return NL_FALSE;
    }
    switch (name) {
        case NL_BLOCKING_IO: g_settings.blockingIo = on; return NL_TRUE;
        case NL_SOCKET_STATS: g_settings.socketStats = on; return NL_TRUE;
        default: SetError(NL_INVALID_ENUM); return NL_FALSE;
    }
}
}  // namespace

NLboolean nlEnable(NLenum name) { return Switch(name, true); }
NLboolean nlDisable(NLenum name) { return Switch(name, false); }

// Needs no nlInit; before set-up the default Settings make both switches read NL_FALSE.
NLboolean nlGetBoolean(NLenum name) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    switch (name) {
        case NL_BLOCKING_IO: return g_settings.blockingIo ? NL_TRUE : NL_FALSE;
        case NL_SOCKET_STATS: return g_settings.socketStats ? NL_TRUE : NL_FALSE;
        default: SetError(NL_INVALID_ENUM); return NL_FALSE;
    }
}

NLenum nlGetError() { return t_error; }
NLint nlGetSystemError() { return t_systemError; }

// ---- threads ------------------------------------------------------------------

namespace {
// func and data are copied out before a detached record is deleted, because the thread owns that
// record and may free it before nlThreadCreate returns.
void* ThreadStart(void* arg) {
    auto* record = static_cast<NetLibThread*>(arg);
    NLThreadFunc func = record->func;
    void* data = record->data;
    if (!record->joinable) delete record;
    return func(data);
}
}  // namespace

NLthreadID nlThreadCreate(NLThreadFunc func, void* data, NLboolean joinable) {
    if (!func) {
        SetError(NL_NULL_POINTER);
        return nullptr;
    }
    auto* record = new NetLibThread;
    record->func = func;
    record->data = data;
    record->joinable = joinable != NL_FALSE;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, record->joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, ThreadStart, record);
    pthread_attr_destroy(&attr);
    // pthread_create failed, so no thread owns the record and it is freed here.
    if (rc != 0) {
        delete record;
        SetSystemError(rc);
        return nullptr;
    }
    if (!joinable) return record;  // it may be gone already: only tested against null
    // Only joinable records keep the thread id, since only nlThreadJoin reads it.
    record->thread = thread;
    return record;
}

NLboolean nlThreadJoin(NLthreadID thread, void** status) {
    // Only joinable handles are accepted. The record is deleted even when pthread_join fails, so a
    // handle can be joined once at most.
    if (!thread || !thread->joinable) {
        SetError(NL_NULL_POINTER);
        return NL_FALSE;
    }
    int rc = pthread_join(thread->thread, status);
    delete thread;
    if (rc != 0) {
        SetSystemError(rc);
        return NL_FALSE;
    }
    return NL_TRUE;
}

void nlThreadSleep(NLint milliseconds) {
    // Zero or negative returns at once. For example, 1500 ms becomes tv_sec 1 and tv_nsec
    // 500000000.
    if (milliseconds <= 0) return;
    timespec ts{};
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // nanosleep writes the time left into ts, so after a signal it sleeps only the remainder.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// ---- mutexes ------------------------------------------------------------------

NLboolean nlMutexInit(NLmutex* mutex) {
    if (!mutex) {
        SetError(NL_NULL_POINTER);
        return NL_FALSE;
    }
    auto* m = new NetLibMutex;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // An error-checking mutex makes a relock by its owner return EDEADLK and an unlock by another
    // thread return EPERM. nlMutexLock and nlMutexUnlock map these to library errors.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    int rc = pthread_mutex_init(&m->m, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        delete m;
        *mutex = nullptr;
        SetSystemError(rc);
        return NL_FALSE;
    }
    *mutex = m;
    return NL_TRUE;
}

namespace {
// The mutex behind a handle; null (with the error set) when there is none.
pthread_mutex_t* MutexOf(NLmutex* mutex) {
    // Null covers both a null pointer and a handle that nlMutexDestroy has already nulled.
    if (mutex && *mutex) return &(*mutex)->m;
    SetError(NL_NULL_POINTER);
    return nullptr;
}
}  // namespace

NLboolean nlMutexLock(NLmutex* mutex) {
    pthread_mutex_t* m = MutexOf(mutex);
    if (!m) return NL_FALSE;
    int rc = pthread_mutex_lock(m);
    if (rc == 0) return NL_TRUE;
    if (rc == EDEADLK) SetError(NL_MUTEX_RECURSION); else SetSystemError(rc);
    return NL_FALSE;
}

NLboolean nlMutexUnlock(NLmutex* mutex) {
    pthread_mutex_t* m = MutexOf(mutex);
    if (!m) return NL_FALSE;
    int rc = pthread_mutex_unlock(m);
    if (rc == 0) return NL_TRUE;
    if (rc == EPERM) SetError(NL_MUTEX_OWNER); else SetSystemError(rc);
    return NL_FALSE;
}

NLboolean nlMutexDestroy(NLmutex* mutex) {
    pthread_mutex_t* m = MutexOf(mutex);
    if (!m) return NL_FALSE;
    pthread_mutex_destroy(m);
    delete *mutex;
    *mutex = nullptr;
    return NL_TRUE;
}
