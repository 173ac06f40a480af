// The desktop's loading of libraries by name (see library_loader.h), and its
// body of the registry's opening step.
#include "host/win32/library_loader.h"

#include <dlfcn.h>

#include <algorithm>

#include "host/win32/host_process.h"
#include "platform/platform_roles.h"

namespace win32host {
namespace {

bool EndsWith(const std::string& text, const char* end) {
    const std::string tail(end);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string ProgramFolder() {
    const std::string path = ProgramFilePath();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The files of one spelling of a name, in order (see library_loader.h).
void AddCandidates(std::string given, const std::string& programFolder, std::vector<std::string>& files) {
    for (char& c : given)
        if (c == '\\') c = '/';
    if (given.find('/') != std::string::npos) {
        files.push_back(given);
        return;
    }
    std::vector<std::string> forms{given};
    if (!EndsWith(given, ".so") && given.find(".so.") == std::string::npos) {
        std::string stem = given;
        // The desktop's own libraries end ".dll" in any letter case.
        if (stem.size() > 4 && EndsWith(LowerAscii(stem), ".dll")) stem.resize(stem.size() - 4);
        forms.push_back("lib" + stem + ".so");
        forms.push_back(stem + ".so");
    }
    if (!programFolder.empty())
        for (const std::string& form : forms) files.push_back(programFolder + "/" + form);
    for (const std::string& form : forms) files.push_back(form);
}

}  // namespace

std::vector<std::string> LibraryFileCandidates(const std::string& name, const std::string& programFolder) {
    std::vector<std::string> files;
    if (name.empty() || name.find('\0') != std::string::npos) return files;
    AddCandidates(name, programFolder, files);
    std::vector<std::string> lowered;
    AddCandidates(LowerAscii(name), programFolder, lowered);
    for (const std::string& file : lowered)
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    return files;
}

void* LoadLibraryByName(const std::string& name) {
    for (const std::string& file : LibraryFileCandidates(name, ProgramFolder())) {
        if (void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        ::dlerror();  // the loader's message of this try is of no use to the next
    }
    return nullptr;
}

}  // namespace win32host

// The desktop opens every library that a binding names, once, by the name as
// the program spelled it: the registry keeps the handle under the lowered
// name, null for a library that did not load.
bool OpenLibrary(const BasicString& name, void*& handle) {
    const std::string text(name.CStr(), static_cast<std::size_t>(name.Length()));
    handle = win32host::LoadLibraryByName(text);
    return true;
}
