// A private folder for the files the engine makes on its own behalf (members
// extracted from the packed media archive).
//
// The shared temporary folder is writable by every user, so a predictable name
// there could be taken over beforehand (a link planted under it would send the
// write elsewhere).  The engine's temporary files therefore live in a folder
// of its own, made with mkdtemp (mode 0700) under the platform's temporary
// folder (TempFolderBase: $TMPDIR or /tmp on the handheld), are created
// only when the name is still free and never through a link, and the folder
// goes away with everything in it when it is removed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/string/basic_string.h"

// Names here are the program's (HostPathOf gives the host's path for each).
//
// Makes a new private folder; the empty text when none could be made.
BasicString MakePrivateTempFolder();

// Removes the folder and the entries in it (links themselves, never what they
// point at).  An empty path does nothing.
void RemovePrivateTempFolder(const char* folder);

// Creates the file (it must not exist yet, and is never followed as a link)
// with mode 0600 and writes the bytes; on any failure nothing of it is left.
bool WriteNewPrivateFile(const char* path, const std::uint8_t* data, std::size_t size);
