/*
 * Checks which XR callback list runs at which moment, by letting registered callbacks write names
 * into s_Order and comparing the result. Some tests call the hooks directly; others install them
 * and go through the player-loop slots, the pause event and the frame hooks. The lists, slots and
 * hooks are process-wide, so the fixture empties the lists and the tests that install also
 * uninstall.
 */
#include "Modules/XR/XRFrameCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
std::vector<std::string> s_Order;

// The user data is the text to note, so one function serves every list.
void Note(const void* name)
{
    s_Order.push_back(static_cast<const char*>(name));
}
// The pause list passes its flag after the user data, hence a function of its own.
void NotePause(const void*, bool paused)
{
    s_Order.push_back(paused ? "paused" : "resumed");
}

// Empties the nine process-wide lists around each test.
class XRFrameCallbacksTest : public ::testing::Test
{
protected:
    // Cleared before as well as after, because the lists live as long as the process and may hold
    // entries from elsewhere.
    XRFrameCallbacksTest() { Clear(); }
    ~XRFrameCallbacksTest() override
    {
        Clear();
        // A test's device is a local of its body and already gone here, so the global pointer must
        // not keep its address.
        SetGfxDevice(nullptr);
    }
    static void Clear()
    {
        XRFrameCallbacks& c = GetXRFrameCallbacks();
        c.earlyUpdate.Clear();
        c.beforeFrameUpdate.Clear();
        c.update.Clear();
        c.fixedUpdate.Clear();
        c.frameStarted.Clear();
        c.frameCompleted.Clear();
        c.postPresent.Clear();
        c.pauseChanged.Clear();
        c.renderSync.Clear();
        s_Order.clear();
    }
};

int CountCalls(const RecordingGfxDevice& device, const char* name)
{
    int count = 0;
    // Compares the text, since equal literals need not share one address.
    for (const char* call : device.Calls())
        count += std::string(call) == name ? 1 : 0;
    return count;
}
} // namespace

TEST_F(XRFrameCallbacksTest, EachSystemAndHookRunsItsListsInOrder)
{
    XRFrameCallbacks& c = GetXRFrameCallbacks();
    // Registered before earlyUpdate, as frameStarted is before renderSync, so the expected order
    // can come only from the hooks and not from the order of registration.
    c.beforeFrameUpdate.Register(&Note, "beforeFrameUpdate");
    c.earlyUpdate.Register(&Note, "earlyUpdate");
    c.update.Register(&Note, "update");
    c.fixedUpdate.Register(&Note, "fixedUpdate");
    c.frameStarted.Register(&Note, "frameStarted");
    c.renderSync.Register(&Note, "renderSync");
    c.frameCompleted.Register(&Note, "frameCompleted");
    c.postPresent.Register(&Note, "postPresent");

    XREarlyUpdate();
    XRUpdate();
    XRFixedUpdate();
    XRFrameStartedHook();
    XRFrameCompletedHook();
    XRPostPresentHook();
    const std::vector<std::string> expected = {"earlyUpdate", "beforeFrameUpdate", "update", "fixedUpdate", "renderSync",
                                               "frameStarted", "frameCompleted", "postPresent"};
    EXPECT_EQ(s_Order, expected);
}

TEST_F(XRFrameCallbacksTest, TheRenderThreadIsDrainedOnlyForAFilledRenderSyncList)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GetXRFrameCallbacks().frameStarted.Register(&Note, "frameStarted");

    // With renderSync empty the hook inserts no fence but still runs frameStarted.
    XRFrameStartedHook();
    EXPECT_EQ(CountCalls(device, "InsertCPUFence"), 0);
    EXPECT_EQ(s_Order, std::vector<std::string>{"frameStarted"});

    GetXRFrameCallbacks().renderSync.Register(&Note, "renderSync");
    XRFrameStartedHook();
    // The device counts over both runs of the hook, so 1 means that only the second run, with
    // renderSync filled, waited.
    EXPECT_EQ(CountCalls(device, "InsertCPUFence"), 1);
    EXPECT_EQ(CountCalls(device, "WaitOnCPUFence"), 1);
}

