// The button gate and the transition wipe on the real player loop, over the test
// animator calls: the gate's state and tints, the wipe's two moments for short and long
// clips, two wipes at once, and a wipe whose animator goes away or stops.

#include "Game/Story/Tutorial/TransitionWipe.h"

#include <gtest/gtest.h>

#include "Game/Story/Tutorial/TutorialButtonGate.h"
#include "Game/Story/Tutorial/TutorialWidgetTestFixture.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using namespace Game::Story;
using ScriptRuntime::Ref;

// Counts calls instead of setting flags, so that a moment raised twice, or by two wipes, shows in
// the number.
class WipeListener : public ScriptRuntime::Object
{
public:
    void OnCovered() { ++m_Covered; }
    void OnFinished() { ++m_Finished; }
    int m_Covered = 0;
    int m_Finished = 0;
};

class TransitionWipeTest : public TutorialWidgetTest
{
protected:
    void SetUp() override
    {
        TutorialWidgetTest::SetUp();
        // Must come before the wipe is added: Awake keeps an instance that is already there, so
        // one left from an earlier test would stop m_Wipe from becoming it.
        TransitionWipe::ResetStatics();
        NovaBehaviour* behaviour = AddScript<TransitionWipe>("wipe");
        m_Wipe = Ref<TransitionWipe>(&ScriptOf<TransitionWipe>(behaviour));
        m_Animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Wipe->Animator = m_Animator;
        m_CoverObject = MakeGameObject("cover");
        m_CoverObject->Activate();
        // The cover starts switched off, so a test that finds it active knows the wipe did it.
        m_CoverObject->SetActive(false);
        m_Wipe->Cover = TransformRefOf(m_CoverObject);
        m_Listener = ScriptRuntime::New<WipeListener>();
        m_Wipe->add_Covered(TransitionWipe::Handler(m_Listener.Get(), &WipeListener::OnCovered));
        m_Wipe->add_Finished(TransitionWipe::Handler(m_Listener.Get(), &WipeListener::OnFinished));
        SetTime(0.0f);
    }
    void TearDown() override
    {
        m_Wipe = nullptr;
        m_Listener = nullptr;
        m_Animator = nullptr;
        TransitionWipe::ResetStatics();
        TutorialWidgetTest::TearDown();
    }
    // Reads m_Animator at each call, so once a test has put a new animator in place the time goes
    // to that one.
    void SetTime(float normalizedTime) { TutorialWidgetTest::SetTime(m_Animator, TransitionWipe::kWipeState, normalizedTime); }

    Ref<TransitionWipe> m_Wipe;
    Ref<NuvroEngine::Animator> m_Animator;
    GameObject* m_CoverObject = nullptr;
    Ref<WipeListener> m_Listener;
};

TEST_F(TransitionWipeTest, TheFirstWipeIsTheInstanceAndALaterOneStaysBesideIt)
{
    EXPECT_EQ(m_Wipe.Get(), TransitionWipe::Instance().Get());
    NovaBehaviour* later = AddScript<TransitionWipe>("second wipe");
    EXPECT_EQ(m_Wipe.Get(), TransitionWipe::Instance().Get());
    EXPECT_TRUE(later->GetGameObject()->IsActive());
}

TEST_F(TransitionWipeTest, TheScreenIsCoveredAfterFiveTwelfthsAndTheWipeEndsNearItsLastFrame)
{
    // Play runs the coroutine up to its first yield, so the animator call and the cover can be
    // checked before any frame has passed.
    m_Wipe->Play();
    ASSERT_EQ(1u, PlaysOf(m_Animator).size());
    EXPECT_EQ(TransitionWipe::kWipeState, PlaysOf(m_Animator)[0].stateName);
    EXPECT_EQ(0, PlaysOf(m_Animator)[0].layer);
    EXPECT_FLOAT_EQ(0.0f, PlaysOf(m_Animator)[0].normalizedTime);
    EXPECT_TRUE(m_CoverObject->IsActive());
    // 0.4 s of frames: not yet; the next frame passes five twelfths.
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(0, m_Listener->m_Covered);
    // Halfway through the clip: after raising Covered, the wipe goes straight into its wait for
    // the end and must stay there.
    SetTime(0.5f);
    m_Loop.Frame(0.1);
    EXPECT_EQ(1, m_Listener->m_Covered);
    EXPECT_EQ(0, m_Listener->m_Finished);
    // The two times lie on either side of kEndTime, 0.99: 0.98 must keep the wipe waiting with its
    // cover on, and 0.995 must end it.
    SetTime(0.98f);
    m_Loop.Frame(0.1);
    EXPECT_EQ(0, m_Listener->m_Finished);
    EXPECT_TRUE(m_CoverObject->IsActive());
    SetTime(0.995f);
    m_Loop.Frame(0.1);
    EXPECT_EQ(1, m_Listener->m_Finished);
    EXPECT_FALSE(m_CoverObject->IsActive());
}

