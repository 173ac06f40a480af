// File channels: opening, closing, the end test, the binary and text reads and
// writes, and the shared line reader.
#include "files/file_channels.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "files/file_access.h"
#include "runtime/error_state.h"
#include "runtime/numeric_convert.h"
#include "runtime/string/number_text.h"

namespace {

// The number is truncated toward zero, so channel 2.7 is table entry 2; anything outside 0 to 7
// raises kBadChannel.
FileChannel& Channel(BasicNumber channel) {
    // NaN fails both tests.
    if (!(channel >= 0 && channel < kFileChannelCount)) RaiseRuntimeError(errcode::kBadChannel);
    return gFileChannels[static_cast<int>(channel)];
}

// Adds in unsigned arithmetic, so the count wraps modulo 2^32 instead of overflowing a signed int.
void Advance(FileChannel& ch, std::uint32_t bytes) {
    ch.position = static_cast<std::int32_t>(static_cast<std::uint32_t>(ch.position) + bytes);
}

void WriteItem(BasicNumber channel, const void* bytes, std::size_t n) {
    // Writes never move position, which counts only bytes read.
    FileChannel& ch = Channel(channel);
    if (!ch.file || std::fwrite(bytes, 1, n, ch.file) != n) RaiseRuntimeError(errcode::kFileIo);
}

void ReadItem(BasicNumber channel, void* into, std::size_t n) {
    FileChannel& ch = Channel(channel);
    // The bytes are counted before the read, so a failed or short read still advances position by
    // n.
    Advance(ch, static_cast<std::uint32_t>(n));
    if (!ch.file || std::fread(into, 1, n, ch.file) != n) RaiseRuntimeError(errcode::kFileIo);
}

std::uint32_t ReadLittleEndian(BasicNumber channel, int bytes) {
    std::uint8_t b[4] = {};
    ReadItem(channel, b, static_cast<std::size_t>(bytes));
    std::uint32_t value = 0;
    // Builds from the last byte down: 0x34 0x12 read as a word gives 0x1234.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b[i];
    return value;
}

void WriteLittleEndian(BasicNumber channel, std::uint32_t value, int bytes) {
    std::uint8_t b[4];
    // Keeps only the low bytes: 0x1234 written as a byte puts out 0x34.
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(value >> (8 * i));
    WriteItem(channel, b, static_cast<std::size_t>(bytes));
}

// The byte positions of a double's 64 bits, least significant byte first
// within each 32-bit half; the handheld puts the more significant half first.
constexpr int HalfShift(int i) {
    // On the handheld, byte 0 takes bits 32 to 39 and byte 4 takes bits 0 to 7; on the other
    // programs, byte i takes the bits from 8*i upward.
    if constexpr (build::kProgram == build::Program::Gp2x) return (i < 4 ? 32 : 0) + 8 * (i % 4);
    return 8 * i;
}

// Bytes a read can still get from the file.
std::int64_t BytesLeft(std::FILE* f) {
    // File size minus the current position; 0 when either cannot be found, so any count then fails
    // the check in ReadChannelBytes.
    struct stat status {};
    if (::fstat(::fileno(f), &status) != 0) return 0;
    off_t here = ::ftello(f);
    return here < 0 ? 0 : static_cast<std::int64_t>(status.st_size) - here;
}

}  // namespace

int FileChannel::OpenRead(const char* name) {
    Close();
    file = OpenFileForReading(name);
    if (file) {
        const std::int64_t end = OpenFileSize(file);
        // A size that cannot be measured is stored as 0; a larger size keeps only its low 32 bits.
        size = end < 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(end));
    }
    return file ? 1 : 0;
}

void FileChannel::Close() {
    if (file) std::fclose(file);
    file = nullptr;
    // With size and position both 0, a closed channel reports its end in ChannelAtEnd.
    size = 0;
    position = 0;
}

