// The desktop's engine end to end, in a program of its own started headless
// (desktop_program.cpp): what start-up leaves, the exit keys and the closed
// window with the end report they leave in the log, a run-time error, a screen
// that cannot open, sound and looping music heard through SDL's disk audio
// driver, and a program replaced by another.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ChildResult;
using testsupport::Lines;

using testsupport::ReadAll;

// Runs desktop_program as a child process in a temporary directory, headless, with a pinned clock
// and a frame bound, and checks its output, its exit status and the ErrorLog.txt it leaves. Run
// builds the child's environment and writes an input script into the directory when one is given.
// Log reads the log back as CRLF-ended lines, and LastFive keeps the end report at its tail, which
// tests compare with Report. The cases cover start-up, host switches, refused settings, exit keys
// and window close, a run-time error, a screen that cannot open, sound and looping music through
// SDL's disk driver, and a program that replaces itself.
std::vector<std::string> LogLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // A trailing piece with no CRLF after it is dropped.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The five lines that close the log: a heading, the end code, the error line, the current line,
// then "0".
std::vector<std::string> Report(const char* code, const char* errorLine, const char* line) {
    return {"-End On Line", code, errorLine, line, "0"};
}

class DesktopProgram : public ::testing::Test {
protected:
    ChildResult Run(const std::vector<std::string>& args, std::vector<std::string> environment = {},
                    const std::string& script = "") {
        if (!script.empty()) {
            // The script goes into the temporary directory, and the child finds it through
            // GAME_INPUT_SCRIPT.
            std::ofstream(dir_ / "script.txt") << script;
            environment.push_back("GAME_INPUT_SCRIPT=" + (dir_ / "script.txt"));
        }
        // TMPDIR is where the child writes ErrorLog.txt, which Log reads from dir_.
        environment.push_back("TMPDIR=" + dir_.Path());
        environment.push_back("GAME_HEADLESS=1");
        environment.push_back("GAME_CLOCK_MS=1000");
        environment.push_back("GAME_MAX_FRAMES=400");  // a bound should a test go wrong
        return testsupport::RunProgram(DESKTOP_PROGRAM_PATH, args, environment);
    }
    std::vector<std::string> Log() { return LogLines(ReadAll(dir_ / "ErrorLog.txt")); }
    // The end report is the last five lines, whatever was logged before it.
    std::vector<std::string> LastFive() {
        std::vector<std::string> lines = Log();
        if (lines.size() > 5) lines.erase(lines.begin(), lines.end() - 5);
        return lines;
    }
    testsupport::TempDir dir_;
};

