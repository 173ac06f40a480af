// game_win32 itself: headless on EGL it shows its start-up frames, takes the
// scripted keys and ends by Escape with the end report alone in its log, the
// same frames every run; in a window under Xvfb (skipped without one) it is
// titled "plok-100r" and closing the window ends it.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/plok_lines.h"
#include "tests/support/child_process.h"
#include "tests/support/gl_golden.h"
#include "tests/support/spawned_process.h"
#include "tests/support/temp_dir.h"

// Last: Xlib's macros would reach into the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

using testsupport::ReadAll;

// The end report as the log holds it: code 0, ended in the main program's
// frame flip.
std::string EndReportAtTheFlip() {
    const int line = plok::kLineFlip;
    return "-End On Line\r\n0\r\n" + std::to_string(line - 1) + "\r\n" + std::to_string(line) + "\r\n0\r\n";
}

// The picture of a saved frame, as 8-bit RGB rows.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

// The program with its font beside it in a folder of the test's own, as it is
// installed: start-up then finds everything it looks for.
class GameFolder {
public:
    // Without the font, the game writes with the built-in one.
    explicit GameFolder(bool withFont = true) {
        program_ = dir_ / "game_win32";
        fs::copy_file(GAME_PROGRAM_PATH, program_);
        if (withFont) fs::copy_file(FONT_PATH, dir_ / "smalfont.bmp");
    }
    const std::string& Program() const { return program_; }
    testsupport::TempDir& Dir() { return dir_; }

private:
    testsupport::TempDir dir_;
    std::string program_;
};

TEST(Win32Game, HeadlessItShowsItsFramesAndEscapeEndsItWithTheReportAlone) {
    GameFolder game;
    std::vector<std::vector<std::uint8_t>> first;
    for (int run = 0; run < 2; ++run) {
        const std::string frames = game.Dir() / ("run" + std::to_string(run));
        fs::create_directory(frames);
        std::ofstream(game.Dir() / "keys.txt") << "4 down LEFT\n6 up LEFT\n8 down ESCAPE\n";
        const testsupport::ChildResult r = testsupport::RunProgram(
            game.Program(), {},
            {"TMPDIR=" + game.Dir().Path(), "GAME_HEADLESS=1", "GAME_CLOCK_MS=1000", "GAME_MAX_FRAMES=100",
             "GAME_INPUT_SCRIPT=" + (game.Dir() / "keys.txt"), "GAME_SAVE_FRAMES=1,2,7",
             "GAME_FRAME_DIR=" + frames});
        ASSERT_TRUE(r.exited) << r.out;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("Init OK"), std::string::npos);
        EXPECT_EQ(ReadAll(game.Dir() / "ErrorLog.txt"), EndReportAtTheFlip());
        std::vector<std::vector<std::uint8_t>> pictures;
        for (const char* name : {"frame_0001.png", "frame_0002.png", "frame_0007.png"}) {
            int w = 0, h = 0;
            std::vector<std::uint8_t> rgb;
            ASSERT_TRUE(ReadPng(frames + "/" + name, w, h, rgb)) << name;
            EXPECT_EQ(w, 800);
            EXPECT_EQ(h, 600);
            pictures.push_back(rgb);
        }
        // The black frame of start-up, then the game.
        for (std::uint8_t v : pictures[0]) ASSERT_EQ(v, 0);
        EXPECT_NE(pictures[2], pictures[0]);
        if (run == 0)
            first = pictures;
        else
            EXPECT_EQ(pictures, first) << "the same frames on every run";
    }
}

// ---- the demo ----

// The demo's frames worth a look (the script's comments say what happens
// when), named as the handheld's golden pictures of the same game.
const std::pair<long, const char*> kDemoFrames[] = {
    {3, "first_frame"},          {186, "before_first_rows"}, {187, "after_first_rows"},
    {214, "before_more_rows"},   {215, "after_more_rows"},   {268, "game_over"},
};

