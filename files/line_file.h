// The line file: a text file handled as an array of lines by line number.
//
// The engine keeps one such file in memory, the current one.  Naming another
// file writes the current one back when it was changed and loads the new one;
// program exit writes back the last one.  The program reaches lines 0 to 255;
// lines a loaded file has beyond those are kept and written back with it, and
// lines are kept whole whatever their length.  Errors set the error code (7
// for a bad line number, 3 for a file that cannot be loaded) and the program
// goes on.
#pragma once

#include <cstdint>
#include <vector>

#include "config/build_constants.h"
#include "runtime/string/basic_string.h"

class LineFile {
public:
    static constexpr int kLines = 256;

    LineFile();

    // Makes the named file current (null: none): 0 when it is current, 3 when
    // it could not be loaded (it is current all the same, with empty lines).
    int Select(const char* newName);

    // The current file's name as the program wrote it; empty when none.
    BasicString name;
    // Lines 0 to 255 always exist; a loaded file may bring more.
    std::vector<BasicString> lines;
    // The highest line index that is written back.
    std::int32_t lastLine = 0;
    std::uint8_t dirty = 0;

private:
    void WriteBack();
    void Clear();
};

// The line file of the program: built before the program starts, written back
// when the process exits.
extern LineFile gLineFile;

void LineFilePut(const char* name, int line, const char* text);
void LineFilePutText(const BasicString& name, BasicNumber line, const BasicString& text);
void LineFilePutNumber(const BasicString& name, BasicNumber line, BasicNumber value);
// Sets output to the line's text, "NO_FILE" or "NO_DATA".
void LineFileGet(const char* name, int line, BasicString& output);
BasicString CmdLineFileGet(const BasicString& name, BasicNumber line);
BasicNumber LineFileGetNumber(const BasicString& name, BasicNumber line);
// Writes the current file back when it was changed and clears the line file.
void FlushLineFile();
