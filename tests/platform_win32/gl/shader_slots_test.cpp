// The GLSL program slots: loading, selecting, uniforms, the slots' limits and
// what compiler and linker messages reach the log; hostile source files.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "objects3d/commands3d.h"
#include "tests/platform_win32/gl/render3d_test_support.h"
#include "host/win32/desktop_window.h"
#include "tests/support/temp_dir.h"

namespace {

using render3dtest::Context3D;

// Collects each message that LoadShader passes to its log callback; SetUp clears it, and so does
// the hostile-source loop before each case.
std::vector<std::string> gLog;
void Collect(const char* text) { gLog.emplace_back(text); }

const char kVertex[] = "void main() { gl_Position = ftransform(); }\n";
// The fragment shader reads the uniform "level", so the uniform tests have a location to find.
const char kFragment[] =
    "uniform float level;\n"
    "void main() { gl_FragColor = vec4(level, 0.0, 1.0, 1.0); }\n";

// Binary mode writes the text byte for byte, NULs and all, since the operator writes the string's
// full size.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// 0 means the fixed pipeline; the -1 stays only if the query writes nothing.
GLint CurrentProgram() {
    GLint p = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &p);
    return p;
}

class ShaderSlots : public ::testing::Test {
protected:
    void SetUp() override {
        render3dtest::FreshCamera();
        gLog.clear();
        Write(dir_ / "plain.vs", kVertex);
        Write(dir_ / "plain.fs", kFragment);
        // This source cannot compile: it names an undeclared identifier.
        Write(dir_ / "broken.fs", "void main() { gl_FragColor = oops; }\n");
    }
    void TearDown() override {
        // Deselects and frees every slot these tests load, since the 3D context is shared by all
        // tests.
        Context3D().UseShader(static_cast<std::uint32_t>(-1));
        for (std::uint32_t s : {0u, 1u, 2u, 3u, 254u}) Context3D().FreeShader(s);
    }
    testsupport::TempDir dir_;
};

TEST_F(ShaderSlots, LoadUseAndTheFixedPipeline) {
    ASSERT_TRUE(gGl.hasShaders);
    Revovavi3D& c = Context3D();
    ASSERT_EQ(c.LoadShader(254, "plain.vs", "plain.fs", Collect), 1);
    const std::uint32_t program = c.shaderSlots[254].program;
    EXPECT_NE(program, 0u);
    EXPECT_TRUE(gLog.empty());
    struct Case {
        std::uint32_t slot;
        GLint program;
    };
    // Using 254 binds its program; 255, 300, the largest value and the unloaded slot 7 all bind 0.
    // currentShader still records the number given, so 0xFFFFFFFF reads as -1.
    const Case cases[] = {{254, static_cast<GLint>(program)}, {255, 0}, {300, 0}, {0xFFFFFFFFu, 0}, {7, 0}};
    for (const Case& k : cases) {
        c.UseShader(k.slot);
        EXPECT_EQ(CurrentProgram(), k.program) << k.slot;
        EXPECT_EQ(c.currentShader, static_cast<std::int32_t>(k.slot));
    }
    // 255 cannot be loaded and touches nothing.
    EXPECT_EQ(c.LoadShader(255, "plain.vs", "plain.fs", Collect), 0);
    // A fragment shader alone links.
    EXPECT_EQ(c.LoadShader(1, nullptr, "plain.fs", Collect), 1);
    EXPECT_EQ(c.shaderSlots[1].vertexShader, 0u);
    // A missing file is left out; the other one links alone.
    EXPECT_EQ(c.LoadShader(2, "missing.vs", "plain.fs", Collect), 1);
    // With both files missing nothing links and the slot holds no program.
    EXPECT_EQ(c.LoadShader(3, "missing.vs", "missing.fs", Collect), 0);
    EXPECT_EQ(c.shaderSlots[3].program, 0u);
    // Names with '/' are opened as the desktop would open them.
    ASSERT_EQ(::mkdir((dir_ / "sub").c_str(), 0700), 0);
    Write(dir_ / "sub/plain.fs", kFragment);
    EXPECT_EQ(c.LoadShader(3, nullptr, "sub/plain.fs", Collect), 1);
    EXPECT_EQ(c.LoadShader(3, nullptr, "sub\\plain.fs", Collect), 1);
}

