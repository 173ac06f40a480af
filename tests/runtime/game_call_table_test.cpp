// The game lists no subroutine for CALLBYNAME: every call by name reports its
// failure on standard output and the program goes on.
#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/call_by_name.h"
#include "tests/support/child_process.h"

namespace {

TEST(GameCallTable, IsEmptySoEveryNameFails) {
    EXPECT_EQ(gProgramCallTable.count, 0);
    testsupport::ChildResult r = testsupport::RunInChild([] {
        for (const char* name : {"MainProgram", "PlacePiece", "EmptySub"})
            std::printf("[%g]", static_cast<double>(CallByName(BasicString(name))));
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out,
              "CALLBYNAME \"MainProgram\" *** failed ***\n[0]"
              "CALLBYNAME \"PlacePiece\" *** failed ***\n[0]"
              "CALLBYNAME \"EmptySub\" *** failed ***\n[0]");
}

}  // namespace