bool ReadTextLine(std::FILE* file, std::string& line, std::size_t limit, std::int32_t& consumed) {
    line.clear();
    consumed = 0;
    int c = 0;
    bool any = false;
    // The limit is tested before getc, so a byte past it stays in the file. For "ab\r\n" the line
    // is "ab" and consumed is 4.
    while ((limit == 0 || line.size() < limit) && (c = std::getc(file)) != EOF) {
        any = true;
        ++consumed;
        if (c == '\n') {
            // Only a '\r' right before the '\n' is dropped; one elsewhere stays in the line.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    return any;
}

BasicNumber OpenFileChannel(BasicNumber channel, const BasicString& name, BasicNumber mode) {
    FileChannel& ch = Channel(channel);
    ch.Close();
    // Any nonzero mode opens for reading and measures the size; 0 opens for writing with size 0. A
    // file that will not open gives 0 rather than an error.
    if (mode != 0) {
        ch.OpenRead(name.CStr());
    } else {
        ch.file = OpenFileForWriting(name.CStr());
    }
    return ch.file ? 1 : 0;
}

void CloseFileChannel(BasicNumber channel) { Channel(channel).Close(); }

void CloseAllChannels() {
    // Closes from the highest channel down.
    for (int i = kFileChannelCount - 1; i >= 0; --i) gFileChannels[i].Close();
}

BasicNumber ChannelAtEnd(BasicNumber channel) {
    FileChannel& ch = Channel(channel);
    // The comparison is unsigned, so a wrapped position still counts. A writing channel's size is
    // 0, so it always reports its end.
    return static_cast<std::uint32_t>(ch.position) >= static_cast<std::uint32_t>(ch.size) ? 1 : 0;
}

void WriteChannelByte(BasicNumber channel, BasicNumber value) {
    WriteLittleEndian(channel, conv::ToUInt(static_cast<double>(value)), 1);
}

void WriteChannelWord(BasicNumber channel, BasicNumber value) {
    WriteLittleEndian(channel, conv::ToUInt(static_cast<double>(value)), 2);
}

void WriteChannelLong(BasicNumber channel, BasicNumber value) {
    WriteLittleEndian(channel, conv::ToUInt(static_cast<double>(value)), 4);
}

void WriteChannelDouble(BasicNumber channel, BasicNumber value) {
    // The double's bit pattern is copied whole and put out in the byte order HalfShift gives, so
    // ReadChannelDouble rebuilds the same value.
    double wide = static_cast<double>(value);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &wide, sizeof bits);
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits >> HalfShift(i));
    WriteItem(channel, b, sizeof b);
}

void WriteChannelString(BasicNumber channel, const BasicString& text) {
    WriteItem(channel, text.CStr(), static_cast<std::size_t>(text.Length()));
}

void WriteChannelLine(BasicNumber channel, const BasicString& text) {
    std::string line(text.CStr(), static_cast<std::size_t>(text.Length()));
    // Lines always end in CR LF and go out in a single write.
    line += "\r\n";
    WriteItem(channel, line.data(), line.size());
}

void WriteChannelNumberLine(BasicNumber channel, BasicNumber value) {
    WriteChannelLine(channel, NumberToString(static_cast<double>(value)));
}

BasicNumber ReadChannelByte(BasicNumber channel) { return static_cast<BasicNumber>(ReadLittleEndian(channel, 1)); }

BasicNumber ReadChannelWord(BasicNumber channel) { return static_cast<BasicNumber>(ReadLittleEndian(channel, 2)); }

BasicNumber ReadChannelLong(BasicNumber channel) { return static_cast<BasicNumber>(ReadLittleEndian(channel, 4)); }

BasicNumber ReadChannelDouble(BasicNumber channel) {
    std::uint8_t b[8];
    ReadItem(channel, b, sizeof b);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(b[i]) << HalfShift(i);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return static_cast<BasicNumber>(value);
}

BasicString ReadChannelLine(BasicNumber channel) {
    FileChannel& ch = Channel(channel);
    std::string line;
    std::int32_t consumed = 0;
    // A read with no byte left raises kFileIo. consumed includes the line ending, so position
    // keeps pace with the file.
    if (!ch.file || !ReadTextLine(ch.file, line, kChannelLineLimit, consumed)) RaiseRuntimeError(errcode::kFileIo);
    Advance(ch, static_cast<std::uint32_t>(consumed));
    return BasicString(line.c_str());
}

BasicNumber ReadChannelLineNumber(BasicNumber channel) { return ReadChannelLine(channel).ToNumber(); }

BasicString ReadChannelBytes(BasicNumber channel, BasicNumber count) {
    FileChannel& ch = Channel(channel);
    // Counts below 1, and NaN, return an empty text without reading or moving position.
    if (!(count >= 1)) return BasicString();
    std::int64_t n = conv::ToInt64(static_cast<double>(count));
    // A count beyond the file's end fails before anything is allocated for it.
    if (!ch.file || n > BytesLeft(ch.file)) {
        // Position is advanced by the count before the error is raised, as a read of that count
        // would have done.
        Advance(ch, static_cast<std::uint32_t>(n));
        RaiseRuntimeError(errcode::kFileIo);
    }
    // One extra zero byte ends the text handed to BasicString.
    std::vector<char> bytes(static_cast<std::size_t>(n) + 1, 0);
    ReadItem(channel, bytes.data(), static_cast<std::size_t>(n));
    return BasicString(bytes.data());
}
