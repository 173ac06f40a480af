// The message's byte layout and the send and receive rules.
#include "net/net_message.h"

#include <cstring>

namespace {
// Every message starts with these four bytes. ReceiveNetMessage rejects anything else.
constexpr unsigned char kTag[4] = {'Q', 'R', 'V', 'L'};
}

void NetMessage::SetTag() { std::memcpy(bytes, kTag, 4); }
bool NetMessage::HasTag() const { return std::memcmp(bytes, kTag, 4) == 0; }

// A little-endian read: bytes 01 02 00 00 at `at` give 0x0201 = 513.
std::uint32_t NetMessage::Word(int at) const {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The inverse of Word, low byte first.
void NetMessage::SetWord(int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

void NetMessage::SetHeader(std::uint8_t type, std::uint32_t length, std::uint32_t to, std::uint32_t from) {
    SetType(type);
    SetLength(length);
    SetTo(to);
    SetFrom(from);
}

std::int32_t NetMessage::PayloadInt() const {
    // The integer fills the first four payload bytes, right after the header.
    return static_cast<std::int32_t>(Word(build::kNetHeaderSize));
}

void NetMessage::SetPayloadInt(std::int32_t value) {
    SetWord(build::kNetHeaderSize, static_cast<std::uint32_t>(value));
    // The length becomes 4, replacing whatever payload length was set before.
    SetLength(4);
}

// The length is first capped at the payload room, then cut at the first zero byte. Example: length
// 10 with a zero at offset 3 gives 3.
std::size_t NetMessage::TextLength() const {
    std::size_t room = sizeof bytes - build::kNetHeaderSize;
    std::size_t limit = Length() < room ? Length() : room;
    const void* nul = std::memchr(Data(), 0, limit);
    return nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - Data()) : limit;
}

void NetMessage::SetPayloadText(const char* text, std::size_t n) {
    if (n > static_cast<std::size_t>(kNetMaxText)) n = kNetMaxText;
    if (n > 0) std::memcpy(Data(), text, n);
    // The terminator follows the text but is not counted in the length.
    Data()[n] = 0;
    SetLength(static_cast<std::uint32_t>(n));
}

bool SendNetMessage(NLsocket socket, NetMessage& message) {
    // The tag is set here, so builders of a message never need to set it.
    message.SetTag();
    int total = message.SendSize();
    if (total > build::kNetBufferSize) total = build::kNetBufferSize;
    int sent = 0;
    // Writes may take part of the message; the loop carries on from the first unsent byte.
    while (sent < total) {
        NLint w = nlWrite(socket, message.bytes + sent, total - sent);
        if (w == NL_INVALID) {
            // One retry of the remainder. It succeeds only if that single write finishes the
            // message.
            w = nlWrite(socket, message.bytes + sent, total - sent);
            return w != NL_INVALID && sent + w >= total;
        }
        // A write that takes nothing would be issued for ever.
        if (w <= 0) return false;
        sent += w;
    }
    return true;
}

NetReceive ReceiveNetMessage(NLsocket socket, NetMessage& message) {
    // Bytes a read does not bring stay 0, never what an earlier message left.
    std::memset(message.bytes, 0, sizeof message.bytes);
    NLint n = nlRead(socket, message.bytes, static_cast<NLint>(sizeof message.bytes));
    if (n == NL_INVALID) {
        NLenum error = nlGetError();
        return error == NL_SOCK_DISCONNECT || error == NL_MESSAGE_END ? NetReceive::ConnectionGone
                                                                        : NetReceive::Rejected;
    }
    if (n < build::kNetMinAccepted || !message.HasTag()) return NetReceive::Rejected;
    std::uint32_t length = message.Length();
    // The length must fit both the maximum payload and the bytes actually read. Example: with n =
    // header + 4, a length of 8 is rejected.
    if (length > static_cast<std::uint32_t>(build::kNetMaxPayload) ||
        length > static_cast<std::uint32_t>(n - build::kNetHeaderSize))
        return NetReceive::Rejected;
    // The terminator goes inside the buffer only (a full payload in the
    // desktop program's buffer has no room for one; readers bound texts by
    // the length as well).
    std::size_t end = build::kNetHeaderSize + length;
    if (end < sizeof message.bytes) message.bytes[end] = 0;
    return NetReceive::Accepted;
}
