// The windows and per-thread queues shared by the Windows-like host layers.
#include "host/common/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using hostcommon::Message;
using hostcommon::Messages;
using hostcommon::WindowId;

// What the test procedure saw, in order.
std::vector<Message> g_seen;
// Recorder returns this value, so the results of Dispatch and Send can be checked.
std::intptr_t g_answer = 0;
// These let the destroy test make a nested DestroyWindow call from inside WM_DESTROY and keep its
// result.
bool g_destroyAgainOnDestroy = false;
bool g_secondDestroyResult = true;

// Stands in as the procedure of every test window. It records each call with the fifth field left
// 0.
std::intptr_t Recorder(WindowId window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    g_seen.push_back(Message{window, message, wParam, lParam, 0});
    // Here DestroyWindow is re-entered while that same window is being destroyed.
    if (message == WM_DESTROY && g_destroyAgainOnDestroy) g_secondDestroyResult = Messages().DestroyWindow(window);
    // A procedure may post while it runs: no lock is held.
    if (message == WM_USER + 1) Messages().Post(window, WM_USER + 2, wParam + 1, 0);
    return g_answer;
}

// Messages() is shared by every test, so Reset runs both before and after each one. That way no
// window, queue or quit flag carries over. The globals the procedure uses are cleared as well.
class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override {
        Messages().Reset();
        g_seen.clear();
        g_answer = 0;
        g_destroyAgainOnDestroy = false;
        g_secondDestroyResult = true;
    }
    void TearDown() override { Messages().Reset(); }

    static WindowId Make(const char* cls = "Game", const char* title = "Title") {
        return Messages().CreateWindow(cls, title, &Recorder, {}, true);
    }
    // Every message the filters hand out now, taken out.
    static std::vector<std::uint32_t> Drain(WindowId window, std::uint32_t first, std::uint32_t last) {
        std::vector<std::uint32_t> got;
        Message m;
        while (got.size() < 100 && Messages().Peek(m, window, first, last, PM_REMOVE)) got.push_back(m.message);
        return got;
    }
};

// Ids are nonzero multiples of 4. A null class or title matches any value, and among several
// matches the earliest window made wins. No match gives 0, and so does creating a window with no
// procedure.
TEST_F(MessageQueue, WindowIdsLeaveTheLowBitsFreeAndAreFoundByClassAndTitle) {
    const WindowId a = Make("Game", "One"), b = Make("Game", "Two"), c = Make("Other", "One");
    for (WindowId w : {a, b, c}) {
        EXPECT_NE(w, 0u);
        EXPECT_EQ(w % 4, 0u);
    }
    EXPECT_EQ(Messages().FindWindow("Game", "Two"), b);
    EXPECT_EQ(Messages().FindWindow("Game", nullptr), a) << "the first made";
    EXPECT_EQ(Messages().FindWindow(nullptr, "One"), a);
    EXPECT_EQ(Messages().FindWindow("Game", "Three"), 0u);
    EXPECT_TRUE(Messages().SetTitle(c, "Three"));
    EXPECT_EQ(Messages().FindWindow(nullptr, "Three"), c);
    EXPECT_EQ(Messages().Title(c), "Three");
    EXPECT_EQ(Messages().CreateWindow("X", "Y", nullptr, {}, true), 0u) << "no procedure, no window";
}

