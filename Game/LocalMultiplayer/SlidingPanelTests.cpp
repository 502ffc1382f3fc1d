// The sliding panel's places, its eased slide in unscaled time, the jumps of a zero
// duration and of a slide-out that interrupts a slide-in, the paused game, and the
// choice records of a conversation step.

#include "Game/LocalMultiplayer/SlidingPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Game/LocalMultiplayer/ConversationChoice.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::LocalMultiplayer::SlidingPanel;
using ScriptRuntime::Ref;

// Runs real panels on the script loop, with the renderer's enabled switch replaced by a map, so
// tests can drive frames of a chosen length and read the height and the switch.
class SlidingPanelTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // MakePanel adds a MeshRenderer, so that class and its base are registered on top of the
        // fixture's own.
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterMeshRendererClass();
    }
    void SetUp() override
    {
        // The image has to be in the list before the base SetUp runs.
        m_MoreImages.push_back("Game.LocalMultiplayer.dll");
        ScriptLoopTest::SetUp();
        // The renderer's switch as the engine keeps it, one flag per renderer.
        m_Fakes.Add<bool(ScriptRuntime::Object*)>("NuvroEngine.Renderer::get_enabled()", [this](ScriptRuntime::Object* renderer) { return m_Enabled[renderer]; });
        // Getter and setter share one map keyed by renderer, and operator[] makes a renderer not
        // yet seen read as off.
        m_Fakes.Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Renderer::set_enabled(System.Boolean)",
                                                        [this](ScriptRuntime::Object* renderer, bool value) { m_Enabled[renderer] = value; });
    }
    void TearDown() override
    {
        // Some tests end with time stopped, and the scale is global, so it is set back before
        // anything else.
        NuvroEngine::Time::set_timeScale(1.0f);
        // The test of the two places destroys its panels and clears the reference itself, so there
        // may be none left here.
        if (m_Panel.Get() != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Panel->gameObject().Get());
        m_Panel = nullptr;
        ScriptLoopTest::TearDown();
    }
    void MakePanel(bool below)
    {
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("bar"));
        // Awake picks the shown place from showBelow, so the object stays inactive until that
        // field is set.
        host->SetActive(false);
        // X and z are not zero, so a slide that dropped either of them would show. The rest height
        // of -200 makes the way 280 units up to 80, or 120 up to -80.
        host->transform()->set_localPosition(NuvroEngine::Vector3{5.0f, -200.0f, 1.0f});
        m_Renderer = host->AddComponent<NuvroEngine::MeshRenderer>();
        m_Renderer->set_enabled(false);
        m_Panel = host->AddComponent<SlidingPanel>();
        m_Panel->showBelow = below;
        host->SetActive(true);
    }
    float Y() { return m_Panel->transform()->localPosition().y; }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    std::map<ScriptRuntime::Object*, bool> m_Enabled;
    Ref<SlidingPanel> m_Panel;
    Ref<NuvroEngine::Renderer> m_Renderer;
};

TEST_F(SlidingPanelTest, TheShownPlaceIsEightyAboveOrBelowKeepingXAndZ)
{
    for (bool below : {false, true})
    {
        MakePanel(below);
        EXPECT_EQ(-200.0f, m_Panel->restPosition.y);
        EXPECT_EQ(below ? -80.0f : 80.0f, m_Panel->shownPosition.y);
        EXPECT_EQ(5.0f, m_Panel->shownPosition.x);
        EXPECT_EQ(1.0f, m_Panel->shownPosition.z);
        // The first panel is destroyed before the next round replaces the reference, as TearDown
        // only destroys the last one held.
        NuvroEngine::Object::DestroyImmediate(m_Panel->gameObject().Get());
        m_Panel = nullptr;
    }
}

TEST_F(SlidingPanelTest, ASlideInEasesInUnscaledTimeEvenWhilePaused)
{
    MakePanel(false);
    NuvroEngine::Time::set_timeScale(0.0f);
    m_Panel->SlideIn(1.0f);
    // The switch is on before any frame has run, because the routine runs up to its first yield
    // when it is started.
    EXPECT_TRUE(m_Renderer->enabled());
    std::vector<float> heights;
    for (int frame = 0; frame < 5; ++frame)
    {
        m_Loop.Frame(0.25);
        heights.push_back(Y());
    }
    // x = 0.25, 0.5, 0.75, 1: blend 0.15625, 0.5, 0.84375, 1 over the 280 units.
    const float expected[] = {-200.0f + 280.0f * 0.15625f, -60.0f, -200.0f + 280.0f * 0.84375f, 80.0f, 80.0f};
    // The heights are -156.25, -60, 36.25 and 80; the fifth frame checks that the bar stays there
    // after the slide ends. The tolerance takes up float rounding.
    for (size_t i = 0; i < heights.size(); ++i)
        EXPECT_NEAR(expected[i], heights[i], 1e-3f) << "frame " << i;
    EXPECT_TRUE(m_Renderer->enabled());
}

