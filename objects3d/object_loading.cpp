// Loading an object slot from an object file or a scene file (see
// object_loading.h).
#include "objects3d/object_loading.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "files/file_access.h"
#include "files/ini_file.h"
#include "files/media_archive.h"
#include "gfx2d/image_files.h"
#include "platform/graphics_context.h"
#include "objects3d/ddd_file.h"
#include "runtime/engine_log.h"
#include "runtime/engine_singletons.h"
#include "runtime/numeric_convert.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAbsolute(const char* name) {
    return IsSeparator(name[0]) || (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
}

// Walks the components of a path from depth: ".." one up, "." and empty ones
// nowhere, any other one down.  False as soon as it would climb above 0.
bool WalkStaysInside(const char* path, std::int64_t& depth) {
    const char* p = path;
    while (*p) {
        const char* end = p;
        while (*end && !IsSeparator(*end)) ++end;
        const std::size_t length = static_cast<std::size_t>(end - p);
        if (length == 2 && p[0] == '.' && p[1] == '.') {
            if (--depth < 0) return false;
        } else if (length > 0 && !(length == 1 && p[0] == '.')) {
            ++depth;
        }
        p = *end ? end + 1 : end;
    }
    return true;
}

// The number in a scene key's value, cut toward zero ("NO_DATA" gives 0).
std::int32_t SceneNumber(const IniFile& ini, const char* section, const char* key) {
    return conv::ToInt(static_cast<double>(IniGetValue(ini, section, key).ToNumber()));
}

// The count of a section: below 1 none, above kMaxSceneEntries cut.
std::int32_t SceneCount(const IniFile& ini, const char* sceneName, const char* section) {
    const std::int32_t n = SceneNumber(ini, section, "count");
    if (n < 1) return 0;
    if (n > kMaxSceneEntries) {
        LogFormat("%s: %s count %d cut to %d\n", sceneName, section, n, kMaxSceneEntries);
        return kMaxSceneEntries;
    }
    return n;
}

// The name of entry i of a section, composed with the scene's folder, or
// false when the name is refused.
bool SceneEntryName(const IniFile& ini, const std::string& folder, const char* section, int i,
                    std::string& composed) {
    char key[16];
    std::snprintf(key, sizeof key, "%d", i);
    const BasicString value = IniGetValue(ini, section, key);
    if (SceneFileName(folder, value.CStr(), composed)) return true;
    LogFormat("scene file name refused: %s\n", value.CStr());
    return false;
}

// The file to open for entry i of a section, or false.
bool ResolveSceneEntry(const IniFile& ini, const std::string& folder, const char* section, int i,
                       BasicString& found) {
    std::string composed;
    return SceneEntryName(ini, folder, section, i, composed) &&
           ResolveMediaFile(DataArchive, composed.c_str(), found) != 0;
}

// What tells one file from another within a scene load, known before the name
// is resolved, so that an archive member is not unpacked again: a file on
// disk by its device and file number (however the scene spells its name),
// any other name by the member of the archive it would be looked up as.
// onDisk tells which.  Empty when neither can be, and for the archive's last
// unpacked file, which the resolution deletes (its number may come again).
std::string SceneFileIdentity(const std::string& composed, bool& onDisk) {
    onDisk = false;
    if (std::FILE* file = OpenFileForReading(composed.c_str())) {
        onDisk = true;
        struct stat st {};
        const bool known = ::fstat(::fileno(file), &st) == 0;
        std::fclose(file);
        if (!known || (DataArchive && composed == DataArchive->tempName.CStr())) return std::string();
        return "file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    }
    return DataArchive ? "archive:" + ArchiveMemberKey(composed.c_str()) : std::string();
}

// Makes to hold what from holds, each array sized as a reader sizes it, with
// from's growth steps: a copy costs what a read of the file would.
template <typename T>
void CopyExactly(GrowArray<T>& to, const GrowArray<T>& from) {
    to.growStep = from.growStep;
    to.minCapacity = from.minCapacity;
    to.count = 0;
    if (from.count > 0) to.ReserveExact(from.count);
    for (std::int32_t i = 0; i < from.count; ++i) to.items[i] = from.items[i];
    to.count = from.count;
}

// A mesh as read from a file, copied into the emptied mesh to.
void CopyReadMesh(const MeshObject& from, MeshObject& to) {
    CopyExactly(to.colourTable, from.colourTable);
    CopyExactly(to.uList, from.uList);
    CopyExactly(to.vList, from.vList);
    CopyExactly(to.firstFrameTriangles, from.firstFrameTriangles);
    to.frames.growStep = from.frames.growStep;
    to.frames.minCapacity = from.frames.minCapacity;
    if (from.frames.count > 0) to.frames.ReserveExact(from.frames.count);
    for (std::int32_t f = 0; f < from.frames.count; ++f) {
        const MeshGroup& source = from.frames.items[f];
        MeshGroup& frame = to.frames.items[f];
        CopyExactly(frame.packed, source.packed);
        CopyExactly(frame.buildVertices, source.buildVertices);
        CopyExactly(frame.renderVertices, source.renderVertices);
        std::copy(source.offset, source.offset + 3, frame.offset);
        std::copy(source.scale, source.scale + 3, frame.scale);
        std::copy(source.centre, source.centre + 3, frame.centre);
        frame.radius = source.radius;
        to.frames.count = f + 1;
    }
    to.normalsReady = from.normalsReady;
}

// The 0-based texture index of key i + suffix: numbers above 0 count from 1.
std::int32_t SceneTextureIndex(const IniFile& ini, int i, const char* suffix) {
    char key[24];
    std::snprintf(key, sizeof key, "%d%s", i, suffix);
    const std::int32_t n = SceneNumber(ini, "objects", key);
    return n > 0 ? n - 1 : n;
}

// What a mesh costs a scene's budget: its items, and for each frame as many
// items as the room its record takes.
std::int64_t SceneCost(const MeshObject& mesh) {
    std::int64_t cost = 0;
    for (std::int32_t f = 0; f < mesh.frames.count; ++f) cost += mesh.frames.items[f].packed.count + kSceneFrameItems;
    return cost;
}

bool StartsWithSceneTag(const char* name) {
    std::FILE* file = OpenFileForReading(name);
    if (!file) return false;
    char tag[4];
    const std::size_t n = std::fread(tag, 1, sizeof tag, file);
    std::fclose(file);
    return n == sizeof tag && std::memcmp(tag, ";DDW", sizeof tag) == 0;
}

}  // namespace