TEST_F(MessageQueue, PeeksTakeTheOldestMessageTheFiltersAllow) {
    const WindowId a = Make(), b = Make();
    ASSERT_TRUE(Messages().Post(a, WM_KEYDOWN, 1, 0));
    ASSERT_TRUE(Messages().Post(b, WM_LBUTTONDOWN, 2, 0));
    ASSERT_TRUE(Messages().Post(a, WM_USER, 3, 0));
    // Window 0 marks a message to the thread rather than to a window.
    ASSERT_TRUE(Messages().Post(0, WM_USER + 5, 4, 0));  // a thread message
    // The test expects no window to exist at this id, so the post fails.
    EXPECT_FALSE(Messages().Post(a + 4000, WM_USER, 0, 0)) << "no such window";

    Message m;
    // Looking without taking leaves the message where it is.
    ASSERT_TRUE(Messages().Peek(m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    // The peek without PM_REMOVE left all four messages queued.
    EXPECT_EQ(Messages().PostedCount(), 4u);

    // A window filter passes over other windows and thread messages.
    EXPECT_EQ(Drain(b, 0, 0), (std::vector<std::uint32_t>{WM_LBUTTONDOWN}));
    // A range passes over numbers outside it.
    EXPECT_EQ(Drain(0, WM_USER, WM_USER + 10), (std::vector<std::uint32_t>{WM_USER, WM_USER + 5}));
    // After the drains take b's message, WM_USER and the thread message, only WM_KEYDOWN to a
    // remains.
    ASSERT_TRUE(Messages().Peek(m, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.window, a);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, 1u);
    // The queue is empty now.
    EXPECT_FALSE(Messages().Peek(m, 0, 0, 0, PM_REMOVE));
}

// The quit is posted before the other two messages yet is delivered after them. A range that
// excludes it leaves it pending.
TEST_F(MessageQueue, TheQuitComesAfterEveryPostedMessageAndOnlyToRangesThatTakeIt) {
    const WindowId w = Make();
    Messages().PostQuit(7);
    Messages().Post(w, WM_KEYDOWN, 0, 0);
    Messages().Post(w, WM_CLOSE, 0, 0);
    // QuitPending reports the quit as soon as it is posted.
    EXPECT_TRUE(Messages().QuitPending());

    // Dropping the key messages leaves the quit alone.
    EXPECT_EQ(Drain(0, WM_KEYFIRST, WM_KEYLAST), (std::vector<std::uint32_t>{WM_KEYDOWN}));
    // WM_QUIT lies outside the key range, so the drain did not take it.
    EXPECT_TRUE(Messages().QuitPending());

    // A pump filtered on its window sees the close first, then the quit.
    Message m;
    ASSERT_TRUE(Messages().Peek(m, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CLOSE);
    ASSERT_TRUE(Messages().Peek(m, w, 0, 0, PM_NOREMOVE));
    // Though the quit belongs to no window, a filter on w still shows it.
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_TRUE(Messages().QuitPending()) << "looking does not clear the flag";
    ASSERT_TRUE(Messages().Peek(m, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    // The quit carries window 0 and the code given to PostQuit as its wParam.
    EXPECT_EQ(m.window, 0u);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(Messages().QuitPending());
    EXPECT_FALSE(Messages().Peek(m, w, 0, 0, PM_REMOVE));

    // Get hands the quit out as false, a message as true.
    Messages().Post(w, WM_USER, 0, 0);
    Messages().PostQuit(0);
    // The WM_USER posted before the quit comes first and Get returns true. The quit follows and
    // Get returns false.
    EXPECT_TRUE(Messages().Get(m, 0, 0, 0));
    EXPECT_FALSE(Messages().Get(m, 0, 0, 0));
}

TEST_F(MessageQueue, DispatchAndSendRunTheProcedureWhichMayPostAgain) {
    const WindowId w = Make();
    g_answer = 42;
    // MakeLongParam packs 3 into the low word and 4 into the high word, and LowWord and HighWord
    // take them back out.
    Messages().Post(w, WM_USER + 1, 10, hostcommon::MakeLongParam(3, 4));
    Message m;
    ASSERT_TRUE(Messages().Peek(m, w, 0, 0, PM_REMOVE));
    // Dispatch returns whatever the procedure returned.
    EXPECT_EQ(Messages().Dispatch(m), 42);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].wParam, 10u);
    EXPECT_EQ(hostcommon::LowWord(g_seen[0].lParam), 3);
    EXPECT_EQ(hostcommon::HighWord(g_seen[0].lParam), 4);
    // The procedure posted a follow-up while it ran.
    ASSERT_TRUE(Messages().Peek(m, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    // Recorder posted WM_USER + 2 with wParam + 1, so 10 becomes 11.
    EXPECT_EQ(m.wParam, 11u);

    // Send runs the procedure and returns its answer, and the call is recorded like a dispatched
    // one.
    EXPECT_EQ(Messages().Send(w, WM_USER + 3, 0, 0), 42);
    EXPECT_EQ(g_seen.back().message, WM_USER + 3);
    // Dispatching a message for window 0 runs no procedure and gives 0.
    EXPECT_EQ(Messages().Dispatch(Message{0, WM_USER, 0, 0, 0}), 0) << "a thread message has no procedure";
}

TEST_F(MessageQueue, DestroyingSendsOneDestroyAndDropsWhatWasPostedToTheWindow) {
    const WindowId w = Make(), other = Make();
    Messages().Post(w, WM_USER, 0, 0);
    Messages().Post(other, WM_USER, 0, 0);
    g_destroyAgainOnDestroy = true;
    EXPECT_TRUE(Messages().DestroyWindow(w));
    // The nested call returned false, and the procedure saw only one WM_DESTROY.
    EXPECT_FALSE(g_secondDestroyResult) << "destroying from WM_DESTROY is refused";
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, WM_DESTROY);
    EXPECT_FALSE(Messages().IsWindow(w));
    EXPECT_FALSE(Messages().DestroyWindow(w));
    // Destroying w dropped only w's posted message, so other's remains.
    EXPECT_EQ(Messages().PostedCount(), 1u);
    // Sending to a destroyed window gives 0.
    EXPECT_EQ(Messages().Send(w, WM_USER, 0, 0), 0);

    // The default procedure closes by destroying.
    EXPECT_EQ(hostcommon::DefaultWindowProcedure(other, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(Messages().IsWindow(other));
    EXPECT_EQ(Messages().PostedCount(), 0u);
}

// A pending paint is not a queued message. It is handed out only to a filter that takes WM_PAINT,
// and only after the window's posted messages.
TEST_F(MessageQueue, AnInvalidatedWindowGetsOnePaintAfterThePostedMessages) {
    const WindowId w = Make();
    ASSERT_TRUE(Messages().Invalidate(w));
    Messages().Post(w, WM_USER, 0, 0);
    // Neither WM_USER nor WM_PAINT falls in the key range.
    EXPECT_EQ(Drain(0, WM_KEYFIRST, WM_KEYLAST), (std::vector<std::uint32_t>{}));
    EXPECT_EQ(Drain(w, 0, 0), (std::vector<std::uint32_t>{WM_USER, WM_PAINT}));
    ASSERT_TRUE(Messages().Invalidate(w));
    // Validate cancels the pending paint, so nothing is left to hand out.
    EXPECT_TRUE(Messages().Validate(w));
    EXPECT_EQ(Drain(w, 0, 0), (std::vector<std::uint32_t>{}));
}

TEST_F(MessageQueue, EachThreadHasItsOwnQueueAndQuit) {
    // A window made on another thread receives there what this thread posts.
    std::atomic<WindowId> window{0};
    std::atomic<bool> posted{false};
    std::vector<std::uint32_t> got;
    std::thread owner([&] {
        // The window is created on the owner thread, so messages posted to it go to that thread's
        // queue.
        window = Make();
        while (!posted) std::this_thread::yield();
        Message m;
        // At most 50 waits of 100 ms. The loop stops once both messages have arrived.
        for (int i = 0; i < 50 && got.size() < 2; ++i) {
            // WaitForMessage returns false when the wait runs out with nothing queued.
            if (!Messages().WaitForMessage(100)) continue;
            while (Messages().Peek(m, 0, 0, 0, PM_REMOVE)) got.push_back(m.message);
        }
    });
    while (window == 0) std::this_thread::yield();
    // PostQuit affects only the calling thread's queue, so the owner never sees WM_QUIT.
    Messages().PostQuit(1);  // this thread's quit, not the owner's
    EXPECT_TRUE(Messages().Post(window, WM_USER, 0, 0));
    // OwnerThread names the thread that made the window, and PostToThread queues a message there
    // with no window.
    Messages().PostToThread(Messages().OwnerThread(window), WM_USER + 1, 0, 0);
    // Set only after both posts, so the owner starts reading with both messages in place.
    posted = true;
    owner.join();
    EXPECT_EQ(got, (std::vector<std::uint32_t>{WM_USER, WM_USER + 1}));
    Message m;
    // The quit is still waiting in this thread's own queue.
    ASSERT_TRUE(Messages().Peek(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    // With the quit taken, nothing is queued, and a 1 ms wait returns false.
    EXPECT_FALSE(Messages().WaitForMessage(1));
}

}  // namespace
