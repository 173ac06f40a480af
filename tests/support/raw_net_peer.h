// A peer of the session protocol written straight from its byte layout, for
// the network tests: TCP connections on the loopback interface, packets framed
// as 'N', 'L', a 16-bit big-endian length and the bytes, and session messages
// assembled and taken apart byte by byte ("QRVL", type, then length, receiver
// and sender as little-endian 32-bit words, then the payload).  It shares no
// code with the engine's network layer, so the two check each other.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

using Bytes = std::vector<unsigned char>;

// One packet on the wire.
Bytes FramePacket(const Bytes& payload);

// A message's bytes: header, payload, then `spare` zero bytes (the handheld and
// pocket-device programs send three, the desktop program none).
Bytes MessageBytes(std::uint8_t type, std::uint32_t to, std::uint32_t from, const Bytes& payload,
                   int spare = 3);
// The same with a length field that need not match the payload.
Bytes MessageBytesWithLength(std::uint8_t type, std::uint32_t length, std::uint32_t to, std::uint32_t from,
                             const Bytes& payload, int spare = 3);
Bytes TextBytes(const std::string& text);
Bytes IntBytes(std::int32_t value);
// The 152-byte player image of a new player with this name.
Bytes PlayerImage(const std::string& name, bool internal = false);

struct RawMessage {
    std::string tag;
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    std::uint32_t to = 0;
    std::uint32_t from = 0;
    Bytes payload;  // the bytes after the header, as many as came
    std::size_t size = 0;

    std::int32_t PayloadInt() const;
    std::string Text() const;  // `length` bytes of payload
};
RawMessage ParseMessage(const Bytes& bytes);

// A free TCP port on 127.0.0.1 at the time of asking.
int FreeLoopbackPort();

class RawPeer {
public:
    // Connects to the address and port (a refused connection leaves it unconnected).
    explicit RawPeer(int port, const char* address = "127.0.0.1");
    // Takes over a connected descriptor.
    static std::unique_ptr<RawPeer> FromDescriptor(int fd);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Connected() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    bool SendRaw(const Bytes& bytes);
    bool SendPacket(const Bytes& payload) { return SendRaw(FramePacket(payload)); }
    bool SendMessage(std::uint8_t type, std::uint32_t to, std::uint32_t from, const Bytes& payload = {}) {
        return SendPacket(MessageBytes(type, to, from, payload));
    }

    // The next packet's payload within the time, or nothing (time up, closed).
    std::optional<Bytes> ReadPacket(int timeoutMs);
    // The next packet as a message.
    std::optional<RawMessage> ReadMessage(int timeoutMs);
    // True when no packet comes within the time.
    bool Silent(int timeoutMs);
    // True when the other side closes the connection within the time.
    bool ClosedWithin(int timeoutMs);

    // Announces a player and returns the id the host answers, or -1.
    std::int32_t Announce(const std::string& name, bool internal = false, int timeoutMs = 2000);

    void Close();
    // Closes with a reset instead of an orderly end.
    void Abort();

private:
    RawPeer() = default;
    bool ReadExactly(unsigned char* p, std::size_t n, int timeoutMs);
    int fd_ = -1;
};

// A host written from the description, for the client side of a session: it
// listens on a free loopback port, takes one connection and answers on its own
// thread: ids from nextId for announcements, 1 for checks, `count` for counts,
// 1000 + n for the n-th id, and `name` for names (or nothing when it is
// empty).  It keeps every message it read.
class RawHost {
public:
    explicit RawHost(const char* address = "127.0.0.1");
    ~RawHost();
    RawHost(const RawHost&) = delete;
    RawHost& operator=(const RawHost&) = delete;

    int Port() const { return port_; }
    void Start();

    std::atomic<bool> answerIds{true};
    std::atomic<bool> answerRequests{true};
    std::atomic<int> replyDelayMs{0};
    std::atomic<std::int32_t> nextId{500};
    std::atomic<std::int32_t> count{7};
    std::string name = "Zed";  // set before Start

    // Everything read so far, in order.
    std::vector<RawMessage> Received();
    // Waits until at least n messages were read; false when the time is up.
    bool WaitForMessages(std::size_t n, int timeoutMs = 3000);
    // Sends a message on the connection.
    bool Send(const Bytes& message);
    bool Connected() const { return connected_; }

private:
    void Serve();
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::unique_ptr<RawPeer> connection_;
    std::mutex lock_;
    std::vector<RawMessage> received_;
    std::thread thread_;
};

}  // namespace testsupport
