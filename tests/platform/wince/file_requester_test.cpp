// The pocket device's file requester on the scripted dialogs.
#include "platform/wince/file_requester.h"

#include <gtest/gtest.h>

#include <string>

#include "host/wince/wince_device.h"
#include "tests/platform/wince/wince_test_support.h"

namespace {

class FileRequester : public wincetest::PocketDevice {
protected:
    // Queued answers are taken by the scripted dialogs in order; LastRequest is the most recent
    // dialog's recorded request.
    static void Answers(std::initializer_list<const char*> answers) {
        for (const char* a : answers) wcehost::Device().dialogAnswers.push_back(a);
    }
    static const wcehost::DialogRequest& LastRequest() { return wcehost::Device().dialogs.back(); }
};

TEST_F(FileRequester, AnswersComeBackWithSlashesAndCancelIsNoFile) {
    OpenWindow();
    // With no working folder set, the dialog's starting folder is derived from this path.
    wcehost::Device().programPath = "\\Program Files\\Game\\game.exe";
    Answers({"\\My Documents\\level.txt", "cancel"});
    // The backslashes of the chosen name come back as slashes.
    EXPECT_STREQ(CmdRequestFile(1, BasicString("Levels|*.txt|")).CStr(), "/My Documents/level.txt");
    EXPECT_FALSE(LastRequest().save);
    EXPECT_EQ(LastRequest().initialFolder, "\\Program Files\\Game") << "the program folder while none is set";
    EXPECT_EQ(LastRequest().flags, 4u);
    EXPECT_EQ(LastRequest().owner, gWinCeDisplay.window);
    EXPECT_STREQ(WorkingDir, "\\Program Files\\Game") << "the folder the dialog started in";
    EXPECT_EQ(gWinCeWindow->fullScreen, 1) << "full screen again";

    // The "cancel" answer gives NO_FILE; mode 0 asks for a save dialog.
    EXPECT_STREQ(CmdRequestFile(0, BasicString("Levels|*.txt|")).CStr(), "NO_FILE");
    EXPECT_TRUE(LastRequest().save);
    EXPECT_STREQ(CmdRequestFile(1, BasicString("")).CStr(), "NO_FILE") << "no answer left: cancelled";

    // A chosen name longer than the name buffer's 259 characters is cancelled.
    const std::string fits = "\\" + std::string(258, 'n'), tooLong = "\\" + std::string(259, 'n');
    // fits is 259 characters with its leading backslash, and tooLong is 260.
    Answers({fits.c_str(), tooLong.c_str()});
    EXPECT_EQ(std::string(CmdRequestFile(1, BasicString("")).CStr()), "/" + std::string(258, 'n'));
    EXPECT_STREQ(CmdRequestFile(1, BasicString("")).CStr(), "NO_FILE");
}

TEST_F(FileRequester, TheWorkingFolderIsWhereTheDialogStartsAndStaysSo) {
    OpenWindow();
    // The trailing backslash is dropped, both in the dialog's starting folder and in WorkingDir
    // afterwards.
    ASSERT_EQ(SetWorkingDirText("\\Storage Card\\Levels\\"), 1);
    Answers({"\\x.txt"});
    CmdRequestFile(1, BasicString(""));
    EXPECT_EQ(LastRequest().initialFolder, "\\Storage Card\\Levels");
    EXPECT_STREQ(WorkingDir, "\\Storage Card\\Levels");
}

TEST_F(FileRequester, FiltersAlwaysEndInADoubleZero) {
    struct Case {
        std::string filter;
        std::u16string units;  // up to and with the double zero
    };
    const std::string sixtyFive(65, 'f');
    // Each '|' becomes a zero unit, and a missing final zero is added. A filter longer than the
    // buffer keeps only as many characters as leave room for the double zero: 65 or 64 characters
    // both come out as 63 'f' units.
    const Case cases[] = {
        {"Images|*.bmp|All|*.*|", std::u16string(u"Images\0*.bmp\0All\0*.*\0\0", 22)},
        {"Images|*.bmp", std::u16string(u"Images\0*.bmp\0\0", 14)},
        {"", std::u16string(u"\0\0", 2)},
        // Cut at the buffer, one character more when the double zero needs it.
        {sixtyFive, std::u16string(63, u'f') + std::u16string(u"\0\0", 2)},
        {std::string(63, 'f') + "|", std::u16string(63, u'f') + std::u16string(u"\0\0", 2)},
    };
    for (const Case& c : cases) {
        char16_t units[kFilterUnits];
        MakeDialogFilter(c.filter.c_str(), units);
        EXPECT_EQ(std::u16string(units, c.units.size()), c.units) << c.filter;
        // The last unit of the buffer is zero whatever the filter's length.
        EXPECT_EQ(units[kFilterUnits - 1], 0) << c.filter;
    }
}

}  // namespace
