/*
 * Checks the session subsystem with a fake plug-in that logs each call it gets and a script mirror
 * that records events. The fixture gives the subsystem a descriptor whose lifecycle functions
 * succeed, and the tests then register a provider, start, and fire the frame hooks by hand. One
 * test follows the calls through frames, pauses and a stop; the other shows that refused providers
 * leave a subsystem that starts but reaches no plug-in.
 */
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/XR/RecordingXRScriptMirror.h"
#include "Modules/XR/XRFrameCallbacks.h"

namespace
{
struct SessionPlugin
{
    int32_t state = 0;
    std::vector<std::string> calls;
};
SessionPlugin* Plugin(void* userData)
{
    return static_cast<SessionPlugin*>(userData);
}
int32_t TrackingState(XRSubsystem*, void* userData)
{
    // Logging the read as well lets the test pin its place after the frame start.
    Plugin(userData)->calls.push_back("state");
    return Plugin(userData)->state;
}
void Early(XRSubsystem*, void* userData) { Plugin(userData)->calls.push_back("early"); }
void Started(XRSubsystem*, void* userData) { Plugin(userData)->calls.push_back("started"); }
void Paused(XRSubsystem*, void* userData) { Plugin(userData)->calls.push_back("paused"); }
void Resumed(XRSubsystem*, void* userData) { Plugin(userData)->calls.push_back("resumed"); }
int32_t LifecycleOk(XRSubsystem*, void*) { return 0; }
void LifecycleNothing(XRSubsystem*, void*) {}

class XRSessionSubsystemTest : public ::testing::Test
{
protected:
    XRSessionSubsystemTest()
    {
        SetXRScriptMirror(&mirror);
        descriptor.id = "session";
        descriptor.lifecycle.Start = &LifecycleOk;
        descriptor.lifecycle.Stop = &LifecycleNothing;
        descriptor.lifecycle.Shutdown = &LifecycleNothing;
        subsystem.SetDescriptor(&descriptor);
    }
    ~XRSessionSubsystemTest() override
    {
        // Shutdown comes before the mirror is removed, and the descriptor's functions are still
        // there for it to call.
        subsystem.Shutdown();
        SetXRScriptMirror(nullptr);
    }
    static void Frame()
    {
        // Same order as in the player loop: early update first, then the frame start.
        XREarlyUpdate();
        XRFrameStartedHook();
    }

    SessionPlugin plugin;
    RecordingXRScriptMirror mirror;
    XRSessionSubsystemDescriptor descriptor;
    // Declared last, so it is destroyed first, while the descriptor, mirror and plug-in it may
    // point to still exist.
    XRSessionSubsystem subsystem;
};
} // namespace

TEST_F(XRSessionSubsystemTest, TheSessionHearsTheFrameAndPausesAndTellsEachTrackingChangeOnce)
{
    const XRSessionProvider provider = {&plugin, &TrackingState, &Early, &Started, &Paused, &Resumed};
    ASSERT_EQ(XRSessionSubsystem::RegisterSessionProvider(&subsystem, &provider), 0);
    ASSERT_EQ(subsystem.Start(), 0);
    Frame();
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"early", "started", "state"}));
    EXPECT_TRUE(mirror.calls.empty()) << "a first state of 0 is no change";

    plugin.state = 2;
    // Three frames with state 2 must give a single event, since the state differs from the stored
    // one in the first of them only.
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mirror.calls, (std::vector<std::string>{"event XRSessionSubsystem.InvokeTrackingStateChangedEvent session state 2"}));
    EXPECT_EQ(subsystem.GetTrackingState(), 2);

    plugin.calls.clear();
    GetXRFrameCallbacks().pauseChanged.Invoke(true);
    GetXRFrameCallbacks().pauseChanged.Invoke(false);
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"paused", "resumed"}));

    subsystem.Stop();
    // Cleared after Stop, so the check below covers just the frame and the pause that follow.
    plugin.calls.clear();
    Frame();
    GetXRFrameCallbacks().pauseChanged.Invoke(true);
    EXPECT_TRUE(plugin.calls.empty()) << "a stopped session hears nothing";
}

TEST_F(XRSessionSubsystemTest, AProviderMissingAFunctionLeavesTheDefaultsThatStayUntracked)
{
    // Five of six functions are set; the absent resume function is enough to have the whole record
    // refused.
    const XRSessionProvider missing = {&plugin, &TrackingState, &Early, &Started, &Paused, nullptr};
    EXPECT_EQ(XRSessionSubsystem::RegisterSessionProvider(&subsystem, &missing), 2);
    EXPECT_EQ(XRSessionSubsystem::RegisterSessionProvider(&subsystem, nullptr), 2);
    ASSERT_EQ(subsystem.Start(), 0);
    // A non-zero state would show up as a change if the refused provider were still read.
    plugin.state = 1;
    Frame();
    GetXRFrameCallbacks().pauseChanged.Invoke(true);
    EXPECT_TRUE(plugin.calls.empty());
    EXPECT_EQ(subsystem.GetTrackingState(), 0);
    EXPECT_TRUE(mirror.calls.empty());
}
