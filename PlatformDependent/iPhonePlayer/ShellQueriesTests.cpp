/*
 * Checks the queries against a stub VR device, a settings object registered as the manager, a
 * scripted alert answer and the list of URLs the application records. The device, the target rate,
 * the settings manager, the idle hook and the controller provider are shared by the process, so
 * what a test installs it takes out again at its end. The settings tests get their object from the
 * fixture, which registers it before each test and removes it afterwards.
 */
#include "PlatformDependent/iPhonePlayer/ShellQueries.h"

#include <gtest/gtest.h>

#include <limits>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/TargetFrameRate.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"

namespace
{
// Gives the two answers it was built with, so a case can vary the pacing and the refresh rate
// independently.
class StubVRDevice : public IVRDevice
{
public:
    StubVRDevice(bool ownRate, float refresh) : m_OwnRate(ownRate), m_Refresh(refresh) {}
    bool HasOwnFrameRate() const override { return m_OwnRate; }
    float GetRefreshRate() const override { return m_Refresh; }

private:
    bool m_OwnRate;
    float m_Refresh;
};

TEST(ShellQueriesTest, FallbackFrameRate)
{
    struct Case
    {
        int32_t target;
        bool vrDevice;
        bool ownRate;
        float refresh;
        int32_t expected;
    };
    // The target of 45 wins although the device reports 90. A device that paces itself is passed
    // over, so its 90 gives 30. NaN fails the finite test and 1e30 the range test, and both also
    // end at 30.
    const Case cases[] = {
        {0, false, false, 0.0f, 30},
        {-1, false, false, 0.0f, 30},
        {45, true, false, 90.0f, 45},
        {0, true, false, 72.9f, 72},   // truncated
        {0, true, true, 90.0f, 30},
        {0, true, false, std::numeric_limits<float>::quiet_NaN(), 30},
        {0, true, false, 1e30f, 30},
    };
    for (const Case& c : cases)
    {
        // The stub lives for one turn only. The next turn, or the reset after the loop, replaces
        // the registered pointer before another frame-rate query is made.
        StubVRDevice device(c.ownRate, c.refresh);
        SetIVRDevice(c.vrDevice ? &device : nullptr);
        SetTargetFrameRate(c.target);
        EXPECT_EQ(NuvroFallbackFrameRate(), c.expected) << c.target << " " << c.refresh;
    }
    SetIVRDevice(nullptr);
    SetTargetFrameRate(-1);
}

class ShellSettingsTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterPlayerSettingsClass(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        InitializePlayerSettingsClass();
        m_Settings = NewObject<PlayerSettings>();
        SetManagerInContext(kPlayerSettings, m_Settings);
    }
    void TearDown() override
    {
        // Unregistered before it is destroyed, so the manager slot never points to a dead object.
        // The base tear-down comes last, mirroring the set-up, where it comes first.
        SetManagerInContext(kPlayerSettings, nullptr);
        Object::DestroyPersistentAware(m_Settings);
        ClearRenamedSerializedFields();
        ObjectModelTest::TearDown();
    }

    PlayerSettings* m_Settings = nullptr;
};

TEST_F(ShellSettingsTest, SettingsAccessorsReadThePlayerSettings)
{
    // A fresh settings object holds 60, the same number the accessor falls back to without
    // settings, so only the writes below prove that the object is read.
    EXPECT_EQ(NuvroGetAccelerometerFrequency(), 60);
    EXPECT_TRUE(NuvroIsAccelerometerEnabled());
    m_Settings->m_AccelerometerFrequency = 0;
    EXPECT_FALSE(NuvroIsAccelerometerEnabled());
    // Negative values count as off just like 0, because the accessor tests for more than 0.
    m_Settings->m_AccelerometerFrequency = -5;
    EXPECT_FALSE(NuvroIsAccelerometerEnabled());

    m_Settings->m_UseOSAutorotation = false;
    m_Settings->m_HideHomeButton = true;
    m_Settings->m_IosUseCustomAppBackgroundBehavior = true;
    m_Settings->m_IosShowActivityIndicatorOnLoading = 2;
    EXPECT_FALSE(NuvroGetUseOSAutorotation());
    EXPECT_TRUE(NuvroHideHomeButton());
    EXPECT_TRUE(NuvroUsesCustomAppBackgroundBehavior());
    EXPECT_EQ(NuvroGetActivityIndicatorStyle(), 2);

    struct Case
    {
        int32_t mode;
        bool top, left, bottom, right;
    };
    // Modes 1 and 8 each switch a single edge, 15 is 1 + 2 + 4 + 8 and switches all four, and 0
    // switches none.
    const Case cases[] = {{0, false, false, false, false}, {1, true, false, false, false}, {6, false, true, true, false}, {15, true, true, true, true}, {8, false, false, false, true}};
    for (const Case& c : cases)
    {
        m_Settings->m_DeferSystemGesturesMode = c.mode;
        EXPECT_EQ(NuvroDeferSystemGesturesTop(), c.top) << c.mode;
        EXPECT_EQ(NuvroDeferSystemGesturesLeft(), c.left) << c.mode;
        EXPECT_EQ(NuvroDeferSystemGesturesBottom(), c.bottom) << c.mode;
        EXPECT_EQ(NuvroDeferSystemGesturesRight(), c.right) << c.mode;
    }
}

