// The extension entry points and the extension-name test (see
// gl_extensions.h).
#include "platform/win32/gl/gl_extensions.h"

#include <cstring>

#include "host/win32/desktop_window.h"

// The single record that LoadGlEntryPoints and LoadFramebufferEntryPoints fill.
GlEntryPoints gGl;

namespace {

// One entry: where its pointer lives and its name.
struct Entry {
    // The address of one gGl pointer member, written through as a void*.
    void** slot;
    const char* name;
};

// Lets one loop write any function-pointer type; this relies on the platform storing function
// pointers like void*.
template <typename F>
void** Slot(F& pointer) {
    return reinterpret_cast<void**>(&pointer);
}

// Looks every entry up when the extension is in the list; keeps them only when
// all were found.
bool LoadGroup(const char* extensions, const char* extension, const Entry* entries, std::size_t count,
               EntryPointLookup lookup) {
    // Clearing first means a group that is absent or fails on a later load ends null even if an
    // earlier load filled it.
    for (std::size_t i = 0; i < count; ++i) *entries[i].slot = nullptr;
    // A null list, a null lookup or an extension missing from the list returns false with every
    // pointer of the group null.
    if (!extensions || !lookup || !IsExtensionInList(extensions, extension)) return false;
    bool all = true;
    for (std::size_t i = 0; i < count; ++i) {
        *entries[i].slot = lookup(entries[i].name);
        if (!*entries[i].slot) all = false;
    }
    // A partly found group is rolled back, so a caller never sees some pointers of a group set and
    // others null.
    if (!all)
        for (std::size_t i = 0; i < count; ++i) *entries[i].slot = nullptr;
    return all;
}

}  // namespace

// For the list "AB A" and name "A", the first hit at 0 starts the list but is followed by 'B'.
// Searching again from one character on finds index 3, which follows a blank and ends the list, so
// the result is 1.
int IsExtensionInList(const char* list, const char* name) {
    if (!list || !name || !*name) return 0;
    const std::size_t length = std::strlen(name);
    for (const char* hit = std::strstr(list, name); hit; hit = std::strstr(hit + 1, name)) {
        // hit[-1] is read only when hit is past the start, thanks to the short-circuit.
        const bool starts = hit == list || hit[-1] == ' ';
        const bool ends = hit[length] == ' ' || hit[length] == 0;
        if (starts && ends) return 1;
    }
    return 0;
}

