// Library functions bound at run time on the desktop, which opens a library
// the first time a function of it is bound (the probe library lies beside
// this test program, where the desktop looks first), and where the desktop's
// debug text goes: the call-by-name and binding failures reach an attached
// debugger as "TX" messages and nothing else.
#include "host/win32/library_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/debugger_hook.h"
#include "platform/win32/error_log.h"
#include "runtime/call_by_name.h"
#include "runtime/engine_startup.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

void Called() { std::printf("called\n"); }
const CallByNameEntry kDesktopEntries[] = {{Called, "Called"}};

}  // namespace

// The call table of this test program.
const CallTable gProgramCallTable = {kDesktopEntries, 1};

namespace {

using testsupport::ChildResult;
using testsupport::RunInChild;

// What an attached debugger received, one entry per message.
std::vector<std::string> g_debuggerMessages;
void RecordDebugString(const char* message) { g_debuggerMessages.emplace_back(message); }

// Prints what the debugger received, each message in brackets.
void PrintDebuggerMessages() {
    for (const std::string& m : g_debuggerMessages) std::printf("[%s]", m.c_str());
    std::printf("\n");
}

TEST(DesktopLibraryFiles, ABareNameIsTriedAsGivenThenAsASharedObjectBesideTheProgramFirst) {
    struct Case {
        const char* name;
        const char* folder;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"mylib", "/opt/game",
         {"/opt/game/mylib", "/opt/game/libmylib.so", "/opt/game/mylib.so", "mylib", "libmylib.so", "mylib.so"}},
        {"mylib.dll", "/opt/game",
         {"/opt/game/mylib.dll", "/opt/game/libmylib.so", "/opt/game/mylib.so", "mylib.dll", "libmylib.so",
          "mylib.so"}},
        {"mylib", "", {"mylib", "libmylib.so", "mylib.so"}},
        {"plugin.so", "/opt/game", {"/opt/game/plugin.so", "plugin.so"}},
        {"libz.so.1", "/opt/game", {"/opt/game/libz.so.1", "libz.so.1"}},
        // A name with a folder in it is a path, '\' separating as '/' does.
        {"plugins\\x.dll", "/opt/game", {"plugins/x.dll"}},
        {"/usr/lib/x.so", "/opt/game", {"/usr/lib/x.so"}},
        {"", "/opt/game", {}},
        // A name with capitals: as spelled (Linux keeps letter case), then lowered.
        {"MyCaps", "/opt/game",
         {"/opt/game/MyCaps", "/opt/game/libMyCaps.so", "/opt/game/MyCaps.so", "MyCaps", "libMyCaps.so", "MyCaps.so",
          "/opt/game/mycaps", "/opt/game/libmycaps.so", "/opt/game/mycaps.so", "mycaps", "libmycaps.so",
          "mycaps.so"}},
        {"SDL2.DLL", "", {"SDL2.DLL", "libSDL2.so", "SDL2.so", "sdl2.dll", "libsdl2.so", "sdl2.so"}},
        {"/Opt/Plugins\\Lib.so", "/opt/game", {"/Opt/Plugins/Lib.so", "/opt/plugins/lib.so"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32host::LibraryFileCandidates(c.name, c.folder), c.files) << c.name;
    EXPECT_TRUE(win32host::LibraryFileCandidates(std::string("a\0b", 3), "/opt/game").empty())
        << "a name holding a NUL names no file";
}

TEST(DesktopLibraries, ABoundFunctionOfALibraryOpenedByItsNameAnswers) {
    ChildResult r = RunInChild([] {
        gProjectOptions.debug = 1;
        SetDebuggerStandIn(&RecordDebugString);
        int (*answer)() = nullptr;
        for (const char* name : {"Probe_Library", "PROBE_LIBRARY.DLL", "probe_library"}) {
            BasicString library(name);
            answer = nullptr;
            BindLibraryFunction(library, BasicString("ProbeAnswer"), &answer);
            std::printf("%s %d\n", library.CStr(), answer ? answer() : -1);
        }
        BasicString library("Probe_Library");
        int (*missing)() = answer;
        BindLibraryFunction(library, BasicString("NoSuchFunction"), &missing);
        std::printf("missing %d, %d libraries\n", missing == nullptr, gLibraryRegistry.names.count);
        PrintDebuggerMessages();
        std::printf("exiting\n");
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out,
              "probe_library 42\n"
              "probe_library.dll 42\n"
              "probe_library 42\n"
              "missing 1, 2 libraries\n"
              "\n"  // an unknown function of a library that loaded is no message
              "exiting\n"
              "probe library unloaded\n");
}

TEST(DesktopLibraries, ALibraryThatDoesNotLoadIsReportedAndNotTriedAgain) {
    for (int debug : {1, 0}) {
        ChildResult r = RunInChild([&] {
            gProjectOptions.debug = debug;
            SetDebuggerStandIn(&RecordDebugString);
            for (int i = 0; i < 2; ++i) {
                BasicString library("No_Such_Library");
                void (*slot)() = &Called;
                BindLibraryFunction(library, BasicString("Anything"), &slot);
                std::printf("%s %d %d %d\n", library.CStr(), slot == nullptr, gLibraryRegistry.names.count,
                            gLibraryRegistry.handles.count == 1 && gLibraryRegistry.handles[0] == nullptr);
            }
            PrintDebuggerMessages();
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.out,
                  std::string("no_such_library 1 1 1\n"
                              "no_such_library 1 1 1\n") +
                      (debug ? "[TXFailed to load: no_such_library][TXFailed to load: no_such_library]\n" : "\n"))
            << debug;
    }
}

TEST(DesktopLibraries, APathIsOpenedFromTheWorkingFolderAndABareNameIsNotSoughtThere) {
    testsupport::TempDir dir;  // the working folder while the test runs
    namespace fs = std::filesystem;
    fs::create_directory(dir / "plugins");
    fs::copy_file(PROBE_LIBRARY_PATH, dir / "plugins/probe.so");
    fs::copy_file(PROBE_LIBRARY_PATH, dir / "libworking_only.so");
    ChildResult r = RunInChild([] {
        gProjectOptions.debug = 1;
        SetDebuggerStandIn(&RecordDebugString);
        int (*answer)() = nullptr;
        BasicString path("Plugins\\Probe.SO");
        BindLibraryFunction(path, BasicString("ProbeAnswer"), &answer);
        std::printf("%s %d\n", path.CStr(), answer ? answer() : -1);
        BasicString bare("Working_Only");
        BindLibraryFunction(bare, BasicString("ProbeAnswer"), &answer);
        std::printf("%s %d\n", bare.CStr(), answer == nullptr);
        PrintDebuggerMessages();
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out,
              "plugins\\probe.so 42\n"
              "working_only 1\n"
              "[TXFailed to load: working_only]\n"
              "probe library unloaded\n");
}

TEST(DesktopLibraries, ALibraryIsOpenedByItsNameAsSpelledAndRegisteredLowered) {
    // libProbe_Caps.so lies beside this test program; no lower-case file does.
    testsupport::TempDir dir;  // the working folder while the test runs
    namespace fs = std::filesystem;
    fs::create_directories(dir / "Plugins");
    fs::copy_file(PROBE_LIBRARY_PATH, dir / "Plugins/Lib.so");
    const std::string absolute = dir / "Plugins/Lib.so";
    ChildResult r = RunInChild([&] {
        gProjectOptions.debug = 1;
        SetDebuggerStandIn(&RecordDebugString);
        // "probe_caps" only finds the library registered under it by the
        // binding before; "Probe_Caps.DLL" is a name of its own and opens the
        // same file again, as a desktop user would expect.
        for (const char* name : {"Probe_Caps", "probe_caps", "Probe_Caps.DLL", "Plugins\\Lib.so", absolute.c_str()}) {
            BasicString library(name);
            int (*answer)() = nullptr;
            BindLibraryFunction(library, BasicString("ProbeAnswer"), &answer);
            std::printf("%s %d %d\n", library.CStr(), answer ? answer() : -1, gLibraryRegistry.names.count);
        }
        PrintDebuggerMessages();
    });
    ASSERT_TRUE(r.exited);
    std::string lowered = absolute;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(r.out,
              "probe_caps 42 1\n"
              "probe_caps 42 1\n"
              "probe_caps.dll 42 2\n"
              "plugins\\lib.so 42 3\n" +
                  lowered + " 42 4\n"
                            "\n"
                            "probe library unloaded\n"
                            "probe library unloaded\n");
}

TEST(DesktopDebugText, FailuresGoToAnAttachedDebuggerOnlyAsTxMessages) {
    testsupport::TempDir dir;
    const std::string tmp = dir.UseAsTmpdir();
    for (bool attached : {true, false}) {
        ChildResult r = RunInChild([&] {
            gProjectOptions.debug = 1;
            if (attached) SetDebuggerStandIn(&RecordDebugString);
            const BasicNumber called = CallByName(BasicString("Called"));
            const BasicNumber missed = CallByName(BasicString("Nope"));
            BasicString library("Absent");
            void (*slot)() = nullptr;
            BindLibraryFunction(library, BasicString("F"), &slot);
            std::printf("%g %g\n", static_cast<double>(called), static_cast<double>(missed));
            PrintDebuggerMessages();
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.out, std::string("called\n1 0\n") +
                             (attached ? "[TXCALLBYNAME \"Nope\" *** failed ***\n][TXFailed to load: absent]\n" : "\n"))
            << "nothing on standard output; attached: " << attached;
        struct stat st {};
        EXPECT_NE(::stat(ErrorLogPath().c_str(), &st), 0) << "nothing in the log";
    }
}

}  // namespace
