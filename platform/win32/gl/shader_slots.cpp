// The 255 GLSL program slots of the 3D context (see render3d.h).
//
// A load reads the vertex and the fragment source file whole (either may be
// missing), compiles each into the slot, links what there is and answers
// whether it linked; compiler and linker messages go to the log callback.  A
// slot whose link failed keeps its objects but selects the fixed-function
// pipeline when used.  Sources are read through the file-opening role (the
// media archive is not asked); a source ends at its first NUL; names longer
// than 1023 characters and sources over 16 MiB are left out with a log line.
// Without shader support in the driver every load answers 0, and the first
// one says so once.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_access.h"
#include "objects3d/revovavi3d.h"
#include "platform/win32/gl/gl_extensions.h"

namespace {

constexpr std::size_t kMaxName = 1023;
constexpr std::int64_t kMaxSource = 16 * 1024 * 1024;

bool gNoSupportMessagePending = true;

// The program that a slot selects: its program when it linked, else none.
GLhandleARB SelectedProgram(const ShaderSlot& slot) {
    if (slot.program == 0) return 0;
    GLint linked = 0;
    gGl.glGetObjectParameterivARB(slot.program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    return linked ? slot.program : 0;
}

void Log(ShaderLogCallback log, const std::string& text) {
    if (log) log(text.c_str());
}

// The source text of a file, or false (with a log line where it says why).
bool ReadSource(const char* name, ShaderLogCallback log, std::string& text) {
    if (std::strlen(name) > kMaxName) {
        Log(log, std::string("Shader file name too long: ") + std::string(name, 64) + "...");
        return false;
    }
    std::string windowsName = name;
    for (char& c : windowsName)
        if (c == '/') c = '\\';
    std::FILE* f = OpenFileForReading(windowsName.c_str());
    if (!f) return false;
    const std::int64_t size = OpenFileSize(f);
    bool ok = size >= 0 && size <= kMaxSource;
    if (!ok && size > kMaxSource) Log(log, std::string("Shader file too large: ") + name);
    if (ok) {
        text.assign(static_cast<std::size_t>(size), '\0');
        ok = size == 0 || std::fread(text.data(), 1, text.size(), f) == text.size();
        // The text ends at its first NUL, as a C string would.
        text.resize(std::strlen(text.c_str()));
    }
    std::fclose(f);
    return ok;
}

void DeleteObject(std::uint32_t& name) {
    if (name && gGl.glDeleteObjectARB) gGl.glDeleteObjectARB(name);
    name = 0;
}

}  // namespace

bool Revovavi3D::PrintShaderLog(std::uint32_t object, bool isShader, ShaderLogCallback log) {
    if (!gGl.hasShaders) return false;
    GLint status = 0;
    gGl.glGetObjectParameterivARB(object, isShader ? GL_OBJECT_COMPILE_STATUS_ARB : GL_OBJECT_LINK_STATUS_ARB,
                                  &status);
    if (status) return true;
    if (!log) return false;
    GLint length = 0;
    gGl.glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length < 0) length = 0;
    // One byte more than the driver asks for, all zero: the text always ends.
    std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
    GLsizei written = 0;
    if (length > 0) gGl.glGetInfoLogARB(object, length, &written, text.data());
    text.back() = '\0';
    log(text.data());
    return false;
}

int Revovavi3D::LoadShader(std::uint32_t slot, const char* vertexFile, const char* fragmentFile,
                           ShaderLogCallback log) {
    if (slot >= static_cast<std::uint32_t>(kShaderSlotCount)) return 0;
    if (!gGl.hasShaders) {
        if (log && gNoSupportMessagePending) {
            gNoSupportMessagePending = false;
            log("No OpenGL 2.0 Shader Support");
        }
        return 0;
    }
    ShaderSlot& s = shaderSlots[slot];
    DeleteObject(s.program);
    DeleteObject(s.vertexShader);
    DeleteObject(s.fragmentShader);

    const struct {
        const char* file;
        GLenum kind;
        std::uint32_t* object;
    } sources[2] = {{vertexFile, GL_VERTEX_SHADER_ARB, &s.vertexShader},
                    {fragmentFile, GL_FRAGMENT_SHADER_ARB, &s.fragmentShader}};
    for (const auto& source : sources) {
        if (!source.file) continue;
        std::string text;
        if (!ReadSource(source.file, log, text)) continue;
        *source.object = gGl.glCreateShaderObjectARB(source.kind);
        if (*source.object == 0) continue;
        const GLcharARB* strings[1] = {text.c_str()};
        gGl.glShaderSourceARB(*source.object, 1, strings, nullptr);
        gGl.glCompileShaderARB(*source.object);
        PrintShaderLog(*source.object, true, log);
    }
    int linked = 0;
    if (s.vertexShader || s.fragmentShader) {
        s.program = gGl.glCreateProgramObjectARB();
        if (s.program) {
            if (s.vertexShader) gGl.glAttachObjectARB(s.program, s.vertexShader);
            if (s.fragmentShader) gGl.glAttachObjectARB(s.program, s.fragmentShader);
            gGl.glLinkProgramARB(s.program);
            linked = PrintShaderLog(s.program, false, log) ? 1 : 0;
        }
    }
    // The slot in use goes on with what it now holds.
    if (currentShader == static_cast<std::int32_t>(slot)) gGl.glUseProgramObjectARB(SelectedProgram(s));
    return linked;
}

void Revovavi3D::UseShader(std::uint32_t slot) {
    if (!gGl.glUseProgramObjectARB) return;
    currentShader = static_cast<std::int32_t>(slot);
    gGl.glUseProgramObjectARB(slot < static_cast<std::uint32_t>(kShaderSlotCount) ? SelectedProgram(shaderSlots[slot])
                                                                                   : 0);
}

void Revovavi3D::SetShaderUniform(const char* name, float value) {
    if (static_cast<std::uint32_t>(currentShader) >= static_cast<std::uint32_t>(kShaderSlotCount)) return;
    if (!gGl.hasShaders || !name) return;
    const GLhandleARB program = SelectedProgram(shaderSlots[currentShader]);
    if (program == 0) return;
    const GLint location = gGl.glGetUniformLocationARB(program, name);
    if (location == -1) return;
    gGl.glUniform1fARB(location, value);
}

void Revovavi3D::FreeShader(std::uint32_t slot) {
    if (slot >= static_cast<std::uint32_t>(kShaderSlotCount) || !gGl.glDeleteObjectARB) return;
    ShaderSlot& s = shaderSlots[slot];
    DeleteObject(s.program);
    DeleteObject(s.vertexShader);
    DeleteObject(s.fragmentShader);
    if (currentShader == static_cast<std::int32_t>(slot)) gGl.glUseProgramObjectARB(0);
}