TEST_F(XRFrameCallbacksTest, AListTakes128EntriesAndReportsThe129th)
{
    // Only the addresses matter: they make 129 different user data pointers for the same function.
    // The list is never run here.
    static const char names[129] = {};
    XRFrameCallbacks& c = GetXRFrameCallbacks();
    LogCapture log;
    for (int i = 0; i < 128; ++i)
        c.update.Register(&Note, &names[i]);
    EXPECT_EQ(log.Records().size(), 0u);
    // The entry past the limit is dropped with one message, and the 128 before it stay.
    c.update.Register(&Note, &names[128]);
    EXPECT_EQ(log.Count("Callback registration failed. Increase kMaxCallback."), 1);
    EXPECT_EQ(c.update.Count(), 128u);
}

TEST_F(XRFrameCallbacksTest, InstallingFillsTheSlotsOnceAndForwardsThePauseEvent)
{
    InstallXRFrameCallbacks();
    // The second call must not add the pause forward again; the single "paused" below shows it.
    InstallXRFrameCallbacks();
    const PlayerLoopCallbackSlots& slots = GetPlayerLoopCallbackSlots();
    EXPECT_EQ(slots.callbacks[kPlayerLoopInitializationXREarlyUpdate], &XREarlyUpdate);
    EXPECT_EQ(slots.callbacks[kPlayerLoopEarlyUpdateXRUpdate], &XRUpdate);
    EXPECT_EQ(slots.callbacks[kPlayerLoopFixedUpdateXRFixedUpdate], &XRFixedUpdate);

    GetXRFrameCallbacks().pauseChanged.Register(&NotePause, nullptr);
    GetGlobalCallbacks().playerPauseChanged.Invoke(true);
    EXPECT_EQ(s_Order, std::vector<std::string>{"paused"}) << "forwarded once although installed twice";

    UninstallXRFrameCallbacks();
    EXPECT_EQ(slots.callbacks[kPlayerLoopEarlyUpdateXRUpdate], nullptr);
    // NotePause is still in the XR list, but the engine's event no longer reaches that list, so no
    // "resumed" is added.
    GetGlobalCallbacks().playerPauseChanged.Invoke(false);
    EXPECT_EQ(s_Order.size(), 1u);
}

TEST_F(XRFrameCallbacksTest, TheFrameEndListsRunFromTheFrameCompleteSystemAndThePostPresentHooksOfRenderedFrames)
{
    // Supplies the frame-complete system, whose slot this test calls as the player loop would.
    InstallCorePlayerLoopCallbacks();
    InstallXRFrameCallbacks();
    InstallXRFrameCallbacks();
    GetXRFrameCallbacks().frameCompleted.Register(&Note, "frameCompleted");
    GetXRFrameCallbacks().postPresent.Register(&Note, "postPresent");
    const PlayerLoopCallbackSlots& slots = GetPlayerLoopCallbackSlots();
    // Has to stop the test on failure, because the slot is called as a function below.
    ASSERT_NE(slots.callbacks[kPlayerLoopPostLateUpdatePlayerSendFrameComplete], nullptr);

    // The rendering switch is process-wide, so its value is kept and put back at the end.
    const bool wasRendering = IsPlayerRenderingEnabled();
    SetPlayerRenderingEnabled(false);
    slots.callbacks[kPlayerLoopPostLateUpdatePlayerSendFrameComplete]();
    EXPECT_TRUE(s_Order.empty()) << "a frame the shell does not render completes nothing";

    SetPlayerRenderingEnabled(true);
    slots.callbacks[kPlayerLoopPostLateUpdatePlayerSendFrameComplete]();
    // Invoked by hand, because the frame-complete system runs only the frame-completed hooks here.
    GetFramePostPresentHooks().Invoke();
    EXPECT_EQ(s_Order, (std::vector<std::string>{"frameCompleted", "postPresent"})) << "each hook joined once";

    UninstallXRFrameCallbacks();
    slots.callbacks[kPlayerLoopPostLateUpdatePlayerSendFrameComplete]();
    GetFramePostPresentHooks().Invoke();
    // Both entries are still registered, yet the count stays at the two from before, so
    // uninstalling removed both hooks.
    EXPECT_EQ(s_Order.size(), 2u);
    RemoveCorePlayerLoopCallbacks();
    SetPlayerRenderingEnabled(wasRendering);
}
