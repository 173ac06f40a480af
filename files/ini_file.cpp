// INI files: loading, saving, lookups and the INI commands on the global INI.
//
// Lines are read whole, so a long value survives a load and a save.
#include "files/ini_file.h"

#include <cstdio>
#include <string>

#include "files/file_access.h"
#include "files/file_channels.h"
#include "files/media_archive.h"
#include "files/wildcard.h"
#include "runtime/engine_singletons.h"

namespace {

// CR and LF count as blanks, so a line end left on a line is skipped like a space.
bool IsBlank(char c) { return c == '\t' || c == ' ' || c == '\r' || c == '\n'; }

// Returns the first non-blank index at or after i, or line.size() when only blanks remain; callers
// test for that value to find an empty rest.
std::size_t SkipBlanks(const std::string& line, std::size_t i) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    return i;
}

// Returns the first section whose name matches without regard to letter case, so a later duplicate
// loaded from a file is never reached; index is set only when a section is found.
IniSection* FindSection(GrowArray<IniSection>& sections, const char* name, std::int32_t* index = nullptr) {
    for (std::int32_t i = 0; i < sections.count; ++i) {
        if (EqualNoCase(sections[i].name.CStr(), name)) {
            if (index) *index = i;
            return &sections[i];
        }
    }
    return nullptr;
}

// Returns the index of the first key that matches without regard to letter case, or -1 when there
// is none.
std::int32_t FindKey(const IniKeyArray& keys, const char* key) {
    for (std::int32_t i = 0; i < keys.count; ++i) {
        if (EqualNoCase(keys[i].key.CStr(), key)) return i;
    }
    return -1;
}

// One line of an INI file, added to the pending section or closing it.  The
// line ends at its first NUL byte, as a text does: what follows is not read.
void ParseLine(const std::string& whole, IniSection& pending, GrowArray<IniSection>& sections) {
    const std::string line = whole.substr(0, whole.find('\0'));
    std::size_t i = SkipBlanks(line, 0);
    // Blank lines and lines whose first non-blank character is ';' are comments.
    if (i == line.size() || line[i] == ';') return;
    if (line[i] == '[') {
        // A header closes the pending section only when it has keys, so a section without keys is
        // never kept; resetting count instead of releasing keeps the key texts' buffers for reuse.
        if (pending.keys.count > 0) {
            sections.Append(pending);
            pending.keys.count = 0;
        }
        std::size_t start = SkipBlanks(line, i + 1);
        std::size_t end = start;
        while (end < line.size() && !IsBlank(line[end]) && line[end] != '=') ++end;
        if (end > start && line[end - 1] == ']') --end;
        if (end > start) pending.name.AssignText(line.substr(start, end - start).c_str());
        return;
    }
    std::size_t keyEnd = i;
    while (keyEnd < line.size() && line[keyEnd] != '=' && !IsBlank(line[keyEnd])) ++keyEnd;
    std::size_t at = SkipBlanks(line, keyEnd);
    if (at == line.size() || line[at] != '=') return;
    std::size_t valueStart = SkipBlanks(line, at + 1);
    if (valueStart == line.size()) return;
    std::size_t valueEnd = line.size();
    while (valueEnd > valueStart && static_cast<unsigned char>(line[valueEnd - 1]) < 32) --valueEnd;
    IniPair pair;
    pair.key.AssignText(line.substr(i, keyEnd - i).c_str());
    pair.value.AssignText(line.substr(valueStart, valueEnd - valueStart).c_str());
    pending.keys.Append(pair);
}

}  // namespace

void IniFile::Load(BasicString& fileName) {
    const BasicString asked(fileName);
    BasicString found;
    // fileName is changed to the resolved path, so the caller sees where the file was read from.
    if (ResolveMediaFile(DataArchive, asked, found)) fileName.Assign(found);
    LoadFile(fileName.CStr());
    // A file found in the archive is read from its temporary copy but belongs
    // to the name the program asked for.
    name.Assign(asked);
}

