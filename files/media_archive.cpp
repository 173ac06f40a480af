// Media-archive records and the resolution of media names to files on disk or
// to members extracted from the packed archive.
//
// An extracted member is reported only when it is whole: a member whose stream
// is damaged, whose numbers do not fit the file, whose name is not a plain
// file name, or whose temporary file cannot be written counts as not found.
#include "files/media_archive.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/archive_codec.h"
#include "files/archive_directory.h"
#include "files/file_access.h"
#include "files/private_temp_folder.h"
#include "runtime/engine_log.h"
#include "runtime/engine_singletons.h"

namespace {

// The part after the last '/' or '\'.
const char* BaseName(const char* name) {
    const char* base = name;
    for (const char* p = name; *p; ++p) {
        if (*p == '/' || *p == '\\') base = p + 1;
    }
    return base;
}

// A name that can only ever mean a file inside the folder it is put in.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name) {
        if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
    }
    return true;
}

// "vdl" and two letters from the low bytes of the stored offset and size, then
// the member's name as stored.  The five letters in front could push a long
// member name past what a folder entry can hold; such a name keeps its end,
// where its extension is.
std::string TempFileName(const ArchiveEntry& entry) {
    constexpr std::size_t kLongestEntry = NAME_MAX;
    std::string name = "vdl";
    name += static_cast<char>('A' + (static_cast<std::uint32_t>(entry.offset) & 0xFF) % 26);
    name += static_cast<char>('A' + (static_cast<std::uint32_t>(entry.size) & 0xFF) % 26);
    std::size_t room = kLongestEntry - name.size();
    return name + (entry.name.size() > room ? entry.name.substr(entry.name.size() - room) : entry.name);
}

bool OpensForReading(const char* name) {
    std::FILE* f = OpenFileForReading(name);
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Unpacks the member found in the archive and writes it to a new file in the
// record's private folder; the file's name, or the empty text.
BasicString ExtractMember(MediaArchive& archive, std::FILE* file, const ArchiveEntry& entry) {
    StoredBytes stored;
    if (!IsPlainFileName(entry.name) || !ReadArchiveMember(file, entry, stored)) return BasicString();
    ArchiveCodec codec;
    codec.mode = ArchiveCodec::kLzoMode;
    codec.Decode(stored.data.get(), static_cast<std::int32_t>(stored.size));
    if (codec.Failed()) return BasicString();

    if (archive.tempFolder.Length() == 0) archive.tempFolder = MakePrivateTempFolder();
    if (archive.tempFolder.Length() == 0) return BasicString();
    std::string path = std::string(archive.tempFolder.CStr()) + "/" + TempFileName(entry);
    if (!WriteNewPrivateFile(path.c_str(), codec.output, static_cast<std::size_t>(codec.outputLength)))
        return BasicString();
    return BasicString(path.c_str());
}

}  // namespace

MediaArchive::~MediaArchive() { RemovePrivateTempFolder(tempFolder.CStr()); }

void MediaArchive::Reset() {
    enabled = 1;
    if (tempName.Length() > 0) RemoveFile(tempName.CStr());
    RemovePrivateTempFolder(tempFolder.CStr());
    archivePath.AssignText("");
    tempName.AssignText("");
    tempFolder.AssignText("");
}

int ResolveMediaFile(MediaArchive* archive, const BasicString& request, BasicString& output) {
    return ResolveMediaFile(archive, request.CStr(), output);
}

namespace {

// ResolveMediaFile, consulting the disk only when onDisk is set.
int Resolve(MediaArchive* archive, const char* request, BasicString& output, bool onDisk) {
    // The request may live in output's own buffer.
    const std::string requested = request ? request : "";
    if (archive && archive->tempName.Length() > 0) {
        RemoveFile(archive->tempName.CStr());
        archive->tempName.AssignText("");
    }
    if (requested.empty()) {
        output.AssignText("");
        return 0;
    }
    if (onDisk && OpensForReading(requested.c_str())) {
        output.AssignText(requested.c_str());
        return 1;
    }
    if (!archive || archive->enabled == 0) {
        LogFormat("can't open(0): %s\n", requested.c_str());
        return 0;
    }
    if (archive->archivePath.Length() == 0) {
        archive->enabled = 0;
        LogFormat("can't open(2): %s\n", requested.c_str());
        return 0;
    }
    std::FILE* file = OpenFileForReading(archive->archivePath.CStr());
    if (!file) {
        archive->enabled = 0;
        LogFormat("can't open(1): %s\n", requested.c_str());
        return 0;
    }

    ArchiveEntry entry;
    ArchiveLookup lookup = FindArchiveEntry(file, BaseName(requested.c_str()), entry);
    if (lookup == ArchiveLookup::BadMagic) {
        archive->enabled = 0;
        std::fclose(file);
        return 0;
    }
    BasicString extracted;
    if (lookup == ArchiveLookup::Found) extracted = ExtractMember(*archive, file, entry);
    std::fclose(file);
    if (extracted.Length() == 0) {
        output.AssignText("");
        LogFormat("can't open(3): %s\n", requested.c_str());
        return 0;
    }
    archive->tempName.Assign(extracted);
    output.Assign(extracted);
    return 1;
}

}  // namespace

int ResolveMediaFile(MediaArchive* archive, const char* request, BasicString& output) {
    return Resolve(archive, request, output, true);
}

int ResolveArchiveMember(MediaArchive* archive, const char* request, BasicString& output) {
    return Resolve(archive, request, output, false);
}

std::string ArchiveMemberKey(const char* request) {
    std::string key = BaseName(request ? request : "");
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

void SetMediaArchivePaths(const BasicString& dataArchivePath, const BasicString& musicArchivePath) {
    // Copies first: a path may be a record's own, which Reset empties.
    const BasicString dataPath(dataArchivePath);
    const BasicString musicPath(musicArchivePath);
    if (DataArchive) {
        DataArchive->Reset();
        DataArchive->archivePath.Assign(dataPath);
    }
    if (MusicArchive) {
        MusicArchive->Reset();
        MusicArchive->archivePath.Assign(musicPath);
    }
}