std::string SceneFolderOf(const char* sceneName) {
    const char* end = nullptr;
    for (const char* p = sceneName; *p; ++p)
        if (IsSeparator(*p)) end = p + 1;
    return end ? std::string(sceneName, static_cast<std::size_t>(end - sceneName)) : std::string();
}

bool SceneFileName(const std::string& folder, const char* name, std::string& composed) {
    if (IsAbsolute(name)) return false;
    // How far a name may climb: down to the working folder from a folder
    // inside it, else not above the scene's own folder.
    std::int64_t depth = 0;
    if (IsAbsolute(folder.c_str()) || !WalkStaysInside(folder.c_str(), depth)) depth = 0;
    if (!WalkStaysInside(name, depth)) return false;
    composed = folder + name;
    return true;
}

int LoadScene(const char* sceneName, ObjectSlot& slot, std::uint32_t colourKey) {
    slot.loaded = 1;
    slot.scene = 1;
    IniFile ini;
    ini.LoadFile(sceneName);
    const std::string folder = SceneFolderOf(sceneName);

    const std::int32_t textures = SceneCount(ini, sceneName, "textures");
    slot.textureIds.Reserve(textures);
    for (std::int32_t i = 0; i < textures; ++i) slot.textureIds.Append(-1);
    for (std::int32_t i = 1; i <= textures; ++i) {
        BasicString found;
        if (!ResolveSceneEntry(ini, folder, "textures", i, found)) continue;
        RgbaImage image;
        if (!LoadImageFile(image, found.CStr(), colourKey)) continue;
        slot.textureIds.items[i - 1] = MakeSceneTexture(image, colourKey);
    }

    const std::int32_t objects = SceneCount(ini, sceneName, "objects");
    if (objects > 0) {
        slot.meshes.Reserve(objects);
        slot.meshes.count = objects;
    }
    // Every object is read before any is made ready to draw, so that a scene
    // past its budget is refused having held no more than what it read.  Each
    // file is read once: a later name of it takes a copy of what the first
    // read gave, which is nothing when the reader refused the file, so naming
    // a large file many times costs one read of it.
    std::unordered_map<std::string, std::int32_t> firstMeshOfFile;
    std::int64_t cost = 0;
    for (std::int32_t i = 1; i <= objects; ++i) {
        MeshObjectX& mesh = slot.meshes.items[i - 1];
        std::string composed;
        if (SceneEntryName(ini, folder, "objects", i, composed)) {
            bool onDisk = false;
            std::string identity = SceneFileIdentity(composed, onDisk);
            const auto known = identity.empty() ? firstMeshOfFile.end() : firstMeshOfFile.find(identity);
            if (known != firstMeshOfFile.end()) {
                CopyReadMesh(slot.meshes.items[known->second], mesh);
            } else {
                // A missing or bad file leaves the mesh empty.
                BasicString found;
                const int resolved = onDisk ? ResolveMediaFile(DataArchive, composed.c_str(), found)
                                            : ResolveArchiveMember(DataArchive, composed.c_str(), found);
                if (resolved) ReadDddFile(mesh, found.CStr(), false);
                if (!identity.empty()) firstMeshOfFile.emplace(std::move(identity), i - 1);
            }
        }
        mesh.sceneTextureA = SceneTextureIndex(ini, i, "ta");
        mesh.sceneTextureB = SceneTextureIndex(ini, i, "tb");
        cost += SceneCost(mesh);
        if (cost > kMaxSceneItems) {
            LogFormat("%s: objects past %lld items, scene not loaded\n", sceneName,
                      static_cast<long long>(kMaxSceneItems));
            return 0;
        }
    }
    for (std::int32_t i = 0; i < objects; ++i) {
        slot.meshes.items[i].BuildRenderData();
        slot.meshes.items[i].ComputeBounds();
    }
    ini.Save();
    ini.Release();
    return 1;
}

int Revovavi3D::LoadObject(const char* name, int slot) {
    ObjectSlot* s = Slot(slot);
    if (!s || !name) return 0;
    ResetSlot(slot);
    try {
        if (StartsWithSceneTag(name)) {
            if (LoadScene(name, *s, context2D ? context2D->SpriteColourKey() : OpenGLRevovavi::kDefaultSpriteKey))
                return 1;
            // A refused scene leaves the slot empty, as any refused object does.
            ResetSlot(slot);
            return 0;
        }
        s->meshes.Reserve(1);
        s->meshes.count = 1;
        MeshObjectX& mesh = s->meshes.items[0];
        if (ReadDddFile(mesh, name, false) != 1 || mesh.frames.count < 1 || mesh.frames.items[0].packed.count < 1) {
            mesh.Clear(1);
            return 0;
        }
        s->scene = 0;
        s->loaded = 1;
        mesh.BuildRenderData();
        mesh.ComputeBounds();
        return 1;
    } catch (const std::bad_alloc&) {
        ResetSlot(slot);
        LogLine("# malloc error");
        LogLine(name);
        return 0;
    }
}