void IniFile::LoadFile(const char* path) {
    // Everything from an earlier load is dropped first; when the file cannot be opened, the INI
    // stays empty and is named after path.
    dirty = 0;
    sections.Release();
    sections.growStep = 16;
    sections.minCapacity = 8;
    name.AssignText(path);

    FileChannel reader;
    if (!reader.OpenRead(path)) return;
    IniSection pending;
    pending.keys.growStep = 32;
    pending.keys.minCapacity = 32;
    std::string line;
    std::int32_t consumed = 0;
    while (ReadTextLine(reader.file, line, 0, consumed)) ParseLine(line, pending, sections);
    // The last section has no following header to close it.
    if (pending.keys.count > 0) sections.Append(pending);
    reader.Close();
}

void IniFile::Save() {
    // Writes only after a change and only when there is a name; each section becomes a header
    // followed by key=value lines with CRLF ends, in array order.
    if (dirty != 1 || name.Length() == 0) return;
    std::FILE* f = OpenFileForWriting(name.CStr());
    if (!f) return;
    std::string text;
    for (std::int32_t s = 0; s < sections.count; ++s) {
        const IniSection& section = sections[s];
        text += "[";
        text += section.name.CStr();
        text += "]\r\n";
        for (std::int32_t k = 0; k < section.keys.count; ++k) {
            const IniPair& pair = section.keys[k];
            text += pair.key.CStr();
            text += "=";
            text += pair.value.CStr();
            text += "\r\n";
        }
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void IniFile::Release() {
    name.AssignText("");
    sections.Release();
}

// Only the first section of that name is searched; a key missing there gives "NO_DATA" even when a
// later section of the same name holds it.
BasicString IniGetValue(const IniFile& ini, const char* section, const char* key) {
    for (std::int32_t i = 0; i < ini.sections.count; ++i) {
        const IniSection& s = ini.sections[i];
        if (!EqualNoCase(s.name.CStr(), section)) continue;
        std::int32_t k = FindKey(s.keys, key);
        return k < 0 ? BasicString("NO_DATA") : BasicString(s.keys[k].value);
    }
    return BasicString("NO_DATA");
}

BasicString IniGetValue(const IniFile& ini, const BasicString& section, const BasicString& key) {
    return IniGetValue(ini, section.CStr(), key.CStr());
}

void IniOpen(const BasicString& fileName) {
    if (gIniFile.dirty) gIniFile.Save();
    // Load rewrites its argument with the resolved path, so it is given a copy.
    BasicString copy(fileName);
    gIniFile.Load(copy);
}

BasicString IniGet(const BasicString& section, const BasicString& key) { return IniGetValue(gIniFile, section, key); }

void IniPut(const BasicString& section, const BasicString& key, const BasicString& value) {
    GrowArray<IniSection>& sections = gIniFile.sections;
    // An empty key removes the whole first matching section; RemoveAt moves the last section into
    // its place, so the saved order changes.
    if (key.Length() == 0) {
        std::int32_t index = 0;
        if (FindSection(sections, section.CStr(), &index)) {
            sections.RemoveAt(index);
            gIniFile.dirty = 1;
        }
        return;
    }
    IniSection* s = FindSection(sections, section.CStr());
    if (!s) {
        IniSection added;
        added.name.Assign(section);
        sections.Append(added);
        // Append may move the block, so the new section is found by its index after the append.
        s = &sections[sections.count - 1];
    }
    std::int32_t k = FindKey(s->keys, key.CStr());
    // An empty value deletes an existing key; otherwise the value is replaced, or a new pair is
    // appended.
    if (k >= 0 && value.Length() == 0) {
        s->keys.RemoveAt(k);
    } else if (k >= 0) {
        s->keys[k].value.Assign(value);
    } else {
        s->keys.Append(IniPair{key, value});
    }
    gIniFile.dirty = 1;
}

// Saves any pending change (Save checks dirty itself), then empties the global INI; file_statics
// also runs this at process exit.
void IniClose() {
    gIniFile.Save();
    gIniFile.Release();
}