// The game draws a 160 x 120 picture and stretches it over the screen; its
// pixels are compared where the stretch shows them.  The desktop stretches by
// 5 in both directions, sampled at the centres (5i + 2).  The handheld steps
// through the picture in 16.16 fractions truncated (65536 / screen size per
// screen pixel), so picture pixel i shows at the first screen pixel whose step
// lands on it, and a picture column it never lands on is left out.
int HandheldPixelShowing(int i, int picture, int screen) {
    const std::int64_t step = 65536 / screen;
    for (int x = 0; x < screen; ++x)
        if (((x * picture * step) >> 16) == i) return x;
    return -1;
}

// The largest channel difference between the two programs' pictures.
int WellDifference(const std::vector<std::uint8_t>& desktop, const std::vector<std::uint8_t>& handheld) {
    int worst = 0;
    for (int j = 0; j < 120; ++j)
        for (int i = 0; i < 160; ++i) {
            const int hx = HandheldPixelShowing(i, 160, 320), hy = HandheldPixelShowing(j, 120, 240);
            if (hx < 0 || hy < 0) continue;
            const std::uint8_t* a = &desktop[(static_cast<std::size_t>(5 * j + 2) * 800 + 5 * i + 2) * 3];
            const std::uint8_t* b = &handheld[(static_cast<std::size_t>(hy) * 320 + hx) * 3];
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
        }
    return worst;
}

TEST(Win32Game, TheDemoPlaysAsOnTheHandheld) {
    GameFolder game(false);
    const std::string frames = game.Dir() / "demo";
    fs::create_directory(frames);
    std::string list;
    for (const auto& [frame, name] : kDemoFrames) list += (list.empty() ? "" : ",") + std::to_string(frame);
    const testsupport::ChildResult r = testsupport::RunProgram(
        game.Program(), {},
        {"TMPDIR=" + game.Dir().Path(), "GAME_HEADLESS=1", "GAME_CLOCK_MS=100000", "GAME_MAX_FRAMES=400",
         "GAME_INPUT_SCRIPT=" DESKTOP_DEMO_SCRIPT, "GAME_SAVE_FRAMES=" + list, "GAME_FRAME_DIR=" + frames});
    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.exitCode, 0) << "Escape ends the game";
    // Start-up notes the missing font; the end report ends the log.
    const std::string log = ReadAll(game.Dir() / "ErrorLog.txt");
    EXPECT_TRUE(log.ends_with(EndReportAtTheFlip())) << log;
    for (const auto& [frame, name] : kDemoFrames) {
        char file[32];
        std::snprintf(file, sizeof file, "/frame_%04ld.png", frame);
        EXPECT_NE(r.out.find("saved frame " + std::to_string(frame) + ": " + frames + file), std::string::npos);
        int w = 0, h = 0, hw = 0, hh = 0;
        std::vector<std::uint8_t> desktop, handheld;
        ASSERT_TRUE(ReadPng(frames + file, w, h, desktop)) << name;
        ASSERT_TRUE(ReadPng(std::string(GOLDEN_FOLDER) + "/" + name + ".png", hw, hh, handheld)) << name;
        ASSERT_EQ(w, 800);
        ASSERT_EQ(hw, 320);
        // Within the rounding of the handheld's RGB565 pixels.
        EXPECT_LE(WellDifference(desktop, handheld), 7) << name << " (frame " << frame << ")";
        if (frame == 3) testsupport::ExpectGlGolden(frames + file, GOLDEN_FOLDER, GOLDEN_ACTUAL_DIR, "win32_first_frame");
    }
}

// ---- in a window ----

