// INI files: sections of key and value pairs held in memory.
//
// The INI commands of the BASIC program work on one global IniFile, which is
// saved when another file is opened into it and when the process exits; other
// parts of the engine (the scene loader) load, query and save IniFiles of
// their own.  Section and key names keep the case they were written in, and
// every lookup compares them without regard to ASCII letter case, taking the
// first match.  Saved files have "\r\n" line ends and no blank lines or
// comments.
#pragma once

#include <cstdint>

#include "files/grow_array.h"
#include "runtime/string/basic_string.h"

struct IniPair {
    BasicString key;
    BasicString value;
};

class IniKeyArray : public GrowArray<IniPair> {
public:
    using GrowArray<IniPair>::GrowArray;
};

struct IniSection {
    BasicString name;
    IniKeyArray keys;
};

class IniFile {
public:
    // Empties the INI and parses the named file into it.  The name is resolved
    // through the data archive, and the caller's text becomes the file that was
    // read (the name itself, or a member extracted from the archive); the INI
    // is saved to the name as the caller gave it.
    void Load(BasicString& fileName);
    // Empties the INI and parses the file of this name as it is, without the
    // archive (for a file that was already resolved, such as a member
    // extracted from it, which another resolution would delete).  The INI
    // takes the path as its name.
    void LoadFile(const char* path);
    // Writes the INI to its name when it was changed and has a name.
    void Save();
    // Releases the name and the sections.
    void Release();

    GrowArray<IniSection> sections;
    BasicString name;
    std::uint8_t dirty = 0;
};

// The INI of the BASIC program: built before the program starts, saved when
// changed and released when the process exits (IniClose).
extern IniFile gIniFile;

// The value of the first matching key of the first matching section, or
// "NO_DATA".
BasicString IniGetValue(const IniFile& ini, const char* section, const char* key);
BasicString IniGetValue(const IniFile& ini, const BasicString& section, const BasicString& key);

void IniOpen(const BasicString& fileName);
BasicString IniGet(const BasicString& section, const BasicString& key);
void IniPut(const BasicString& section, const BasicString& key, const BasicString& value);
void IniClose();