TEST_F(SlidingPanelTest, AZeroDurationJumpsAndTheRendererFollows)
{
    MakePanel(true);
    m_Panel->SlideIn(0.0f);
    m_Loop.Frame(0.1);
    EXPECT_EQ(-80.0f, Y());
    EXPECT_TRUE(m_Renderer->enabled());
    m_Panel->SlideOut(0.0f, 0.0f);
    // A slide-out yields for its delay even when that is zero, so it gets two frames before the
    // checks.
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_EQ(-200.0f, Y());
    EXPECT_FALSE(m_Renderer->enabled());
}

TEST_F(SlidingPanelTest, ASlideOutMidwayJumpsToTheShownPlaceFirst)
{
    MakePanel(false);
    m_Panel->SlideIn(1.0f);
    // Half of a one-second slide gives a blend of 0.5, and -200 + 140 is -60.
    m_Loop.Frame(0.5);
    ASSERT_NEAR(-60.0f, Y(), 1e-3f);
    m_Panel->SlideOut(1.0f, 0.0f);
    m_Loop.Frame(0.01);
    m_Loop.Frame(0.01);
    // Two frames of 0.01 give x of about 0.02 and a blend near 0.0012, a third of a unit below 80.
    // A slide that began at the midway point would still be near -60.
    EXPECT_GT(Y(), 79.0f) << "the slide back starts from the shown place";
    // These frames make 2.4 seconds, well beyond the one-second slide.
    for (int frame = 0; frame < 120; ++frame)
        m_Loop.Frame(0.02);
    EXPECT_EQ(-200.0f, Y());
    EXPECT_FALSE(m_Renderer->enabled());
}

TEST_F(SlidingPanelTest, APausedSlideOutWaitsOutItsDelayAndAShownPanelStaysPut)
{
    MakePanel(false);
    m_Panel->SlideIn(0.0f);
    m_Loop.Frame(0.1);
    ASSERT_EQ(80.0f, Y());
    // Had this slide run, its first tenth of a second would have put the bar near -192, far from
    // the 80 expected below.
    m_Panel->SlideIn(1.0f);
    m_Loop.Frame(0.1);
    EXPECT_EQ(80.0f, Y()) << "a shown panel with its renderer on does not slide again";
    NuvroEngine::Time::set_timeScale(0.0f);
    m_Panel->SlideOut(0.0f, 0.5f);
    // Two seconds of real frames pass, four times the delay, yet none of it counts while the scale
    // is zero.
    for (int frame = 0; frame < 20; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(80.0f, Y()) << "the delay counts scaled time";
    NuvroEngine::Time::set_timeScale(1.0f);
    // 0.8 seconds of scaled time cover the 0.5 delay and leave frames for the jump.
    for (int frame = 0; frame < 8; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(-200.0f, Y());
    EXPECT_FALSE(m_Renderer->enabled());
}

TEST_F(SlidingPanelTest, AChoiceSetHoldsThreeEmptyChoicesAndACloneSharesReferences)
{
    using Game::LocalMultiplayer::ConversationChoice;
    Ref<Game::LocalMultiplayer::ConversationChoiceSet> set = ScriptRuntime::New<Game::LocalMultiplayer::ConversationChoiceSet>();
    ASSERT_EQ(3, set->choices->Count());
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(nullptr, (*set->choices)[i]->text.Get());
        EXPECT_EQ(0, (*set->choices)[i]->text->Length());
    }
    // The choices are separate objects, so filling one leaves the others empty.
    EXPECT_NE((*set->choices)[0].Get(), (*set->choices)[1].Get());
    Ref<ConversationChoice> original = (*set->choices)[0];
    original->referenceA = ScriptRuntime::New<ConversationChoice>();
    original->text = System::String::New("Yes");
    original->valueB = 4;
    Ref<ConversationChoice> copy = original->Clone();
    // The clone holds the same referenced object, not a copy of it, so a change made inside that
    // object shows through both.
    EXPECT_EQ(original->referenceA.Get(), copy->referenceA.Get());
    EXPECT_EQ(4, copy->valueB);
    // This gives the copy another string and does not alter the shared one, so the original keeps
    // its text.
    copy->text = System::String::New("No");
    EXPECT_EQ("Yes", original->text->ToUtf8());
}
} // namespace
