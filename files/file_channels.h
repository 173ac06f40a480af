// The eight numbered file channels of the BASIC program, and the line reader
// that the channels, the line file and the INI loader share.
//
// A channel is empty, open for reading or open for writing; files are read from
// their start and written from empty, with no seeking.  Numbers keep the
// handheld's byte order, so that files written on one program read back on the
// others: integers little-endian, a BASIC number as an 8-byte double which the
// handheld writes with its more significant 32-bit half first (each half least
// significant byte first) and the other programs wholly least significant byte
// first.  A bad channel number ends the program with error 7, a failed or
// short read or write with error 3.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

struct FileChannel {
    std::FILE* file = nullptr;
    std::int32_t size = 0;      // measured when opened for reading; 0 for writing
    std::int32_t position = 0;  // bytes consumed by reads since the open

    // Closes what the record had, then opens the name (resolved without regard
    // to case) for reading: 1 when a file opened, else 0.
    int OpenRead(const char* name);
    // Closes the file, if any, and clears the record.
    void Close();
};

inline constexpr int kFileChannelCount = 8;
// The channel table: built before the program starts, closed from 7 down to 0
// when the process exits.
extern FileChannel gFileChannels[kFileChannelCount];

// The longest line ReadChannelLine hands out at once; longer lines come in
// pieces of this size.
inline constexpr std::size_t kChannelLineLimit = 1024;

// Reads one line from the file's current position: the bytes up to the next
// '\n' (which is consumed), without a '\r' right before it; the last line may
// lack its '\n'.  With a limit, at most that many bytes are taken and the rest
// of a longer line is left for the next read; 0 takes whole lines.  False when
// no byte was left.  consumed tells how many bytes were taken from the file.
bool ReadTextLine(std::FILE* file, std::string& line, std::size_t limit, std::int32_t& consumed);

BasicNumber OpenFileChannel(BasicNumber channel, const BasicString& name, BasicNumber mode);
void CloseFileChannel(BasicNumber channel);
void CloseAllChannels();
BasicNumber ChannelAtEnd(BasicNumber channel);

void WriteChannelByte(BasicNumber channel, BasicNumber value);
void WriteChannelWord(BasicNumber channel, BasicNumber value);
void WriteChannelLong(BasicNumber channel, BasicNumber value);
void WriteChannelDouble(BasicNumber channel, BasicNumber value);
void WriteChannelString(BasicNumber channel, const BasicString& text);
void WriteChannelLine(BasicNumber channel, const BasicString& text);
void WriteChannelNumberLine(BasicNumber channel, BasicNumber value);

BasicNumber ReadChannelByte(BasicNumber channel);
BasicNumber ReadChannelWord(BasicNumber channel);
BasicNumber ReadChannelLong(BasicNumber channel);
BasicNumber ReadChannelDouble(BasicNumber channel);
BasicString ReadChannelLine(BasicNumber channel);
BasicNumber ReadChannelLineNumber(BasicNumber channel);
BasicString ReadChannelBytes(BasicNumber channel, BasicNumber count);
