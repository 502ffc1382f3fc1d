// The preparation screen's countdown display: the rounded seconds left as the label's
// text, a tick for each new value from ten down to zero and none for a repeated value, a
// first value that ticks nothing, and nothing without a running countdown.

#include "Game/Online/Screen/PvpBattleScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Online/RoomCountdown.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Online::PvpBattleScreen;
using Game::Online::RoomCountdown;
using ScriptRuntime::Ref;

// Drives the screen's Update by hand against a real countdown, a recording label and a recording
// sound player. ShowAt sets the seconds left and runs one frame, Ticks counts the tick requests so
// far, and the pops advance when a test steps the tween manager. Frames within a test build on
// each other, because the screen compares each value with the last one shown.
class PvpBattleScreenCountdownTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Only this test's tweens run when the test steps the manager.
        Tweening::TweenHost::Reset();
        PvpBattleScreen::ResetStatics();
        // The clock given to the client stands still; the tests set the seconds left themselves.
        m_Client = std::make_unique<Realtime::Client>([] { return 0u; });
        m_Countdown = std::make_unique<RoomCountdown>(*m_Client);
        // Built outside a scene, the countdown gets its Awake from the test. Update looks it up
        // through RoomCountdown::get_Instance, not through the fixture.
        m_Countdown->Awake();
        m_Host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("screen"));
        // Switched off before the screen is added, so the opening does not run and the test's own
        // calls drive the screen.
        m_Host->SetActive(false);
        m_Screen = m_Host->AddComponent<PvpBattleScreen>();
        m_Label = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("label"))->AddComponent<RichText::RecordingRichText>();
        m_Screen->CountdownLabel = m_Label;
    }
    void TearDown() override
    {
        Tweening::TweenHost::Reset();
        m_Screen = nullptr;
        m_Label = nullptr;
        m_Host = nullptr;
        // The countdown was built on a reference to the client, so it goes first.
        m_Countdown.reset();
        m_Client.reset();
        PvpBattleScreen::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // One frame of the screen with the countdown at that many seconds left.
    void ShowAt(float secondsLeft)
    {
        m_Countdown->set_IsRunning(true);
        m_Countdown->set_SecondsLeft(secondsLeft);
        m_Screen->Update();
    }
    size_t Ticks() const
    {
        size_t ticks = 0;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            ticks += request.name == PvpBattleScreen::kTickSound ? 1 : 0;
        return ticks;
    }

    Game::Core::RecordingSoundPlayer m_Sounds;
    std::unique_ptr<Realtime::Client> m_Client;
    std::unique_ptr<RoomCountdown> m_Countdown;
    Ref<NuvroEngine::GameObject> m_Host;
    Ref<PvpBattleScreen> m_Screen;
    Ref<RichText::RecordingRichText> m_Label;
};

TEST_F(PvpBattleScreenCountdownTest, EachValueFromTenDownTicksOnce)
{
    EXPECT_EQ(-1, m_Screen->LastShownSeconds);
    // The values show the rounding: 10.6 reads 11 and stays silent, 10.4 reads 10 and gives the
    // first tick, 9.6 is still 10, and -0.2 rounds to the 0 already shown. The tick counts are
    // running totals.
    const struct
    {
        float left;
        const char* shown;
        size_t ticks;
    } frames[] = {
        {30.0f, "30", 0}, {12.2f, "12", 0}, {10.6f, "11", 0}, {10.4f, "10", 1}, {10.2f, "10", 1}, {9.6f, "10", 1},
        {9.4f, "9", 2},   {8.0f, "8", 3},   {8.1f, "8", 3},   {3.0f, "3", 4},   {0.4f, "0", 5},   {-0.2f, "0", 5},
    };
    for (const auto& frame : frames)
    {
        ShowAt(frame.left);
        EXPECT_EQ(frame.shown, m_Label->Recorded().text) << frame.left;
        EXPECT_EQ(frame.ticks, Ticks()) << frame.left;
    }
    m_Countdown->set_IsRunning(false);
    m_Countdown->set_SecondsLeft(-5.0f);
    m_Screen->Update();
    EXPECT_EQ("0", m_Label->Recorded().text) << "a stopped countdown shows nothing new";
}

TEST_F(PvpBattleScreenCountdownTest, TheLabelPopsOutAndBackOnEachTickOnly)
{
    Tween::Manager& tweens = Tweening::TweenHost::Manager();
    const auto scale = [this] { return m_Label->transform()->localScale().x; };
    ShowAt(12.0f);
    tweens.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(1.0f, scale()) << "no tick, no pop";

    ShowAt(10.4f);
    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(PvpBattleScreen::kTickPopScale, scale(), 1e-4f);
    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(1.0f, scale(), 1e-4f);
    ShowAt(10.2f);
    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(1.0f, scale(), 1e-4f) << "a repeated value does not pop again";

    // A tick while the last pop runs ends that pop first.
    ShowAt(9.4f);
    tweens.Update(0.1f, 0.1f);
    // The first pop is 0.1 s into its way out here. Were it not completed, the new pop would start
    // from that half-grown scale and return to it instead of to 1.
    ShowAt(8.4f);
    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(PvpBattleScreen::kTickPopScale, scale(), 1e-4f);
    tweens.Update(0.25f, 0.25f);
    EXPECT_NEAR(1.0f, scale(), 1e-4f);
}

TEST_F(PvpBattleScreenCountdownTest, AFirstValueBelowTenTicksNothingAndNoCountdownShowsNothing)
{
    // Update copies the first value into LastShownSeconds before it compares, so 5 is no change;
    // the 4 after it is.
    ShowAt(5.0f);
    EXPECT_EQ("5", m_Label->Recorded().text);
    EXPECT_EQ(0u, Ticks());
    ShowAt(4.0f);
    EXPECT_EQ(1u, Ticks());

    m_Countdown.reset();
    // The label is emptied so that a write by the next frame would show up.
    m_Label->set_text(System::String::New(""));
    m_Screen->Update();
    EXPECT_EQ("", m_Label->Recorded().text);
}
} // namespace
