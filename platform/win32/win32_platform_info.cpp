// The desktop's answers to the platform queries: its name, and whether the
// OpenGL driver has an extension ("GLEXT:" and the extension's name, answered
// "1" or "0"; the key arrives upper-cased, so the name is compared without
// regard to case).  The desktop has no device identity, model or battery
// reading of its own: those keys answer "NO_DATA".
#include <cctype>
#include <cstring>
#include <string>

#include "platform/platform_roles.h"
#include "platform/win32/gl/gl_extensions.h"

bool PlatformAnswer(const char* key, BasicString& answer) {
    if (key[0] == 0) {
        answer.AssignText("WIN32");
        return true;
    }
    if (std::strncmp(key, "GLEXT:", 6) == 0) {
        std::string lists = ExtensionLists();
        for (char& c : lists) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        answer.AssignText(IsExtensionInList(lists.c_str(), key + 6) ? "1" : "0");
        return true;
    }
    return false;
}
