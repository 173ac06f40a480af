// The tagged message that game instances exchange, and the one send and one
// receive routine that the session thread, the commands and program end share.
//
// A message is a byte buffer laid out as it travels: "QRVL", a type byte, then
// length, receiver and sender as little-endian 32-bit words (17 bytes), then up
// to 1024 payload bytes.  Each program sends the payload plus its own number of
// header bytes (build::kNetSendExtra), and every program takes a read of at
// least the 17 header bytes whose tag matches and whose length fits both the
// payload area and the bytes that came.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/build_constants.h"
#include "host/netlib/nl.h"

enum NetMessageType : std::uint8_t {
    NetMsgPlayer = 1,     // a new player's image, to the host
    NetMsgPlayerId = 2,   // the host's answer: `to` is the new id
    NetMsgText = 3,       // a text from one player to one or every player
    NetMsgRemove = 4,     // `from` leaves the session
    NetMsgCount = 101,    // requests; replies carry the same type
    NetMsgNthId = 102,
    NetMsgName = 103,
    NetMsgCheck = 104,
};

// Receiver id meaning every player.
inline constexpr std::uint32_t kNetEveryone = 0xFFFFFFFFu;
// Longest text a message carries: the payload area keeps room for its terminator.
inline constexpr int kNetMaxText = build::kNetMaxPayload - 1;

struct NetMessage {
    unsigned char bytes[build::kNetBufferSize] = {};

    std::uint8_t Type() const { return bytes[4]; }
    std::uint32_t Length() const { return Word(5); }
    std::uint32_t To() const { return Word(9); }
    std::uint32_t From() const { return Word(13); }
    unsigned char* Data() { return bytes + build::kNetHeaderSize; }
    const unsigned char* Data() const { return bytes + build::kNetHeaderSize; }

    void SetType(std::uint8_t type) { bytes[4] = type; }
    void SetLength(std::uint32_t v) { SetWord(5, v); }
    void SetTo(std::uint32_t v) { SetWord(9, v); }
    void SetFrom(std::uint32_t v) { SetWord(13, v); }
    void SetTag();
    bool HasTag() const;

    // A header with no payload (the tag is written when the message is sent).
    void SetHeader(std::uint8_t type, std::uint32_t length, std::uint32_t to, std::uint32_t from);

    // The first four payload bytes as a little-endian int32; and the reverse,
    // which also makes the length 4.
    std::int32_t PayloadInt() const;
    void SetPayloadInt(std::int32_t value);
    // The payload as text: up to its first NUL, at most `length` bytes.
    std::size_t TextLength() const;
    // Copies n bytes of text (cut to kNetMaxText) with a terminator into the
    // payload and makes the length the bytes copied.
    void SetPayloadText(const char* text, std::size_t n);

    // Bytes one send carries for this message in this program.
    int SendSize() const { return static_cast<int>(Length()) + build::kNetSendExtra; }

private:
    std::uint32_t Word(int at) const;
    void SetWord(int at, std::uint32_t v);
};

// Sends the message on the socket: tag, then the program's send size, in as many
// writes as it takes; a failed write is issued once more and the send ends there.
// Returns true when every byte went out.
bool SendNetMessage(NLsocket socket, NetMessage& message);

enum class NetReceive {
    Accepted,        // a message, its payload terminated
    Rejected,        // nothing acceptable this time (nothing came, too short,
                     // wrong tag, a length the bytes do not hold, a packet
                     // larger than the buffer); the connection is fine
    ConnectionGone,  // the peer closed it, or it broke
};

// One read of the socket into the message, judged as above.
NetReceive ReceiveNetMessage(NLsocket socket, NetMessage& message);
