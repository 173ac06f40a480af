// Socket groups and the poll over a group.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "host/netlib/nl.h"
#include "tests/support/raw_net_peer.h"

namespace {

// Each test starts with three socket pairs. The library ends are non-blocking packet sockets, all
// in one group. The raw ends are kept so the test can write framed packets to them.
class Groups : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(nlInit());
        ASSERT_TRUE(nlSelectNetwork(NL_IP));
        for (int i = 0; i < 3; ++i) {
            int fds[2];
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
            ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
            sockets_.push_back(netlib::AdoptConnectedDescriptor(fds[0], NL_RELIABLE_PACKETS));
            raw_.push_back(fds[1]);
        }
        group_ = nlGroupCreate();
        ASSERT_NE(group_, NL_INVALID);
        for (NLsocket s : sockets_) ASSERT_TRUE(nlGroupAddSocket(group_, s));
    }
    // A test marks a raw end it has already closed as -1, so it is not closed twice. nlShutdown
    // closes the library's sockets.
    void TearDown() override {
        for (int fd : raw_)
            if (fd >= 0) ::close(fd);
        nlShutdown();
    }
    // Frames the payload as a packet and writes the whole frame to raw end i.
    void Send(int i, const testsupport::Bytes& payload) {
        testsupport::Bytes b = testsupport::FramePacket(payload);
        ASSERT_EQ(::write(raw_[static_cast<std::size_t>(i)], b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }
    // Returns up to room ready sockets. A negative result is counted as a failure and gives an
    // empty list.
    std::vector<NLsocket> Poll(int timeout, int room = 100) {
        std::vector<NLsocket> ready(static_cast<std::size_t>(room));
        NLint n = nlPollGroup(group_, NL_READ_STATUS, ready.data(), room, timeout);
        EXPECT_GE(n, 0);
        ready.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
        return ready;
    }

    std::vector<NLsocket> sockets_;
    std::vector<int> raw_;
    NLint group_ = NL_INVALID;
};

TEST_F(Groups, APollWithoutWaitingNamesTheMembersWithSomethingToRead) {
    auto before = std::chrono::steady_clock::now();
    // With a timeout of 0 the poll must return at once; the 500 ms bound leaves room for a slow
    // machine.
    EXPECT_TRUE(Poll(0).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));

    Send(2, {1});
    Send(0, {2});
    // Ready members come back in group order, sockets_[0] before sockets_[2], even though 2 was
    // sent first.
    EXPECT_EQ(Poll(0), (std::vector<NLsocket>{sockets_[0], sockets_[2]}));
    EXPECT_EQ(Poll(0, 1), (std::vector<NLsocket>{sockets_[0]}));  // only as many as there is room for

    // A closed peer counts as something to read: the read tells the end.
    ::close(raw_[1]);
    raw_[1] = -1;
    // The closed raw end makes socket 1 readable (its read reports the end), so all three are
    // named.
    EXPECT_EQ(Poll(0).size(), 3u);
}

TEST_F(Groups, APollWaitsUpToItsTimeForTheFirstArrival) {
    auto before = std::chrono::steady_clock::now();
    // The empty poll must wait out most of its 40 ms; the 35 ms bound allows for timer coarseness.
    EXPECT_TRUE(Poll(40).empty());
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(35));
    Send(1, {7});
    // The packet is already waiting, so this poll returns without using its 2-second limit.
    EXPECT_EQ(Poll(2000), (std::vector<NLsocket>{sockets_[1]}));
}

TEST_F(Groups, MembersLeaveByDeletionOrByClosing) {
    Send(0, {1});
    Send(1, {1});
    Send(2, {1});
    // Deleting a member works once; the second deletion fails because the socket has already left.
    EXPECT_TRUE(nlGroupDeleteSocket(group_, sockets_[0]));
    EXPECT_FALSE(nlGroupDeleteSocket(group_, sockets_[0]));
    nlClose(sockets_[1]);
    EXPECT_EQ(Poll(0), (std::vector<NLsocket>{sockets_[2]}));
    // A new socket under a freed handle is not a member.
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    NLsocket reused = netlib::AdoptConnectedDescriptor(fds[0], NL_RELIABLE_PACKETS);
    // The new socket gets the freed handle. The 5-byte frame (4-byte header plus 1 byte) makes it
    // readable, but it was never added, so only sockets_[2] is named.
    EXPECT_EQ(reused, sockets_[1]);
    raw_.push_back(fds[1]);
    testsupport::Bytes b = testsupport::FramePacket({5});
    ASSERT_EQ(::write(fds[1], b.data(), b.size()), 5);
    EXPECT_EQ(Poll(0), (std::vector<NLsocket>{sockets_[2]}));
}

TEST_F(Groups, UnknownGroupsAndStatusesAreRefused) {
    NLsocket out[4];
    // An unknown group id fails with NL_INVALID_GROUP, and an unknown status with NL_INVALID_ENUM.
    EXPECT_EQ(nlPollGroup(group_ + 1000, NL_READ_STATUS, out, 4, 0), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_INVALID_GROUP);
    EXPECT_EQ(nlPollGroup(group_, 12345, out, 4, 0), NL_INVALID);
    EXPECT_EQ(nlGetError(), NL_INVALID_ENUM);
    EXPECT_FALSE(nlGroupAddSocket(group_, 9999));
    EXPECT_TRUE(nlGroupDestroy(group_));
    // A group can be destroyed only once.
    EXPECT_FALSE(nlGroupDestroy(group_));
}

}  // namespace
