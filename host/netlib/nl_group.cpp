// Socket groups of the network library and the poll over a group.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>

#include "host/netlib/nl_internal.h"

namespace netlib::detail {
namespace {

// Guards both g_groups and g_nextGroup.
std::mutex g_groupLock;
// Group id to member handles; nlGroupAddSocket keeps each list free of duplicates.
std::map<NLint, std::vector<NLsocket>> g_groups;
NLint g_nextGroup = 0;

}  // namespace

// RemoveSocket calls this before it frees the handle, so a reused handle number cannot inherit an
// old group membership.
void ForgetInGroups(NLsocket handle) {
    std::lock_guard<std::mutex> lock(g_groupLock);
    for (auto& [id, members] : g_groups) members.erase(std::remove(members.begin(), members.end(), handle), members.end());
}

void DestroyAllGroups() {
    std::lock_guard<std::mutex> lock(g_groupLock);
    g_groups.clear();
}

}  // namespace netlib::detail

using namespace netlib::detail;

NLint nlGroupCreate() {
    if (!ReadyForSockets()) return NL_INVALID;
    std::lock_guard<std::mutex> lock(g_groupLock);
    NLint id = g_nextGroup;
    // Ids count up and wrap from 0x7FFFFFFF back to 0.
    g_nextGroup = g_nextGroup == 0x7FFFFFFF ? 0 : g_nextGroup + 1;
    // operator[] inserts an empty member list for the new id.
    g_groups[id];
    return id;
}

NLboolean nlGroupDestroy(NLint group) {
    std::lock_guard<std::mutex> lock(g_groupLock);
    if (g_groups.erase(group) == 0) {
        SetError(NL_INVALID_GROUP);
        return NL_FALSE;
    }
    return NL_TRUE;
}

NLboolean nlGroupAddSocket(NLint group, NLsocket socket) {
    // Checked before the group lock is taken, so this call never holds the table and group locks
    // at once.
    if (!FindSocket(socket)) {
        SetError(NL_INVALID_SOCKET);
        return NL_FALSE;
    }
    std::lock_guard<std::mutex> lock(g_groupLock);
    auto it = g_groups.find(group);
    if (it == g_groups.end()) {
        SetError(NL_INVALID_GROUP);
        return NL_FALSE;
    }
    // Adding a member twice succeeds and leaves one entry.
    if (std::find(it->second.begin(), it->second.end(), socket) == it->second.end()) it->second.push_back(socket);
    return NL_TRUE;
}

NLboolean nlGroupDeleteSocket(NLint group, NLsocket socket) {
    std::lock_guard<std::mutex> lock(g_groupLock);
    auto it = g_groups.find(group);
    if (it == g_groups.end()) {
        SetError(NL_INVALID_GROUP);
        return NL_FALSE;
    }
    auto& members = it->second;
    auto at = std::find(members.begin(), members.end(), socket);
    if (at == members.end()) {
        SetError(NL_INVALID_SOCKET);
        return NL_FALSE;
    }
    members.erase(at);
    return NL_TRUE;
}

NLint nlPollGroup(NLint group, NLenum name, NLsocket* sockets, NLint number, NLint timeout) {
    if (name != NL_READ_STATUS) {
        SetError(NL_INVALID_ENUM);
        return NL_INVALID;
    }
    if (!sockets) {
        SetError(NL_NULL_POINTER);
        return NL_INVALID;
    }
    std::vector<NLsocket> members;
    {
        std::lock_guard<std::mutex> lock(g_groupLock);
        auto it = g_groups.find(group);
        if (it == g_groups.end()) {
            SetError(NL_INVALID_GROUP);
            return NL_INVALID;
        }
        // The members are copied so the group lock is not held during the poll.
        members = it->second;
    }
    std::vector<NLsocket> handles;
    std::vector<std::shared_ptr<Socket>> held;  // keeps the descriptors open while polling
    std::vector<pollfd> fds;
    bool anyBroken = false;
    for (NLsocket h : members) {
        std::shared_ptr<Socket> s = FindSocket(h);
        // Handles closed since they were added are skipped.
        if (!s) continue;
        anyBroken = anyBroken || s->broken;
        handles.push_back(h);
        fds.push_back(pollfd{s->fd, POLLIN, 0});
        held.push_back(std::move(s));
    }

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout > 0 ? timeout : 0);
    // A broken socket is reported without waiting. A negative timeout makes poll wait with no
    // limit, while the deadline treats it as 0.
    int wait = anyBroken ? 0 : timeout;
    for (;;) {
        int rc = ::poll(fds.data(), fds.size(), wait);
        if (rc >= 0) break;
        if (errno != EINTR) {
            SetSystemError(errno);
            return NL_INVALID;
        }
        // After an interrupt, a positive wait is cut to what is left: a timeout of 1000
        // interrupted after 300 resumes with 700. A wait of 0 or below is kept unchanged.
        if (wait > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
    }
    NLint count = 0;
    // Stops at number entries: with number 2 and three ready members, the first two in member
    // order are returned.
    for (std::size_t i = 0; i < fds.size() && count < number; ++i) {
        // Hang-up and error also count as ready, so the next nlRead reports the disconnect instead
        // of waiting for data.
        bool ready = held[i]->broken || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        if (ready) sockets[count++] = handles[i];
    }
    return count;
}
