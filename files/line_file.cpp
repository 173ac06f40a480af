// The line file: selection with write-back, puts and gets by line number.
#include "files/line_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/file_access.h"
#include "files/file_channels.h"
#include "files/media_archive.h"
#include "runtime/engine_singletons.h"
#include "runtime/error_state.h"
#include "runtime/numeric_convert.h"
#include "runtime/string/number_text.h"

namespace {

// Casting to unsigned turns every negative line into a huge value, so one comparison rejects both
// ends: -1 becomes 4294967295 and fails, as does 256.
bool LineNumberInRange(int line) { return static_cast<unsigned>(line) < LineFile::kLines; }

// The line number of a command: truncated toward zero; NaN is no line at all
// (the plain conversion would take it as line 0), so it becomes -1, which is
// out of range as every negative number is.
int LineNumber(BasicNumber line) {
    if (std::isnan(static_cast<double>(line))) return -1;
    return conv::ToInt(static_cast<double>(line));
}

}  // namespace

LineFile::LineFile() : lines(kLines) {}

void LineFile::WriteBack() {
    if (name.Length() == 0 || dirty != 1) return;
    std::FILE* f = OpenFileForWriting(name.CStr());
    if (!f) return;
    for (std::int32_t i = 0; i <= lastLine; ++i) {
        std::fwrite(lines[i].CStr(), 1, static_cast<std::size_t>(lines[i].Length()), f);
        std::fwrite("\r\n", 1, 2, f);
    }
    std::fclose(f);
}

// Shrinks the lines back to exactly kLines, dropping the extra lines a longer file brought.
void LineFile::Clear() {
    lines.assign(kLines, BasicString());
    lastLine = 0;
    dirty = 0;
    name.AssignText("");
}

int LineFile::Select(const char* newName) {
    // The name may be this record's own text, which Clear empties.
    const std::string wanted = newName ? newName : "";
    // The same name, compared with case, keeps the current file and its changes. This holds even
    // after a failed load, since the name was already set, so a second get of a missing file
    // returns 0 with empty lines.
    if (newName && std::strcmp(newName, name.CStr()) == 0) return 0;
    WriteBack();
    Clear();
    if (!newName) return 0;

    // The name is set before the file is looked up, so a file that cannot be loaded is still
    // current, and a later put creates it under this name.
    name.AssignText(wanted.c_str());
    BasicString found;
    if (!ResolveMediaFile(DataArchive, wanted.c_str(), found)) {
        SetErrorCode(errcode::kFileIo);
        return 3;
    }
    std::FILE* f = OpenFileForReading(found.CStr());
    if (!f) {
        SetErrorCode(errcode::kFileIo);
        return 3;
    }
    std::string text;
    std::int32_t consumed = 0;
    std::size_t count = 0;
    // Lines past 255 are appended. lastLine ends as the index of the last line read, so an empty
    // file leaves it at 0.
    while (ReadTextLine(f, text, 0, consumed)) {
        if (count == lines.size()) lines.emplace_back();
        lines[count].AssignText(text.c_str());
        lastLine = static_cast<std::int32_t>(count);
        ++count;
    }
    std::fclose(f);
    return 0;
}

void LineFilePut(const char* name, int line, const char* text) {
    if (!LineNumberInRange(line)) {
        SetErrorCode(errcode::kBadChannel);
        return;
    }
    // The copy is needed because Select may clear or reload the lines that the text points into.
    const std::string copy = text;  // the text may be a line of the file itself
    gLineFile.Select(name);
    gLineFile.lines[line].AssignText(copy.c_str());
    // The lines between the old last line and this one stay empty and are written back as empty
    // lines.
    if (line > gLineFile.lastLine) gLineFile.lastLine = line;
    gLineFile.dirty = 1;
}

void LineFilePutText(const BasicString& name, BasicNumber line, const BasicString& text) {
    LineFilePut(name.CStr(), LineNumber(line), text.CStr());
}

void LineFilePutNumber(const BasicString& name, BasicNumber line, BasicNumber value) {
    LineFilePut(name.CStr(), LineNumber(line), NumberToString(static_cast<double>(value)).CStr());
}

void LineFileGet(const char* name, int line, BasicString& output) {
    if (!LineNumberInRange(line)) {
        output.AssignText("NO_DATA");
        SetErrorCode(errcode::kBadChannel);
        return;
    }
    if (gLineFile.Select(name) != 0) {
        output.AssignText("NO_FILE");
        return;
    }
    const BasicString& text = gLineFile.lines[line];
    std::int32_t n = text.Length();
    while (n > 0 && static_cast<unsigned char>(text.CStr()[n - 1]) < 32) --n;
    if (n == 0) {
        output.AssignText("NO_DATA");
        return;
    }
    output.AssignText(std::string(text.CStr(), static_cast<std::size_t>(n)).c_str());
}

BasicString CmdLineFileGet(const BasicString& name, BasicNumber line) {
    BasicString out;
    LineFileGet(name.CStr(), LineNumber(line), out);
    return out;
}

BasicNumber LineFileGetNumber(const BasicString& name, BasicNumber line) {
    return CmdLineFileGet(name, line).ToNumber();
}

// A null name writes back and clears, leaving no current file, so the next name given is always
// loaded.
void FlushLineFile() { gLineFile.Select(nullptr); }