TEST_F(DesktopProgram, StartUpLeavesTheWindowTheEngineAndAFreshLog) {
    // This line from an earlier run must be gone once start-up has run.
    std::ofstream(dir_ / "ErrorLog.txt") << "a line of an earlier run\r\n";
    const ChildResult r = Run({"report"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<std::string> out = Lines(r.out);
    // The child is expected to run in the folder that holds the program.
    const std::string folder = std::filesystem::path(DESKTOP_PROGRAM_PATH).parent_path().string();
    const std::vector<std::string> expected = {
        "Init OK",
        "title plok-100r",
        "visible 1",
        "screen 800x600",
        "cwd " + folder,
        "since start 0.000",
        "frames shown 2",
        "singletons 1",
        "paused 0 pause on deactivate 1",
        "pointer shown 1",
        "alpha bits 8 framebuffer objects 1",
        "platform WIN32 1 0 NO_DATA",
    };
    EXPECT_EQ(out, expected);
    const std::string log = ReadAll(dir_ / "ErrorLog.txt");
    EXPECT_EQ(log.find("earlier run"), std::string::npos) << "start-up deletes the log";
    EXPECT_EQ(LastFive(), Report("0", "-1", "0"));

    // With "hidden" as the last argument, the program starts with show command 0.
    const ChildResult hidden = Run({"report", "hidden"});
    ASSERT_TRUE(hidden.exited);
    EXPECT_NE(hidden.out.find("visible 0\n"), std::string::npos) << "show command 0 hides the window";
}

TEST_F(DesktopProgram, HostSwitchesTakeAlphaBitsAndExtensionsAway) {
    const ChildResult r = Run({"report"}, {"GAME_GL_NO_ALPHA=1",
                                           "MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_object -GL_ARB_multitexture"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("alpha bits 0 framebuffer objects 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("platform WIN32 0 0 NO_DATA\n"), std::string::npos)
        << "a hidden extension is not there, though its entry points are still found by name";
}

TEST_F(DesktopProgram, OddEnvironmentValuesAreTakenSafely) {
    // The settings every host shares are read whole: a bad one ends the
    // program at start with status 2 and a line naming it.
    const std::vector<std::string> refused = {
        "GAME_MAX_FRAMES=banana", "GAME_MAX_FRAMES=-7", "GAME_SAVE_FRAMES=,,x,-5,99999999999999999999",
        "GAME_CLOCK_MS=nan",      "GAME_CLOCK_MS=1e308", "GAME_FRAME_DIR=/no/such/folder",
        // The desktop's own flags take 1 or 0 alone, like GAME_HEADLESS.
        "GAME_NO_DIRECTINPUT=yes", "GAME_NO_DIRECTINPUT= 1", "GAME_GL_NO_ALPHA=true", "GAME_GL_NO_ALPHA=01",
    };
    // Each refused setting ends the child with status 2 before "Init OK", and the error text names
    // the variable and quotes its value. For example, GAME_CLOCK_MS=nan gives bad setting
    // GAME_CLOCK_MS="nan".
    for (const std::string& setting : refused) {
        const ChildResult r = Run({"report"}, {setting});
        ASSERT_TRUE(r.exited) << setting;
        EXPECT_EQ(r.exitCode, 2) << setting;
        const std::size_t eq = setting.find('=');
        EXPECT_NE(r.err.find("bad setting " + setting.substr(0, eq) + "=\"" + setting.substr(eq + 1) + "\""),
                  std::string::npos)
            << setting << ": " << r.err;
        EXPECT_EQ(r.out.find("Init OK"), std::string::npos) << setting;
    }
    // These are accepted: empty values, and 0 or 1 alone for the desktop's flags.
    const std::vector<std::vector<std::string>> environments = {
        {"GAME_INPUT_SCRIPT=", "GAME_FILE_DIALOG=", "GAME_NO_DIRECTINPUT=", "GAME_GL_NO_ALPHA=0"},
        {"GAME_NO_DIRECTINPUT=1", "GAME_GL_NO_ALPHA=1"},
        {"GAME_NO_DIRECTINPUT=0"},
    };
    for (const auto& environment : environments) {
        const ChildResult r = Run({"report"}, environment);
        ASSERT_TRUE(r.exited) << environment[0];
        EXPECT_EQ(r.exitCode, 0) << environment[0];
        // rfind at position 0 checks that the output starts with "Init OK".
        EXPECT_EQ(r.out.rfind("Init OK", 0), 0u) << r.out;
    }
    // The script is named but missing.
    const ChildResult broken = Run({"report"}, {"GAME_INPUT_SCRIPT=" + (dir_ / "missing.txt")});
    ASSERT_TRUE(broken.exited);
    EXPECT_EQ(broken.exitCode, 2) << "a script that cannot be read ends the program before it starts";
}

TEST_F(DesktopProgram, TheExitKeysAndTheClosedWindowEndTheProgram) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* script;
        long lastFrame;  // the program's last frame
    };
    // The program's frame k sees what the script did up to shown frame k + 2
    // (start-up showed frames 0 to 2), and its flip shows frame k + 3: keys end
    // the program in the flip after they show, a close within the flip that
    // shows its frame.
    const Case cases[] = {
        {"Escape", {"frames"}, "5 down ESCAPE\n", 3},
        {"key 129", {"frames"}, "4 down SCAN129\n", 2},
        {"Alt and F4 with the exit setting off", {"frames", "noexit"}, "3 down ESCAPE\n6 down LALT F4\n", 4},
        {"Escape without the exit setting, then the close button", {"frames", "noexit"}, "3 down ESCAPE\n8 close\n", 5},
    };
    // Traced by the rule above: Escape at shown frame 5 ends at program frame 3, SCAN129 at 4 ends
    // at frame 2, Alt F4 at 6 ends at frame 4 even with the exit setting off, and close at 8 ends
    // at frame 5.
    for (const Case& c : cases) {
        // The log is removed so each case's last five lines are its own report.
        std::filesystem::remove(dir_ / "ErrorLog.txt");
        const ChildResult r = Run(c.args, {}, c.script);
        ASSERT_TRUE(r.exited) << c.what;
        EXPECT_EQ(r.exitCode, 0) << c.what;
        const std::vector<std::string> out = Lines(r.out);
        ASSERT_FALSE(out.empty()) << c.what;
        EXPECT_EQ(out.back().rfind("frame " + std::to_string(c.lastFrame) + " keys", 0), 0u)
            << c.what << ": " << out.back();
        // The end report: code 0, and the flip's current line (none here) as
        // the error line, or for the closed window the error state untouched.
        EXPECT_EQ(LastFive(), Report("0", "-1", "0")) << c.what;
    }
}

TEST_F(DesktopProgram, ScriptedKeysShowInTheKeyStates) {
    // LEFT down at shown frame 3 appears in program frame 1. The tap at 4 adds Space in frame 2
    // only. LEFT up at 5 clears frame 3, and the close at 7 ends after frame 4.
    const ChildResult r = Run({"frames", "noexit"}, {}, "3 down LEFT\n4 tap SPACE\n5 up LEFT\n7 close\n");
    ASSERT_TRUE(r.exited);
    const std::vector<std::string> expected = {
        "Init OK", "frame 0 keys", "frame 1 keys 203", "frame 2 keys 203 57", "frame 3 keys", "frame 4 keys",
    };
    EXPECT_EQ(Lines(r.out), expected);
}

TEST_F(DesktopProgram, ARunTimeErrorEndsWithStatusOneAndItsLine) {
    const ChildResult r = Run({"error9"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(LastFive(), Report("9", "122", "123"));
}

TEST_F(DesktopProgram, AScreenThatCannotOpenEndsWithStatusOne) {
    // Not headless, and pointed at an X display that the test does not start, so the screen cannot
    // open. Run is not used because it would force headless mode.
    const ChildResult r = testsupport::RunProgram(
        DESKTOP_PROGRAM_PATH, {"report"},
        {"TMPDIR=" + dir_.Path(), "GAME_HEADLESS=0", "DISPLAY=:9731", "SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 1);
    // The log holds only this line, with no end report after it.
    EXPECT_EQ(Log(), std::vector<std::string>{"the screen could not be opened"});
    EXPECT_EQ(r.out.find("Init OK"), std::string::npos);
}

// A mono 16-bit WAV of a square wave.
void WriteSquareWave(const std::string& path, int frames) {
    std::vector<std::uint8_t> b;
    auto put16 = [&](unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // 16-bit mono takes 2 bytes per frame.
    const std::uint32_t data = static_cast<std::uint32_t>(frames) * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: the 36 header bytes that follow it plus
    // the data.
    put32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(1);
    put32(22050);
    // The byte rate is 22050 frames × 2 bytes = 44100, and the block align is 2.
    put32(44100);
    put16(2);
    put16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(data);
    // A period of 50 samples, 25 at +12000 and 25 at −12000.
    for (int i = 0; i < frames; ++i) put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(i % 50 < 25 ? 12000 : -12000)));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST_F(DesktopProgram, SoundAndLoopingMusicAreHeard) {
    // Four seconds: still playing at the second play, however slowly the
    // program runs (the disk driver plays faster than real time).
    WriteSquareWave(dir_ / "beep.wav", 4 * 22050);
    const std::string music = std::string(SOUND_FIXTURES) + "/tone.ogg";
    // The music is 3 seconds long; 200 frames of the pinned clock pass 3.3.
    const ChildResult r = Run({"sound", dir_ / "beep.wav", music},
                              {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dir_ / "heard.raw"), "SDL_DISKAUDIODELAY=5"},
                              "3 tap SPACE\n5 tap SPACE\n200 down ESCAPE\n");
    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<std::string> out = Lines(r.out);
    EXPECT_NE(std::find(out.begin(), out.end(), "played 768"), out.end()) << r.out;
    // The two plays report values one apart: the second play uses the next of the four buffers.
    EXPECT_NE(std::find(out.begin(), out.end(), "played 769"), out.end()) << "the second play on the next buffer";
    EXPECT_NE(std::find(out.begin(), out.end(), "kick"), out.end()) << "the music started again at its end";
    const std::string heard = ReadAll(dir_ / "heard.raw");
    ASSERT_GE(heard.size(), 4u);
    std::size_t loud = 0;
    // The disk driver's file is read as little-endian 16-bit samples, and those beyond ±1000 count
    // as loud.
    for (std::size_t i = 0; i + 1 < heard.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(
            static_cast<unsigned char>(heard[i]) | (static_cast<unsigned char>(heard[i + 1]) << 8)));
        if (sample > 1000 || sample < -1000) ++loud;
    }
    EXPECT_GT(loud, 0u) << "something was heard";
}

TEST_F(DesktopProgram, AProgramReplacesItselfWithoutAShell) {
    // The semicolon and the space in the name would be split by a shell. The quotes keep the name
    // whole for the command line's own parsing.
    const std::string made = dir_ / "made;by exec";
    const ChildResult r = Run({"exec", "touch \"" + made + "\""});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    // The file may appear only after the child is reported ended, so the test polls for up to 200
    // × 10 ms.
    for (int i = 0; i < 200 && !std::filesystem::exists(made); ++i) ::usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(made));

    // A program that cannot start still ends with status 0, and the failed command is left as the
    // log's last line.
    const ChildResult failed = Run({"exec", "no-such-program-to-start"});
    ASSERT_TRUE(failed.exited);
    EXPECT_EQ(failed.exitCode, 0);
    const std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "failed to call: no-such-program-to-start");
}

}  // namespace