TEST_F(TransitionWipeTest, AClipShorterThanTheCoverDelayStillCoversThenFinishesAtOnce)
{
    // The clip counts as over from the start, yet the delay is not cut short: 0.2 and 0.4 seconds
    // are still below five twelfths, and the third frame, at 0.6, passes it.
    SetTime(1.0f);
    m_Wipe->Play();
    m_Loop.Frame(0.2);
    m_Loop.Frame(0.2);
    EXPECT_EQ(0, m_Listener->m_Covered);
    m_Loop.Frame(0.2);
    EXPECT_EQ(1, m_Listener->m_Covered);
    // Finished may come in the same frame as Covered or one frame later; the test accepts both,
    // but no second raise.
    EXPECT_LE(m_Listener->m_Finished, 1);
    if (m_Listener->m_Finished == 0)
        m_Loop.Frame(0.2);
    EXPECT_EQ(1, m_Listener->m_Finished);
    EXPECT_FALSE(m_CoverObject->IsActive());
}

TEST_F(TransitionWipeTest, TwoPlaysRunTwoWipesThatBothRaise)
{
    m_Wipe->Play();
    m_Loop.Frame(0.2);
    // The second wipe starts 0.2 seconds into the first, so their delays overlap. The first passes
    // its delay at about 0.6 seconds and the second at about 0.8, within the five frames that
    // follow.
    m_Wipe->Play();
    SetTime(1.0f);
    for (int frame = 0; frame < 5; ++frame)
        m_Loop.Frame(0.2);
    EXPECT_EQ(2, m_Listener->m_Covered);
    EXPECT_EQ(2, m_Listener->m_Finished);
}

TEST_F(TransitionWipeTest, AWipeWhoseAnimatorGoesOrStopsStillFinishes)
{
    for (const bool destroy : {true, false})
    {
        // Far from the end, so after five frames, 0.5 seconds, the wipe has covered the screen and
        // is held in its wait for the animator.
        SetTime(0.3f);
        m_Wipe->Play();
        for (int frame = 0; frame < 5; ++frame)
            m_Loop.Frame(0.1);
        ASSERT_EQ(0, m_Listener->m_Finished) << destroy;
        // The two cases fail different halves of AnimatorCanAdvance: a destroyed animator fails
        // the object test, an inactive one fails isActiveAndEnabled.
        if (destroy)
            NuvroEngine::DestroyFakeEngineObject(m_Animator.Get());
        else
            m_Inactive[m_Animator.Get()] = true;
        // The time stays short of the end: only the animator's state can end the wait.
        for (int frame = 0; frame < 2; ++frame)
            m_Loop.Frame(0.1);
        EXPECT_EQ(1, m_Listener->m_Finished) << destroy;
        EXPECT_FALSE(m_CoverObject->IsActive()) << destroy;
        // Zeroed counts and a fresh, active animator let the second pass start under the same
        // conditions as the first.
        m_Listener->m_Covered = m_Listener->m_Finished = 0;
        m_Animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Wipe->Animator = m_Animator;
    }
}

// Adds nothing to its base; the gate needs only a behaviour whose enabled flag it can switch.
class GateControl : public NuvroEngine::NovaBehaviour
{
};

TEST_F(TransitionWipeTest, TheGateSetsItsControlAndTintsEveryTimeItIsAsked)
{
    NovaBehaviour* gateBehaviour = AddScript<TutorialButtonGate>("gate");
    TutorialButtonGate& gate = ScriptOf<TutorialButtonGate>(gateBehaviour);
    NovaBehaviour* control = AddScript<GateControl>("button");
    gate.Control = Ref<NuvroEngine::Behaviour>(&ScriptOf<GateControl>(control));
    gate.Graphic = NuvroEngine::NewFakeEngineObject<NuvroEngine::UI::Graphic>();
    // The gate keeps plain pointers to these, so they have to live through each SetOpen call
    // below.
    Sprite2D::Sprite spriteA;
    Sprite2D::Sprite spriteB;
    gate.SetSprites(&spriteA, &spriteB);
    // Covers changes in both directions and a repeat of each state: open twice in a row, then
    // closed twice.
    const struct
    {
        bool open;
        float shade;
    } steps[] = {{false, 0.5f}, {true, 1.0f}, {true, 1.0f}, {false, 0.5f}, {false, 0.5f}};
    for (const auto& step : steps)
    {
        // Another tint in between shows that a repeated call sets the colours again.
        spriteA.SetColor({0.1f, 0.2f, 0.3f, 0.4f});
        gate.Graphic->set_color(NuvroEngine::Color{0, 0, 0, 0});
        // Set to the opposite of what is asked, so the check passes only if SetOpen really writes
        // the flag, on repeated states too.
        control->SetEnabled(!step.open);
        gate.SetOpen(step.open);
        EXPECT_EQ(step.open, control->GetEnabled());
        for (const Sprite2D::Color color : {spriteA.GetColor(), spriteB.GetColor()})
        {
            EXPECT_FLOAT_EQ(step.shade, color.r);
            EXPECT_FLOAT_EQ(step.shade, color.b);
            // Alpha is 1 in both states: closing darkens the visuals to half shade without making
            // them see-through.
            EXPECT_FLOAT_EQ(1.0f, color.a);
        }
        EXPECT_FLOAT_EQ(step.shade, gate.Graphic->color().g);
        EXPECT_FLOAT_EQ(1.0f, gate.Graphic->color().a);
    }
}
} // namespace

NUVRO_SCRIPT_CLASS(GateControl, NuvroEngine::NovaBehaviour, "ScriptLoop.Tests.dll", "", "GateControl") {}
NUVRO_SCRIPT_CLASS(WipeListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "", "WipeListener")
{
    c.Method("OnCovered", &WipeListener::OnCovered);
    c.Method("OnFinished", &WipeListener::OnFinished);
}