TEST_F(ShaderSlots, ReloadingTheSlotInUseSelectsTheNewProgram) {
    Revovavi3D& c = Context3D();
    ASSERT_EQ(c.LoadShader(0, "plain.vs", "plain.fs", Collect), 1);
    const std::uint32_t first = c.shaderSlots[0].program;
    c.UseShader(0);
    ASSERT_EQ(c.LoadShader(0, "plain.vs", "plain.fs", Collect), 1);
    // Reloading the selected slot gives it a new program, which is bound at once.
    EXPECT_NE(c.shaderSlots[0].program, first);
    EXPECT_EQ(CurrentProgram(), static_cast<GLint>(c.shaderSlots[0].program));
    // Reloaded with a source that fails: the fixed pipeline, the message logged.
    EXPECT_EQ(c.LoadShader(0, "plain.vs", "broken.fs", Collect), 0);
    // A failed reload leaves the slot with no program, so selecting it again below still gives 0.
    EXPECT_EQ(CurrentProgram(), 0);
    ASSERT_GE(gLog.size(), 2u) << "the compile failure and the failed link";
    EXPECT_NE(gLog[0].find("oops"), std::string::npos) << gLog[0];
    c.UseShader(0);
    EXPECT_EQ(CurrentProgram(), 0);
}

TEST_F(ShaderSlots, UniformsReachTheProgramInUseOnly) {
    Revovavi3D& c = Context3D();
    ASSERT_EQ(c.LoadShader(1, "plain.vs", "plain.fs", Collect), 1);
    c.UseShader(1);
    c.SetShaderUniform("level", 0.5f);
    // An unknown name and a null name are ignored; the final GL error check covers both.
    c.SetShaderUniform("unused", 2.0f);
    c.SetShaderUniform(nullptr, 2.0f);
    const GLint location = gGl.glGetUniformLocationARB(c.shaderSlots[1].program, "level");
    const auto getUniform =
        reinterpret_cast<PFNGLGETUNIFORMFVARBPROC>(win32host::GlEntryPoint("glGetUniformfvARB"));
    ASSERT_NE(getUniform, nullptr);
    float value = 0;
    getUniform(c.shaderSlots[1].program, location, &value);
    EXPECT_EQ(value, 0.5f);
    c.UseShader(static_cast<std::uint32_t>(-1));
    // With no program selected, the new value must not reach program 1, which keeps 0.5.
    c.SetShaderUniform("level", 0.25f);
    getUniform(c.shaderSlots[1].program, location, &value);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderSlots, TheCommandsConvertTheirNumbersAndNames) {
    EXPECT_EQ(LoadShader3D(2, BasicString("plain.vs"), BasicString("plain.fs")), 1);
    EXPECT_EQ(LoadShader3D(255, BasicString("plain.vs"), BasicString("plain.fs")), 0);
    EXPECT_EQ(LoadShader3D(-1, BasicString("plain.vs"), BasicString("plain.fs")), 0);
    // An empty vertex name counts as none, so the fragment shader links alone.
    EXPECT_EQ(LoadShader3D(3, BasicString(""), BasicString("plain.fs")), 1);
    // 2.9 is truncated to slot 2.
    UseShader3D(2.9);
    EXPECT_EQ(Context3D().currentShader, 2);
    SetShaderValue3D(BasicString("level"), 0.75);
    UseShader3D(-1);
    EXPECT_EQ(CurrentProgram(), 0);
}

TEST_F(ShaderSlots, HostileSourcesNeverGetPastTheCompiler) {
    Revovavi3D& c = Context3D();
    std::string binary;
    // 4096 bytes made by a fixed formula, not text.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 73 + 11) & 0xFF));
    const std::string endless(200000, 'x');
    std::string huge(16 * 1024 * 1024 + 1, ' ');
    struct Case {
        const char* name;
        std::string text;
        int linked;
    };
    // Each source is loaded into slot 1 as a fragment shader alone. Only the NUL case links, since
    // the text before its NUL is the valid kFragment; every log line must stay below 1 MiB.
    const Case cases[] = {
        {"empty.fs", "", 0},
        {"binary.fs", binary, 0},
        {"nul.fs", std::string(kFragment) + std::string("\0garbage{{{", 11), 1},
        {"endless.fs", endless, 0},
        {"prose.fs", "This is not GLSL at all.\n", 0},
        {"huge.fs", huge, 0},
    };
    for (const Case& k : cases) {
        Write(dir_ / k.name, k.text);
        gLog.clear();
        EXPECT_EQ(c.LoadShader(1, nullptr, k.name, Collect), k.linked) << k.name;
        for (const std::string& line : gLog) EXPECT_LT(line.size(), 1u << 20) << k.name;
    }
    // Over 16 MiB: left out, with a line saying so.
    bool said = false;
    // The huge case runs last, so gLog still holds its lines here.
    for (const std::string& line : gLog) said = said || line.find("too large") != std::string::npos;
    EXPECT_TRUE(said);
    // A name of more than 1023 characters is left out with a line.
    gLog.clear();
    // A vertex shader name of 2000 characters is over the 1023 limit and gets a line saying so.
    EXPECT_EQ(c.LoadShader(1, std::string(2000, 'a').c_str(), nullptr, Collect), 0);
    ASSERT_FALSE(gLog.empty());
    EXPECT_NE(gLog[0].find("too long"), std::string::npos);
}

}  // namespace
