// Loading an object slot from a file: a binary or text object file gives the
// slot one mesh; a scene file gives it a mesh per object and a texture list.
//
// A scene file is an INI file whose first four bytes are ";DDW" (a comment to
// the INI reader, the tag to the loader):
//   [textures] count=N, 1..N = picture files (BMP or PNG)
//   [objects]  count=M, 1..M = object files, 1ta/1tb.. = texture numbers A and
//              B of each object, counted from 1
// Section and key names are found without regard to letter case; a missing
// number reads as 0.  File names are relative to the scene file's folder (up to
// its last '/' or '\'), and each is resolved through the media archive, so the
// scene, its objects and its pictures may all come from the packed archive.
// An object that cannot be found or read leaves an empty mesh in its place
// and a picture that cannot be read is skipped.  A scene fails only when its
// objects together pass kMaxSceneItems items, each frame counting
// kSceneFrameItems items besides its own (a frame's record takes the room of
// that many): the objects are all read before any is made ready to draw, the
// first one past the budget ends the load with a log line naming the scene,
// and the object loader empties the slot, so a scene that names a large
// object many times costs no more than the budget.  Each file is read once
// in a load however often the scene names it (a file on disk is told by its
// device and file number, a member of the archive by what the archive looks
// it up by): a later name of it takes a copy of the mesh the first read gave,
// or stays empty when the reader refused the file.  On the
// software-drawing builds pictures are decoded into a surface and dropped at
// once, and every texture-list entry holds -1; drawing uses the texture the
// drawing command binds.
//
// Names from a scene file never lead outside what it may reach: an absolute
// name is refused, and so is a name whose ".." steps climb out of the working
// folder (for a scene in a relative folder) or above the scene's own folder
// (for a scene elsewhere, such as one extracted from the archive).  A ".."
// that stays inside is kept.  Each count is cut to kMaxSceneEntries.  The
// scene file handed in is parsed as it is, without resolving its name again:
// a scene extracted from the archive would otherwise be deleted by its own
// resolution.
#pragma once

#include <cstdint>
#include <string>

#include "objects3d/revovavi3d.h"

inline constexpr int kMaxSceneEntries = 4096;
inline constexpr std::int64_t kMaxSceneItems = std::int64_t{1} << 22;
inline constexpr std::int64_t kSceneFrameItems = 16;

// Fills the emptied slot from the scene file: 1, or 0 when its objects pass
// the budget (the slot then holds what was read, for the caller to empty).
int LoadScene(const char* sceneName, ObjectSlot& slot, std::uint32_t colourKey);

struct RgbaImage;
// A picture of a scene's texture list made a texture of the program's drawing:
// its number, or -1 when nothing of it is kept (the software-drawing programs
// make a surface of it as a texture would be and drop it).  Each program's
// drawing side defines it.
std::int32_t MakeSceneTexture(const RgbaImage& image, std::uint32_t colourKey);
// Gives back a texture that MakeSceneTexture made; -1 (and 0) name none.
// Defined beside it.
void FreeSceneTexture(std::int32_t texture);

// The folder of a file name: up to and including its last '/' or '\', empty
// when it has neither.
std::string SceneFolderOf(const char* sceneName);

// The name to resolve for a name from a scene in folder: folder + name; false
// when the name is refused.
bool SceneFileName(const std::string& folder, const char* name, std::string& composed);
