// The scripted open and save dialogs: answers from the environment's file, in
// order; "cancel" and an empty list cancel; a name too long for the buffer is
// not written.
#include "host/wince/wince_dialogs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "host/common/wide_names.h"
#include "host/wince/wince_device.h"
#include "tests/support/wince_device.h"

namespace {

TEST(ScriptedDialogs, AnswersComeInOrderAndRunOut) {
    testsupport::FreshDevice device;
    const std::string answers = device.Root() + "/../answers.txt";
    // In the answer file a '#' line and the blank line are skipped, and both CRLF and LF end a
    // line, so the answers are the a.txt path, cancel, a 41-character name, and \b.txt.
    std::ofstream(answers, std::ios::binary) << "# first the open dialog\r\n\\My Documents\\a.txt\r\n\ncancel\n"
                                             << "\\" << std::string(40, 'x') << "\n\\b.txt\n";
    ::setenv("GAME_DIALOG_ANSWERS", answers.c_str(), 1);
    // ResetDevice reads the answers at this point, which is why the variable can be unset right
    // after without losing them.
    wcehost::ResetDevice();
    ::unsetenv("GAME_DIALOG_ANSWERS");

    char16_t name[32] = {};
    wce::OPENFILENAMEW request;
    request.lStructSize = sizeof request;
    request.lpstrFile = name;
    // nMaxFile counts char16_t units, matching the 32-unit name buffer.
    request.nMaxFile = 32;
    request.lpstrFilter = u"Text\0*.txt\0";
    request.lpstrInitialDir = u"\\Game";
    EXPECT_TRUE(wce::GetOpenFileNameW(&request));
    EXPECT_EQ(hostcommon::NarrowUnits(name), "\\My Documents\\a.txt");
    name[0] = 0;
    EXPECT_FALSE(wce::GetSaveFileNameW(&request)) << "cancel";
    EXPECT_EQ(name[0], 0);
    // A backslash plus 40 'x' makes 41 units, which together with the terminator cannot fit 32.
    EXPECT_FALSE(wce::GetOpenFileNameW(&request)) << "41 characters do not fit 32 units";
    EXPECT_EQ(name[0], 0) << "nothing written";
    EXPECT_TRUE(wce::GetOpenFileNameW(&request));
    EXPECT_FALSE(wce::GetOpenFileNameW(&request)) << "no answer left";
    // A request whose lStructSize does not match is refused, but it still counts as an ask.
    request.lStructSize = sizeof request + 1;
    EXPECT_FALSE(wce::GetOpenFileNameW(&request)) << "a request of another size";

    const auto& asked = wcehost::Device().dialogs;
    // Six asks are recorded: the four answers, the one with no answer left, and the wrong-sized
    // request, so refused asks are counted as well.
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_TRUE(asked[1].save);
    EXPECT_EQ(asked[0].initialFolder, "\\Game");
    // The filter literal holds 11 units plus its implicit terminator, so the recorded filter is 12
    // units and ends in two NULs.
    EXPECT_EQ(asked[0].filter, std::u16string(u"Text\0*.txt\0\0", 12));
    EXPECT_EQ(asked[3].answer, "\\b.txt");
    // An ask made after the answers have run out records an empty answer.
    EXPECT_EQ(asked[4].answer, "");
}

}  // namespace