// At namespace scope because the alert takes a plain function pointer, and a lambda that captures
// a local counter does not convert to one.
int s_CallbackCalls = 0;
int s_IdleWaits = 0;

TEST(ShellQueriesTest, TheDebugAlertHoldsTheCallerUntilOkIsTapped)
{
    // Sets the turn count back, so that the count checked below comes from this alert alone.
    NSRunLoop::currentRunLoop().Reset();
    UIAlertController::ResetForTests();
    // Checks the length of each idle wait and counts them; a wait here would mean the loop had
    // nothing pending.
    NSRunLoop::SetIdleWaitHook([](double seconds) {
        EXPECT_DOUBLE_EQ(seconds, 0.1);
        ++s_IdleWaits;
    });
    s_CallbackCalls = 0;
    // Scripted ahead of the call, since the call does not return until the answer arrives. The 3
    // lets three slices pass before the tap.
    UIAlertController::ScriptAnswer("Ok", 3);
    NuvroShowDebugAlert("You can attach a native debugger now if you want", [] { ++s_CallbackCalls; });

    const std::vector<std::shared_ptr<UIAlertController>> presented = UIAlertController::PresentedForTests();
    // An ASSERT, not an EXPECT: with an empty list the presented[0] lines below would read out of
    // range. The check on the actions does the same for actions()[0].
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0]->title(), "Debug");
    EXPECT_EQ(presented[0]->message(), "You can attach a native debugger now if you want");
    EXPECT_EQ(presented[0]->preferredStyle(), 1);
    ASSERT_EQ(presented[0]->actions().size(), 1u);
    EXPECT_EQ(presented[0]->actions()[0].title, "Ok");
    EXPECT_EQ(presented[0]->actions()[0].style, 0);
    // The tap lands in the fourth 0.1 s slice and the caller returns right after it:
    // one callback and one run-loop slice per turn, nothing more.
    EXPECT_EQ(s_CallbackCalls, 4);
    EXPECT_EQ(NSRunLoop::currentRunLoop().turnCount(), 4u);
    EXPECT_EQ(s_IdleWaits, 0);   // the pending tap kept every slice busy

    // Without a callback, and answered at once.
    UIAlertController::ScriptAnswer("Ok", 0);
    // Starts the count again for the second alert. Even an answer without delay takes one slice,
    // because the flag is tested before the run loop has had a chance to deliver the tap.
    NSRunLoop::currentRunLoop().Reset();
    NuvroShowDebugAlert("You can attach a managed debugger now if you want", nullptr);
    EXPECT_EQ(NSRunLoop::currentRunLoop().turnCount(), 1u);
    NSRunLoop::SetIdleWaitHook(nullptr);
    UIAlertController::ResetForTests();
}

TEST(ShellQueriesTest, OpenURLSkipsWhatIsNoURLAndJoysticksComeFromTheControllerLayer)
{
    UIApplication::sharedApplication().ResetForTests();
    NuvroOpenURL(core::string("https://example.com/store?item=4"));
    NuvroOpenURL(core::string(""));
    NuvroOpenURL(core::string("not a url"));
    // Three requests leave one record. The text with spaces is stopped by the character loop; the
    // empty one has no character to stop it and still must not be recorded.
    ASSERT_EQ(UIApplication::sharedApplication().OpenedURLsForTests().size(), 1u);
    EXPECT_EQ(UIApplication::sharedApplication().OpenedURLsForTests()[0], "https://example.com/store?item=4");

    dynamic_array<core::string> names(kMemString);
    // The old entry shows that the list is emptied even while no provider is installed.
    names.push_back(core::string("stale"));
    NuvroGetJoystickNames(names);
    EXPECT_TRUE(names.empty());
    // This provider only appends, so the exact count of two also depends on the list being cleared
    // before the call.
    SetConnectedControllerNamesProvider([](dynamic_array<core::string>& out) {
        out.push_back(core::string("Pad One"));
        out.push_back(core::string("Pad Two"));
    });
    NuvroGetJoystickNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Pad One");
    EXPECT_EQ(names[1], "Pad Two");
    // The pointer outlives the test, so it is taken out to give later calls an empty list again.
    SetConnectedControllerNamesProvider(nullptr);
    UIApplication::sharedApplication().ResetForTests();
}
}
