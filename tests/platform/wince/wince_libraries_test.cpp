// Library functions bound at run time on the pocket device, whose registry
// nothing fills (it grows by 10 from 4 like its other lists) and whose lookups
// go through the device's loader, and where its debug text goes: a line of the
// error log, nothing on standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/wince/wince_modules.h"
#include "platform/platform_roles.h"
#include "runtime/call_by_name.h"
#include "runtime/engine_startup.h"
#include "tests/platform/wince/wince_test_support.h"
#include "tests/support/child_process.h"

namespace {

// Writes "called" on standard output, so a child's captured output shows whether CallByName
// reached this function.
void PocketCalled() { std::printf("called\n"); }
// The only entry, under the name "Called"; the lookups below expect "Called" to be found and
// "called" to be missed, so the match is case-sensitive.
const CallByNameEntry kPocketEntries[] = {{PocketCalled, "Called"}};

}  // namespace

// The call table of this test program.
const CallTable gProgramCallTable = {kPocketEntries, 1};

namespace {

using testsupport::ChildResult;
using testsupport::RunInChild;

class PocketLibraries : public wincetest::PocketDevice {
protected:
    // Turns the debug option off before the base tear-down, so a later test does not start with
    // debug on.
    void TearDown() override {
        gProjectOptions.debug = 0;
        PocketDevice::TearDown();
    }
};

TEST_F(PocketLibraries, DebugTextIsALineOfTheLog) {
    // The prints run in a child so that anything DebugPrint writes to standard output is captured
    // in r.out.
    ChildResult r = RunInChild([] {
        DebugPrint(BasicString("plain"));
        DebugPrint(BasicString("ends its own line\n"));
        DebugPrint(BasicString("ends its own line the device's way\r\n"));
        DebugPrint(BasicString("two\nlines"));
        DebugPrint(BasicString("ends in a return\r"));
        DebugPrint(BasicString(""));
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, "");
    // Each text becomes one log line ending in "\r\n": a trailing "\n" or "\r\n" is not doubled,
    // an inner "\n" is kept, a lone trailing "\r" is not taken as a line end and still gains
    // "\r\n", and the empty text gives an empty line.
    EXPECT_EQ(device_.LogText(),
              "plain\r\nends its own line\r\nends its own line the device's way\r\ntwo\nlines\r\n"
              "ends in a return\r\r\n\r\n");
}

TEST_F(PocketLibraries, FailuresOfCallByNameAndOfBindingAreLogged) {
    // Runs once with debug on and once with it off: the CALLBYNAME failure is logged either way,
    // the failed load only with debug.
    for (int debug : {1, 0}) {
        ChildResult r = RunInChild([&] {
            gProjectOptions.debug = debug;
            const BasicNumber called = CallByName(BasicString("Called"));
            const BasicNumber missed = CallByName(BasicString("called"));
            // Binding lower-cases the caller's library name in place, which is why the printed
            // name is "mylib.dll".
            BasicString library("MyLib.DLL");
            // The slot starts non-null, so printing 1 for a null slot shows that the failed bind
            // cleared it.
            void (*slot)() = &PocketCalled;
            BindLibraryFunction(library, BasicString("Anything"), &slot);
            std::printf("%g %g %s %d %d\n", static_cast<double>(called), static_cast<double>(missed), library.CStr(),
                        slot == nullptr, gLibraryRegistry.names.count);
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.out, "called\n1 0 mylib.dll 1 0\n") << "nothing opened, nothing registered";
        std::vector<std::string> expected{"CALLBYNAME \"called\" *** failed ***"};
        if (debug) expected.push_back("Failed to load: mylib.dll");
        EXPECT_EQ(Log(), expected) << debug;
        // Removes the log between rounds, so the second round's Log() holds only that round's
        // lines.
        std::remove(device_.HostPath("Temp/ErrorLog.txt").c_str());
    }
}

TEST_F(PocketLibraries, TheRegistryGrowsAsThePocketDevicesListsDo) {
    // Both lists, handles and names, grow in steps of 10 with a minimum capacity of 4.
    EXPECT_EQ(gLibraryRegistry.handles.growStep, 10);
    EXPECT_EQ(gLibraryRegistry.handles.minCapacity, 4);
    EXPECT_EQ(gLibraryRegistry.names.growStep, 10);
    EXPECT_EQ(gLibraryRegistry.names.minCapacity, 4);
}

TEST_F(PocketLibraries, ARegisteredLibraryIsSearchedAndFreedThroughTheDevicesLoader) {
    ChildResult r = RunInChild([] {
        // The loader's count before this test's load, so that the difference printed later counts
        // only what this child loaded.
        const int before = wcehost::LoadedLibraryCount();
        const wce::HMODULE core = wce::LoadLibraryW(u"coredll.dll");
        // Registered as "CoreDll.dll", yet the bind with "COREDLL.DLL" below still finds it.
        RegisterLibrary(reinterpret_cast<void*>(core), BasicString("CoreDll.dll"));
        BasicString library("COREDLL.DLL");
        wce::UnregisterFunc1Proc unregister = nullptr;
        BindLibraryFunction(library, BasicString("UnregisterFunc1"), &unregister);
        int (*missing)() = nullptr;
        // Function names are matched exactly: the lower-cased "unregisterfunc1" is not found and
        // leaves the pointer null.
        BindLibraryFunction(library, BasicString("unregisterfunc1"), &missing);
        std::printf("%d %d %d ", unregister != nullptr && reinterpret_cast<wce::FARPROC>(unregister) ==
                                                              wce::GetProcAddressW(core, u"UnregisterFunc1"),
                    missing == nullptr, wcehost::LoadedLibraryCount() - before);
        // Emptying the registry frees the library through the device's loader: the count returns
        // to its starting value and no names remain.
        UnloadLibraries();
        std::printf("%d %d\n", wcehost::LoadedLibraryCount() - before, gLibraryRegistry.names.count);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, "1 1 1 0 0\n") << "found by exact name; freed when the registry is emptied";
}

}  // namespace
