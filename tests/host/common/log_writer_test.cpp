// The log writer with its bounded retries, on a scripted file and on a host
// file.
#include "host/common/log_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using namespace hostcommon;
using testsupport::TempDir;

// A file whose opens fail a given number of times; it records every call.
class ScriptedFile final : public LogFile {
public:
    // failures is how many opens fail before the first one that succeeds.
    explicit ScriptedFile(int failures) : failures_(failures) {}
    bool Open() override {
        calls.push_back("open");
        // Post-decrement: with failures 2, the opens see 2 and then 1 and fail, then see 0 and
        // succeed. The counter keeps falling below zero, so every later open succeeds.
        return failures_-- <= 0;
    }
    // Appends rather than replaces, so written holds every byte the writer sent, line ending
    // included.
    void Write(const char* bytes, std::size_t count) override { written.append(bytes, count); }
    void Close() override { calls.push_back("close"); }
    // The pause length is kept in the text, so the test can check each pause is 100.
    void Pause(std::uint32_t ms) override { calls.push_back("pause " + std::to_string(ms)); }

    std::vector<std::string> calls;
    std::string written;

private:
    int failures_;
};

using testsupport::ReadAll;

// Each row gives the number of failed opens, whether the line lands, and the opens and pauses
// expected. For example, with 2 failures the writer makes two failed opens, each followed by a
// pause, and the third open succeeds. With 5 failures there are five opens and five pauses and
// nothing is written, so the writer pauses after the last failed try as well. With 50 failures it
// still stops at five opens.
TEST(LogWriter, RetriesAfterEveryFailedOpenUpToFiveTimes) {
    struct Case {
        int failures;
        bool written;
        int opens;
        int pauses;
    };
    for (const Case c : {Case{0, true, 1, 0}, Case{2, true, 3, 2}, Case{4, true, 5, 4}, Case{5, false, 5, 5},
                         Case{50, false, 5, 5}}) {
        // Tags any failure in this pass with the failure count of the case.
        SCOPED_TRACE(c.failures);
        ScriptedFile file(c.failures);
        EXPECT_EQ(AppendLogLine(file, "line"), c.written);
        int opens = 0, pauses = 0;
        for (const auto& call : file.calls) {
            opens += call == "open";
            // rfind at position 0 is a prefix test for "pause".
            if (call.rfind("pause", 0) == 0) {
                ++pauses;
                EXPECT_EQ(call, "pause 100");
            }
        }
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(pauses, c.pauses);
        // A written line is exactly the bytes followed by CR LF, and a dropped line leaves nothing
        // behind.
        EXPECT_EQ(file.written, c.written ? "line\r\n" : "");
    }
}

TEST(LogWriter, LinesAreTheBytesGivenEachFollowedByCrLf) {
    TempDir dir;
    const std::string path = dir.Path() + "/ErrorLog.txt";
    HostLogFile file(path);
    EXPECT_TRUE(AppendLogLine(file, "A"));
    EXPECT_TRUE(AppendLogLine(file, "B"));
    EXPECT_TRUE(AppendLogLine(file, nullptr));
    EXPECT_TRUE(AppendLogLine(file, ""));
    EXPECT_TRUE(AppendLogLine(file, "x\r\ny"));
    // Every call appends to the same file. A null pointer comes out as the text NULL, an empty
    // line is just CR LF, and a CR LF inside the text passes through unchanged.
    EXPECT_EQ(ReadAll(path), std::string("A\r\nB\r\nNULL\r\n\r\nx\r\ny\r\n"));
}

// Collects the lengths passed to RecordPause by the host files given it, so the tests can count
// pauses.
std::vector<std::uint32_t> g_pauses;
void RecordPause(std::uint32_t ms) { g_pauses.push_back(ms); }

TEST(LogWriter, AHeldFileOrAMissingFolderDropsTheLineAfterFivePauses) {
    TempDir dir;
    const std::string path = dir.Path() + "/ErrorLog.txt";
    HostLogFile holder(path);
    // While holder keeps the file open, the test expects every open by another HostLogFile on the
    // same path to fail.
    ASSERT_TRUE(holder.Open());
    g_pauses.clear();
    HostLogFile second(path, &RecordPause);
    EXPECT_FALSE(AppendLogLine(second, "lost"));
    EXPECT_EQ(g_pauses, std::vector<std::uint32_t>(5, 100));
    holder.Close();
    // Once the holder lets go, the same writer succeeds. The dropped line was never stored, so the
    // file holds only the new one.
    EXPECT_TRUE(AppendLogLine(second, "kept"));
    EXPECT_EQ(ReadAll(path), "kept\r\n");

    g_pauses.clear();
    // The parent folder does not exist, so each of the five opens fails.
    HostLogFile nowhere(dir.Path() + "/missing/ErrorLog.txt", &RecordPause);
    EXPECT_FALSE(AppendLogLine(nowhere, "lost"));
    EXPECT_EQ(g_pauses.size(), 5u);
}

TEST(LogWriter, TheFileIsTheUsersOwnAndAPlantedOneIsNotWritten) {
    TempDir dir;
    const std::string path = dir.Path() + "/ErrorLog.txt";
    {
        // The braces end file before stat, so the mode checked is that of a finished log.
        HostLogFile file(path);
        ASSERT_TRUE(AppendLogLine(file, "mine"));
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Only the owner's read and write bits are set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // What someone else may have left under the log's name beforehand.
    const std::string target = dir.Path() + "/target.txt";
    // The target's content "keep" must survive every planted case.
    std::ofstream(target) << "keep";
    struct Planted {
        const char* what;
        // Returns 0 on success, as the POSIX calls it wraps do.
        int (*plant)(const std::string& target, const std::string& at);
    };
    const Planted cases[] = {
        {"a symbolic link", [](const std::string& t, const std::string& at) { return ::symlink(t.c_str(), at.c_str()); }},
        {"a hard link", [](const std::string& t, const std::string& at) { return ::link(t.c_str(), at.c_str()); }},
        {"a pipe", [](const std::string&, const std::string& at) { return ::mkfifo(at.c_str(), 0600); }},
        {"a folder", [](const std::string&, const std::string& at) { return ::mkdir(at.c_str(), 0700); }},
    };
    // Each case plants something at one path and expects the writer to give up after five pauses
    // without touching the target. The cleanup then removes the plant with unlink or rmdir,
    // whichever applies.
    for (const Planted& c : cases) {
        const std::string at = dir.Path() + "/planted.txt";
        ASSERT_EQ(c.plant(target, at), 0) << c.what;
        g_pauses.clear();
        HostLogFile planted(at, &RecordPause);
        EXPECT_FALSE(AppendLogLine(planted, "lost")) << c.what;
        EXPECT_EQ(g_pauses.size(), 5u) << c.what;
        EXPECT_EQ(ReadAll(target), "keep") << c.what;
        ::unlink(at.c_str());
        ::rmdir(at.c_str());
    }
}

// Packs the variable arguments into a va_list for FormatLogText, and ends it only after the call
// returns.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = hostcommon::FormatLogText(format, args);
    va_end(args);
    return text;
}

TEST(LogWriter, FormattedTextsOfAnyLength) {
    EXPECT_EQ(Format("failed to call: %s\n", "x y"), "failed to call: x y\n");
    EXPECT_EQ(Format("%d%%", 50), "50%");
    EXPECT_EQ(Format(""), "");
    const std::string long_(5000, 'a');
    // 5000 characters checks that the text is not cut to any fixed length.
    EXPECT_EQ(Format("<%s>", long_.c_str()), "<" + long_ + ">") << "no fixed buffer cuts it";
}

}  // namespace
