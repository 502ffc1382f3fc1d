// The reveal panel's tap state (played once per armed press, disarmed by any release) and
// its art switch.

#include "Game/Figures/Shop/BoxRevealPanel.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using namespace Game::Figures::Shop;
using ScriptRuntime::Ref;

// Drives Update directly. The fake mouse calls read m_Down and m_Up, so a test sets the two flags
// and then calls Update for one simulated frame.
class BoxRevealPanelTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        // Answers only for button 0, so polling another button would see no press.
        m_Fakes.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Down; }).Static();
        m_Fakes.Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", [this](int32_t button) { return button == 0 && m_Up; }).Static();
        m_Panel = Made("panel")->AddComponent<BoxRevealPanel>();
        m_Panel->tapAnimator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
    }
    void TearDown() override
    {
        // The panel reference is dropped before the animator recorder and the script loop are torn
        // down, the reverse of the set-up order.
        m_Panel = nullptr;
        m_Animators.reset();
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> Made(const char* name) { return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)); }
    // A running total since set-up; the table test therefore compares it before and after each
    // frame.
    size_t TapsPlayed() { return m_Animators->Of(m_Panel->tapAnimator.Get()).plays.size(); }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    Ref<BoxRevealPanel> m_Panel;
    bool m_Down = false;
    bool m_Up = false;
};

TEST_F(BoxRevealPanelTest, OnlyAnArmedPressPlaysTheTapStateAndAReleaseDisarms)
{
    const struct
    {
        bool armed, down, up;
        size_t plays;
        bool armedAfter;
    } frames[] = {
        {false, true, false, 0, false},  // not armed: nothing
        {true, false, false, 0, true},   // armed, no touch: waits
        {true, true, false, 1, true},    // the press plays the tap
        {true, false, true, 0, false},   // the release disarms
        {true, true, true, 1, false},    // press and release in one frame
        {false, false, true, 0, false},
    };
    for (const auto& frame : frames)
    {
        const size_t before = TapsPlayed();
        // The armed state is set afresh for each row, so no row depends on the one before it.
        m_Panel->tapArmed = frame.armed;
        m_Down = frame.down;
        m_Up = frame.up;
        m_Panel->Update();
        EXPECT_EQ(frame.plays, TapsPlayed() - before) << frame.armed << frame.down << frame.up;
        EXPECT_EQ(frame.armedAfter, m_Panel->tapArmed) << frame.armed << frame.down << frame.up;
    }
    // An assertion that stops the test, because front() on an empty list would be undefined.
    ASSERT_FALSE(m_Animators->Of(m_Panel->tapAnimator.Get()).plays.empty());
    EXPECT_EQ(BoxRevealPanel::kTapState, m_Animators->Of(m_Panel->tapAnimator.Get()).plays.front().stateName);
}

// The renderer array is still the empty one from ctor, so only the object lists can change. Both
// objects start active: the first switch has to hide the standard one, and the second has to bring
// it back and hide the variant, which covers both directions.
TEST_F(BoxRevealPanelTest, WithoutArtRenderersTheArtSwitchStillSwitchesTheObjectLists)
{
    Ref<NuvroEngine::GameObject> standard = Made("standard");
    Ref<NuvroEngine::GameObject> variant = Made("variant");
    m_Panel->standardObjects->Add(standard);
    m_Panel->variantObjects->Add(variant);
    m_Panel->artFlag = true;
    m_Panel->ApplyArtVariant();
    EXPECT_TRUE(variant->activeSelf());
    EXPECT_FALSE(standard->activeSelf());
    m_Panel->ApplyStandardArt();
    EXPECT_FALSE(variant->activeSelf());
    EXPECT_TRUE(standard->activeSelf());
}
} // namespace
