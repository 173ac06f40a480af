// The OpenGL extension entry points of the desktop renderer, looked up by name
// once the context exists, and the test for an extension's name.
//
// An entry point's lookup answers for any "gl..." name, also for one the
// driver does not have, so each group is looked up only when its own extension
// is a whole word of the extension list, and a group counts as there only when
// every one of its entries was found: otherwise all of its pointers stay null
// and the feature is skipped.  The groups: multitexture under
// GL_ARB_multitexture, buffer objects under GL_ARB_vertex_buffer_object, shader
// objects under GL_ARB_shader_objects, framebuffer objects under
// GL_EXT_framebuffer_object.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

struct GlEntryPoints {
    // multitexture
    PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
    PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
    // buffer objects
    PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
    PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
    PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
    PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
    PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
    PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;
    PFNGLGETBUFFERPARAMETERIVARBPROC glGetBufferParameterivARB = nullptr;
    // shader objects
    PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB = nullptr;
    PFNGLDELETEOBJECTARBPROC glDeleteObjectARB = nullptr;
    PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB = nullptr;
    PFNGLSHADERSOURCEARBPROC glShaderSourceARB = nullptr;
    PFNGLCOMPILESHADERARBPROC glCompileShaderARB = nullptr;
    PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameterivARB = nullptr;
    PFNGLATTACHOBJECTARBPROC glAttachObjectARB = nullptr;
    PFNGLGETINFOLOGARBPROC glGetInfoLogARB = nullptr;
    PFNGLLINKPROGRAMARBPROC glLinkProgramARB = nullptr;
    PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB = nullptr;
    PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB = nullptr;
    PFNGLUNIFORM1FARBPROC glUniform1fARB = nullptr;
    PFNGLUNIFORM1IARBPROC glUniform1iARB = nullptr;
    // framebuffer objects, in the order they are looked up
    PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbufferEXT = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffersEXT = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffersEXT = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorageEXT = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT = nullptr;
    PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT = nullptr;

    bool hasMultitexture = false;
    bool hasBufferObjects = false;
    bool hasShaderObjects = false;
    bool hasFramebufferObjects = false;
    // The shader slots need the shader objects and both kinds of shader
    // (GL_ARB_vertex_shader and GL_ARB_fragment_shader).
    bool hasShaders = false;
    // Stencil counts that wrap (GL_EXT_stencil_wrap, or OpenGL 1.4 and later).
    bool hasStencilWrap = false;
};

// The process's entry points (null until looked up).
extern GlEntryPoints gGl;

// The looking up of a name (the host's, or a test's stand-in).
using EntryPointLookup = void* (*)(const char* name);

// 1 when name is a whole word of the blank-separated list: a hit counts when it
// starts the list or follows a blank and is followed by a blank or the end;
// otherwise the search goes on one character after the hit.  0 for a null or
// empty list or name.
int IsExtensionInList(const char* list, const char* name);
// 1 when the extension is in the window system's list or in the current
// context's GL_EXTENSIONS (see IsExtensionInList), else 0.
int HasGlExtension(const char* name);
// Both lists, joined by a blank (empty without a context).
std::string ExtensionLists();

// Looks up the multitexture, buffer-object and shader-object groups for the
// extension list given (null: none) through lookup, and notes the shaders and
// stencil wrap there (the version text, when given, counts for stencil wrap).
void LoadGlEntryPoints(const char* extensions, EntryPointLookup lookup, const char* version = nullptr);
// Whether a GL version text ("4.5 (Compatibility Profile) Mesa ...") names at
// least major.minor; false for null or unreadable text.
bool VersionAtLeast(const char* version, int major, int minor);
// The ten framebuffer entries, for the extension list given (null: none).
void LoadFramebufferEntryPoints(const char* extensions, EntryPointLookup lookup);
