// The VR module's events and flag: the anchor's tracking event skips anchors that are
// gone, the device-loaded event reaches every listener, and the flag is the engine's.

#include "ScriptApi/VRModule/VRScripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Modules/XR/VR/Bindings/VRBindings.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using NuvroEngine::XR::XRDevice;
using NuvroEngine::XR::XRSettings;
using NuvroEngine::XR::WSA::WorldAnchor;
using ScriptRuntime::Ref;

// Shared by the free-function handlers below, which have no fixture to write to. It outlives each
// test, so SetUp empties it.
std::vector<std::string> s_Heard;
void HearTracking(Ref<WorldAnchor>, bool located)
{
    s_Heard.push_back(located ? "located" : "lost");
}
void HearDevice(Ref<System::String> name)
{
    s_Heard.push_back("device " + (name.Get() != nullptr ? name->ToUtf8() : std::string("null")));
}

class VRScriptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("VR script tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The lambda reads m_Enabled at each call, so a test can change the answer after the fake
        // is installed.
        m_Fakes->Add<bool()>("NuvroEngine.XR.XRSettings::get_enabled()", [this] { return m_Enabled; });
        s_Heard.clear();
    }
    void TearDown() override
    {
        // The event is a static that is never destroyed, so its handlers would otherwise still be
        // there in the next test.
        XRDevice::deviceLoaded().Clear();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    bool m_Enabled = false;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};
} // namespace

TEST_F(VRScriptsTest, TrackingChangesReachListenersOfLiveAnchorsOnly)
{
    Ref<WorldAnchor> anchor = NuvroEngine::NewFakeEngineObject<WorldAnchor>();
    WorldAnchor::Internal_TriggerEventOnTrackingLost(anchor, true);  // nobody listens
    anchor->onTrackingChanged.Add(&HearTracking);
    WorldAnchor::Internal_TriggerEventOnTrackingLost(anchor, true);
    WorldAnchor::Internal_TriggerEventOnTrackingLost(anchor, false);
    WorldAnchor::Internal_TriggerEventOnTrackingLost(nullptr, false);
    // The Ref keeps the script object alive after its engine side is destroyed, so the next call
    // tests the destroyed case, not the plain null tried above.
    NuvroEngine::DestroyFakeEngineObject(anchor.Get());
    WorldAnchor::Internal_TriggerEventOnTrackingLost(anchor, false);
    // Five triggers leave two entries: the first had no listener, and the null and destroyed
    // anchors were skipped.
    EXPECT_EQ((std::vector<std::string>{"located", "lost"}), s_Heard);
}

TEST_F(VRScriptsTest, ALoadedDeviceIsAnnouncedToEveryListener)
{
    // Announced before anyone listens, so "none" must not show up in the result.
    XRDevice::InvokeDeviceLoaded(System::String::New("none"));
    XRDevice::deviceLoaded().Add(&HearDevice);
    // The same handler added twice is kept twice, so one announcement is heard two times.
    XRDevice::deviceLoaded().Add(&HearDevice);
    XRDevice::InvokeDeviceLoaded(System::String::New("stereo"));
    EXPECT_EQ((std::vector<std::string>{"device stereo", "device stereo"}), s_Heard);
}

TEST_F(VRScriptsTest, TheEnabledFlagIsTheEngines)
{
    EXPECT_FALSE(XRSettings::enabled());
    m_Enabled = true;
    EXPECT_TRUE(XRSettings::enabled());
}

// Uses no fixture, because the fake would answer in place of the engine; the real calls are
// registered instead.
TEST(VRScriptsEngineCalls, TheEnginesEnabledFlagIsFalseWithoutADevice)
{
    ScriptRuntime::InitializeDomain("VR engine call tests");
    RegisterVRInternalCalls();
    EXPECT_FALSE(XRSettings::enabled());
    ScriptRuntime::Shutdown();
}