// The window-system list needs no context; GL_EXTENSIONS is read only when ContextExists reports
// one.
int HasGlExtension(const char* name) {
    if (IsExtensionInList(win32host::WindowSystemExtensions(), name)) return 1;
    if (!win32host::ContextExists()) return 0;
    return IsExtensionInList(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

std::string ExtensionLists() {
    std::string lists = win32host::WindowSystemExtensions();
    const char* gl = win32host::ContextExists() ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
    // The blank is added only when the GL list is there.
    if (gl) lists += std::string(" ") + gl;
    return lists;
}

// Reads the leading "major.minor" digits: "1.4.0" gives 1 and 4, "4.5 (Compatibility Profile)"
// gives 4 and 5. Each number stops growing once it reaches 1000, so a fifth digit of major is left
// in place, fails the '.' test and gives false.
bool VersionAtLeast(const char* version, int major, int minor) {
    if (!version) return false;
    int a = 0, b = 0;
    const char* p = version;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9' && a < 1000) a = a * 10 + (*p++ - '0');
    // The character after the major digits must be '.', and p moves past it.
    if (*p++ != '.') return false;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9' && b < 1000) b = b * 10 + (*p++ - '0');
    return a > major || (a == major && b >= minor);
}

// The arrays only pair addresses in gGl with names for LoadGroup. Each group is loaded all or
// nothing under its own extension name.
void LoadGlEntryPoints(const char* extensions, EntryPointLookup lookup, const char* version) {
    const Entry multitexture[] = {
        {Slot(gGl.glActiveTextureARB), "glActiveTextureARB"},
        {Slot(gGl.glMultiTexCoord2fARB), "glMultiTexCoord2fARB"},
        {Slot(gGl.glClientActiveTextureARB), "glClientActiveTextureARB"},
    };
    const Entry buffers[] = {
        {Slot(gGl.glGenBuffersARB), "glGenBuffersARB"},
        {Slot(gGl.glBindBufferARB), "glBindBufferARB"},
        {Slot(gGl.glBufferDataARB), "glBufferDataARB"},
        {Slot(gGl.glDeleteBuffersARB), "glDeleteBuffersARB"},
        {Slot(gGl.glMapBufferARB), "glMapBufferARB"},
        {Slot(gGl.glUnmapBufferARB), "glUnmapBufferARB"},
        {Slot(gGl.glGetBufferParameterivARB), "glGetBufferParameterivARB"},
    };
    const Entry shaders[] = {
        {Slot(gGl.glCreateProgramObjectARB), "glCreateProgramObjectARB"},
        {Slot(gGl.glDeleteObjectARB), "glDeleteObjectARB"},
        {Slot(gGl.glCreateShaderObjectARB), "glCreateShaderObjectARB"},
        {Slot(gGl.glShaderSourceARB), "glShaderSourceARB"},
        {Slot(gGl.glCompileShaderARB), "glCompileShaderARB"},
        {Slot(gGl.glGetObjectParameterivARB), "glGetObjectParameterivARB"},
        {Slot(gGl.glAttachObjectARB), "glAttachObjectARB"},
        {Slot(gGl.glGetInfoLogARB), "glGetInfoLogARB"},
        {Slot(gGl.glLinkProgramARB), "glLinkProgramARB"},
        {Slot(gGl.glUseProgramObjectARB), "glUseProgramObjectARB"},
        {Slot(gGl.glGetUniformLocationARB), "glGetUniformLocationARB"},
        {Slot(gGl.glUniform1fARB), "glUniform1fARB"},
        {Slot(gGl.glUniform1iARB), "glUniform1iARB"},
    };
    gGl.hasMultitexture = LoadGroup(extensions, "GL_ARB_multitexture", multitexture, std::size(multitexture), lookup);
    gGl.hasBufferObjects = LoadGroup(extensions, "GL_ARB_vertex_buffer_object", buffers, std::size(buffers), lookup);
    gGl.hasShaderObjects = LoadGroup(extensions, "GL_ARB_shader_objects", shaders, std::size(shaders), lookup);
    // hasShaders needs the shader-object pointers and both shader extensions named; a null list
    // makes IsExtensionInList give 0, so it stays false.
    gGl.hasShaders = gGl.hasShaderObjects && IsExtensionInList(extensions, "GL_ARB_vertex_shader") &&
                     IsExtensionInList(extensions, "GL_ARB_fragment_shader");
    // Stencil wrap needs no entry points: the extension name or a version of at least 1.4 is
    // enough, and a null version counts as too old.
    gGl.hasStencilWrap = IsExtensionInList(extensions, "GL_EXT_stencil_wrap") || VersionAtLeast(version, 1, 4);
}

// Loaded on its own, with the same all-or-nothing rule as the other groups.
void LoadFramebufferEntryPoints(const char* extensions, EntryPointLookup lookup) {
    const Entry framebuffers[] = {
        {Slot(gGl.glBindRenderbufferEXT), "glBindRenderbufferEXT"},
        {Slot(gGl.glDeleteRenderbuffersEXT), "glDeleteRenderbuffersEXT"},
        {Slot(gGl.glGenRenderbuffersEXT), "glGenRenderbuffersEXT"},
        {Slot(gGl.glRenderbufferStorageEXT), "glRenderbufferStorageEXT"},
        {Slot(gGl.glBindFramebufferEXT), "glBindFramebufferEXT"},
        {Slot(gGl.glDeleteFramebuffersEXT), "glDeleteFramebuffersEXT"},
        {Slot(gGl.glGenFramebuffersEXT), "glGenFramebuffersEXT"},
        {Slot(gGl.glCheckFramebufferStatusEXT), "glCheckFramebufferStatusEXT"},
        {Slot(gGl.glFramebufferTexture2DEXT), "glFramebufferTexture2DEXT"},
        {Slot(gGl.glFramebufferRenderbufferEXT), "glFramebufferRenderbufferEXT"},
    };
    gGl.hasFramebufferObjects =
        LoadGroup(extensions, "GL_EXT_framebuffer_object", framebuffers, std::size(framebuffers), lookup);
}
