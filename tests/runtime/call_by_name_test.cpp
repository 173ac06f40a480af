// CALLBYNAME against this test program's own call table, and binding library
// functions through the registry (with a small library built for the tests).
#include "runtime/call_by_name.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/engine_startup.h"
#include "tests/support/child_process.h"

namespace {

// The calls made, in order; each case clears it first.
std::string gCalls;

void First() { gCalls += "First;"; }
void Second() { gCalls += "Second;"; }
void SecondAgain() { gCalls += "SecondAgain;"; }

// "Second" appears twice and one name holds a space. Lookup takes the first match, so SecondAgain
// is never called by name.
const CallByNameEntry kTestEntries[] = {
    {First, "First"},
    {Second, "Second"},
    {SecondAgain, "Second"},
    {First, "with space"},
};

}  // namespace

// The call table of this test program.
const CallTable gProgramCallTable = {kTestEntries, 4};

namespace {

using testsupport::ChildResult;
using testsupport::RunInChild;

// Names must match exactly. Case changes, a prefix, a trailing space and the empty name all return
// 0 and call nothing.
TEST(CallByName, CallsTheFirstEntryOfThatName) {
    struct Case {
        const char* name;
        BasicNumber result;
        const char* calls;
    };
    const Case cases[] = {
        {"First", 1, "First;"},
        {"Second", 1, "Second;"},
        {"with space", 1, "First;"},
        {"first", 0, ""},
        {"FIRST", 0, ""},
        {"Firs", 0, ""},
        {"First ", 0, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        EXPECT_EQ(CallByName(BasicString(c.name)), c.result) << c.name;
        EXPECT_EQ(gCalls, c.calls) << c.name;
    }
}

TEST(CallByName, AMissReportsTheNameOnOneLine) {
    // Run in a child so the failure line printed on stdout can be captured. Each miss prints the
    // quoted name on its own line and returns 0.
    ChildResult r = RunInChild([] {
        std::printf("[%g]", static_cast<double>(CallByName(BasicString("Nope"))));
        std::printf("[%g]", static_cast<double>(CallByName(BasicString("second"))));
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out,
              "CALLBYNAME \"Nope\" *** failed ***\n[0]"
              "CALLBYNAME \"second\" *** failed ***\n[0]");
}

TEST(CallByName, AnEmptyTableCallsNothing) {
    const CallTable empty = {nullptr, 0};
    // A null table with count 0 finds nothing and prints the same failure line.
    ChildResult r = RunInChild([&] { std::printf("[%g]", static_cast<double>(CallByNameIn(empty, BasicString("First")))); });
    EXPECT_EQ(r.out, "CALLBYNAME \"First\" *** failed ***\n[0]");
}

// ---- library functions ---------------------------------------------------------

void* OpenProbe() { return dlopen(PROBE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL); }

// What a slot holds before a binding, to see that the binding clears it.
int Stale(int) { return -1; }
int StaleNoArguments() { return -1; }

// The library name is lower-cased in the caller's own string, so "MyLib.SO" reads "mylib.so"
// afterwards. An unknown library nulls the slot. Debug mode also prints "Failed to load: " and the
// name, with no newline.
TEST(LibraryRegistry, UnregisteredLibrariesLeaveTheSlotNullAndAreNamedInDebugMode) {
    for (int debug : {0, 1}) {
        ChildResult r = RunInChild([&] {
            gProjectOptions.debug = debug;
            BasicString library("MyLib.SO");
            int (*slot)(int) = Stale;
            BindLibraryFunction(library, BasicString("Anything"), &slot);
            std::printf("|%s|%d", library.CStr(), slot == nullptr);
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.out, debug ? "Failed to load: mylib.so|mylib.so|1" : "|mylib.so|1") << debug;
    }
}

TEST(LibraryRegistry, TheHandheldOpensNoLibraryByTheNameItBinds) {
    ChildResult r = RunInChild([] {
        // A library every Linux process can open: the handheld still does not.
        BasicString library("LIBC.SO.6");
        int (*slot)(int) = Stale;
        BindLibraryFunction(library, BasicString("abs"), &slot);
        // Both registry lists stay empty, so their counts sum to 0.
        std::printf("%d %d", slot == nullptr, gLibraryRegistry.names.count + gLibraryRegistry.handles.count);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, "1 0");
}

// A library registered as "Probe" is found under "PROBE" because both are lower-cased. Its
// ProbeAnswer gives 42, and an unknown function nulls the slot. The prefix "prob" is a different
// library and fails. UnloadLibraries empties both lists, after which binding fails.
TEST(LibraryRegistry, BindsFunctionsOfARegisteredLibraryByLowerCaseName) {
    ChildResult r = RunInChild([] {
        gProjectOptions.debug = 1;
        void* handle = OpenProbe();
        // Exit code 3 marks a probe library that could not be opened, which the exit-code check
        // reports.
        if (!handle) std::_Exit(3);
        RegisterLibrary(handle, BasicString("Probe"));
        BasicString library("PROBE");
        int (*answer)() = nullptr;
        BindLibraryFunction(library, BasicString("ProbeAnswer"), &answer);
        std::printf("%s %d\n", library.CStr(), answer ? answer() : -1);

        int (*missing)() = StaleNoArguments;
        BindLibraryFunction(library, BasicString("NoSuchFunction"), &missing);
        std::printf("missing %d\n", missing == nullptr);

        // A name that is only a prefix of a registered one is another library.
        BasicString prefix("prob");
        BindLibraryFunction(prefix, BasicString("ProbeAnswer"), &answer);
        // The leading newline ends the failure line, which is printed without one.
        std::printf("\nprefix %d\n", answer == nullptr);

        UnloadLibraries();
        std::printf("after unload %d %d\n", gLibraryRegistry.handles.count, gLibraryRegistry.names.count);
        BindLibraryFunction(library, BasicString("ProbeAnswer"), &answer);
        std::printf("\nrebind %d\n", answer == nullptr);
        std::fflush(stdout);
        // _Exit runs no exit handlers or static destructors, so nothing follows "rebind".
        std::_Exit(0);
    });
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out,
              "probe 42\n"
              "missing 1\n"
              "Failed to load: prob\n"
              "prefix 1\n"
              "probe library unloaded\n"
              "after unload 0 0\n"
              "Failed to load: probe\n"
              "rebind 1\n");
}

// Prints a line when the test program's statics are destroyed, which happens
// after the exit handlers registered by the engine's own static set-up.
bool gReportStaticsGone = false;
struct StaticsGone {
    ~StaticsGone() {
        if (gReportStaticsGone) std::printf("statics gone\n");
    }
};
// Priority 101 makes this object among the first constructed, so it is destroyed after statics set
// up later and after exit handlers registered after its construction.
__attribute__((init_priority(101))) StaticsGone gStaticsGone;

// The child returns normally, so exit handlers run. The registered library is closed, printing its
// line, before this file's static reports last.
TEST(LibraryRegistry, RegisteredLibrariesAreClosedAtExit) {
    ChildResult r = RunInChild([] {
        void* handle = OpenProbe();
        if (!handle) std::_Exit(3);
        RegisterLibrary(handle, BasicString("probe"));
        gReportStaticsGone = true;
        std::printf("exiting\n");
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, "exiting\nprobe library unloaded\nstatics gone\n");
}

}  // namespace