// Finds a top-level window by its title below root.
Window FindWindow(Display* display, Window root, const char* title) {
    Window parent = 0, rootReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::string(name) == title) found = children[i];
            XFree(name);
        }
        if (!found) found = FindWindow(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

using testsupport::Spawn;
using testsupport::WaitFor;

// An X server of the test's own (Xvfb), with a connection to it; Skipped()
// when there is none.
class XServer {
public:
    XServer() {
        if (!fs::exists("/usr/bin/Xvfb")) return;
        display_ = ":" + std::to_string(40 + ::getpid() % 400);
        server_ = Spawn({"/usr/bin/Xvfb", display_, "-nolisten", "tcp", "-noreset"}, {});
        for (int i = 0; i < 100 && server_ > 0 && !x_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            x_ = XOpenDisplay(display_.c_str());
        }
    }
    ~XServer() {
        if (x_) XCloseDisplay(x_);
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            WaitFor(server_, std::chrono::seconds(5));
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool Skipped() const { return x_ == nullptr; }
    Display* Connection() const { return x_; }
    const std::string& Name() const { return display_; }

private:
    std::string display_;
    pid_t server_ = -1;
    Display* x_ = nullptr;
};

TEST(Win32Game, InAWindowItIsTitledAndClosingTheWindowEndsIt) {
    XServer server;
    if (server.Skipped()) GTEST_SKIP() << "no Xvfb";
    Display* x = server.Connection();
    const std::string display = server.Name();

    GameFolder game;
    const pid_t pid = Spawn({game.Program()}, {"TMPDIR=" + game.Dir().Path(), "DISPLAY=" + display,
                                               "SDL_VIDEODRIVER=x11", "GAME_HEADLESS=0", "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(pid, 0);
    Window window = 0;
    for (int i = 0; i < 400 && !window; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        window = FindWindow(x, DefaultRootWindow(x), "plok-100r");
    }
    EXPECT_NE(window, 0u) << "a window titled plok-100r";
    if (window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, window, &attributes);
        EXPECT_EQ(attributes.width, 800);
        EXPECT_EQ(attributes.height, 600);
        // The window manager's way of closing a window.
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, window, False, NoEventMask, &close);
        XFlush(x);
    }
    EXPECT_EQ(WaitFor(pid, std::chrono::seconds(20)), 0);
    const std::string log = ReadAll(game.Dir() / "ErrorLog.txt");
    EXPECT_NE(log.find("-End On Line\r\n0\r\n-1\r\n"), std::string::npos) << "closing leaves the error state" << log;
}

TEST(Win32Game, InAWindowTheDemoPlaysWithItsKeys) {
    XServer server;
    if (server.Skipped()) GTEST_SKIP() << "no Xvfb";
    GameFolder game(false);
    // The demo's first frames: Z starts a game on frame 5, so frame 9 shows
    // the first piece on its way; the same frame as the headless run draws.
    std::string saved[2];
    for (int windowed = 0; windowed < 2; ++windowed) {
        const std::string frames = game.Dir() / (windowed ? "window" : "headless");
        fs::create_directory(frames);
        std::vector<std::string> env = {"TMPDIR=" + game.Dir().Path(), "SDL_AUDIODRIVER=dummy",
                                        "GAME_CLOCK_MS=100000", "GAME_MAX_FRAMES=10",
                                        "GAME_INPUT_SCRIPT=" DESKTOP_DEMO_SCRIPT, "GAME_SAVE_FRAMES=3,9",
                                        "GAME_FRAME_DIR=" + frames};
        if (windowed) {
            env.insert(env.end(), {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER=x11", "GAME_HEADLESS=0"});
        } else {
            env.push_back("GAME_HEADLESS=1");
        }
        const pid_t pid = Spawn({game.Program()}, env);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
        saved[windowed] = frames + "/frame_0009.png";
        EXPECT_NE(ReadAll(frames + "/frame_0003.png"), ReadAll(saved[windowed])) << "the game started";
    }
    RgbaImage window, headless;
    ASSERT_EQ(window.LoadPngImage(saved[1].c_str(), kNoColourKey), 1);
    ASSERT_EQ(headless.LoadPngImage(saved[0].c_str(), kNoColourKey), 1);
    std::string why;
    EXPECT_TRUE(testsupport::WithinGlTolerance(window, headless, why)) << why;
}

}  // namespace
