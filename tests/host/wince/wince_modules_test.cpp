// Libraries and entries by name, each of which can be missing.
#include "host/wince/wince_modules.h"

#include <gtest/gtest.h>

#include "tests/support/wince_device.h"

namespace {

using namespace wce;

TEST(DeviceLibraries, LoadByNameLookUpByExportedNameAndCount) {
    testsupport::FreshDevice device;
    // The count is read first because a fresh device may already have libraries loaded.
    const int before = wcehost::LoadedLibraryCount();
    const HMODULE gx = LoadLibraryW(u"gx.DLL");
    ASSERT_NE(gx, 0u) << "library names ignore case";
    // Lookups need the exact exported name, here a decorated one; the plain function name finds
    // nothing.
    EXPECT_NE(GetProcAddressW(gx, u"?GXOpenDisplay@@YAHPAUHWND__@@K@Z"), nullptr);
    EXPECT_EQ(GetProcAddressW(gx, u"GXOpenDisplay"), nullptr) << "entries by their exported name";
    EXPECT_EQ(GetProcAddressW(gx, u"SHFullScreen"), nullptr) << "another library's entry";
    EXPECT_EQ(LoadLibraryW(u"unknown.dll"), 0u);
    const HMODULE again = LoadLibraryW(u"GX.dll");
    EXPECT_EQ(again, gx);
    // Each load adds one reference, so two frees succeed and a third fails.
    EXPECT_EQ(wcehost::LoadedLibraryCount(), before + 2);
    EXPECT_TRUE(FreeLibrary(gx));
    EXPECT_TRUE(FreeLibrary(gx));
    EXPECT_FALSE(FreeLibrary(gx));
    // Once the last reference is gone, lookups through the old handle fail.
    EXPECT_EQ(GetProcAddressW(gx, u"?GXEndDraw@@YAHXZ"), nullptr) << "a freed library has no entries";

    // "library:entry" hides one entry, and its lowercase spelling still hides "Vibrate"; a bare
    // library name makes the whole library fail to load.
    wcehost::Device().absent = {"aygshell.dll:vibrate", "coredll.dll"};
    const HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, 0u);
    EXPECT_EQ(GetProcAddressW(shell, u"Vibrate"), nullptr);
    EXPECT_NE(GetProcAddressW(shell, u"VibrateStop"), nullptr);
    EXPECT_EQ(LoadLibraryW(u"coredll.dll"), 0u);
    FreeLibrary(shell);
}

}  // namespace
