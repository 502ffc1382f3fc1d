// The callout and the label on the real player loop: the placements with their offsets
// and tails, a callout that stays until hidden or hides itself, a target that goes away,
// a hide whose animator stops, and the label's two layouts.

#include "Game/Story/Tutorial/TutorialCallout.h"

#include <gtest/gtest.h>

#include "Game/Story/Tutorial/TutorialWidgetTestFixture.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using namespace Game::Story;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Builds a callout with its animator on a child object, a text that records what it is given,
// three tails, a target at (4, -2, 9) and a fake source camera.
class TutorialCalloutTest : public TutorialWidgetTest
{
protected:
    void SetUp() override
    {
        TutorialWidgetTest::SetUp();
        MakeGameCamera();
        NovaBehaviour* behaviour = AddScript<TutorialCallout>("callout");
        m_CalloutObject = behaviour->GetGameObject();
        m_Callout = Ref<TutorialCallout>(&ScriptOf<TutorialCallout>(behaviour));
        // The bubble is an object of its own below the callout, so a hide can switch it off while
        // the callout's object and its coroutines stay active.
        m_Callout->Animator = MakeAnimator("bubble", &m_BubbleObject, TransformOf(m_CalloutObject));
        m_Callout->Text = Ref<RichText::RichTextBase>(&ScriptOf<RichText::RecordingRichText>(AddScript<RichText::RecordingRichText>("text")));
        // The tails all start active, so a tail found inactive later was switched off by the
        // callout.
        for (GameObject** tail : {&m_TailA, &m_TailB, &m_TailC})
        {
            *tail = MakeGameObject("tail", TransformOf(m_CalloutObject));
            (*tail)->Activate();
        }
        m_Callout->TailA = GameObjectRefOf(m_TailA);
        m_Callout->TailB = GameObjectRefOf(m_TailB);
        m_Callout->TailC = GameObjectRefOf(m_TailC);
        m_TargetObject = MakeGameObject("shop");
        m_TargetObject->Activate();
        TransformOf(m_TargetObject)->SetPosition(Vector3f(4.0f, -2.0f, 9.0f));
        m_SourceCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    }
    void TearDown() override
    {
        // Both references are dropped before the base fixture takes down its own part.
        m_Callout = nullptr;
        m_SourceCamera = nullptr;
        TutorialWidgetTest::TearDown();
    }
    // The fixed offset (1, 2, 0) moves the aim from the target's (4, -2, 9) to (5, 0, 9), the
    // point the placement test reckons with.
    void ShowAtTarget(int32_t placement, bool autoHide, float seconds)
    {
        m_Callout->ShowText(System::String::New("Tap here"), placement, TransformRefOf(m_TargetObject), m_SourceCamera, autoHide, seconds, 1.0f, 2.0f, 0.0f);
    }
    Vector3 CalloutPosition() { return m_Callout->transform()->position(); }

    Ref<TutorialCallout> m_Callout;
    GameObject* m_CalloutObject = nullptr;
    GameObject* m_BubbleObject = nullptr;
    GameObject* m_TailA = nullptr;
    GameObject* m_TailB = nullptr;
    GameObject* m_TailC = nullptr;
    GameObject* m_TargetObject = nullptr;
    Ref<NuvroEngine::Camera> m_SourceCamera;
};

// Runs the three known placements and an unknown one through ShowText and one frame, and compares
// position and tails with values worked out by hand.
TEST_F(TutorialCalloutTest, EachPlacementTakesItsOffsetTimesTheScaleAndItsTail)
{
    // Different factors for x and y show a mixed-up axis: the expected shifts are -297.604 in x
    // and -145.6212 in y.
    TransformOf(m_CalloutObject)->SetLocalScale(Vector3f(2.0f, 0.5f, 1.0f));
    const Vector3 seen = Placed(Vector3{5.0f, 0.0f, 9.0f});
    const struct
    {
        int32_t placement;
        float x;
        float y;
        int tail;  // -1: as before
    } cases[] = {
        {0, seen.x, seen.y, 0},
        {1, seen.x - 148.802f * 2.0f, seen.y, 1},
        {2, seen.x - 148.802f * 2.0f, seen.y - 291.2424f * 0.5f, 2},
        {7, 0.0f, 0.0f, -1},
    };
    for (const auto& c : cases)
    {
        // The z of 5 tells the cases apart: a placed callout ends at z 0, an untouched one keeps
        // the 5.
        TransformOf(m_CalloutObject)->SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
        // Placement 2 has switched this tail off before the unknown placement runs, so it goes on
        // again here to show that the unknown one leaves it alone.
        m_TailA->SetActive(true);
        ShowAtTarget(c.placement, false, 0.0f);
        m_Loop.Frame(0.1);
        const Vector3 position = CalloutPosition();
        if (c.tail < 0)
        {
            EXPECT_FLOAT_EQ(5.0f, position.z) << "another placement leaves the callout where it is";
            EXPECT_TRUE(m_TailA->IsActive());
            continue;
        }
        EXPECT_NEAR(c.x, position.x, 1e-3f) << c.placement;
        EXPECT_NEAR(c.y, position.y, 1e-3f) << c.placement;
        EXPECT_FLOAT_EQ(0.0f, position.z) << c.placement;
        EXPECT_EQ(c.tail == 0, m_TailA->IsActive()) << c.placement;
        EXPECT_EQ(c.tail == 1, m_TailB->IsActive()) << c.placement;
        EXPECT_EQ(c.tail == 2, m_TailC->IsActive()) << c.placement;
    }
    EXPECT_EQ("Tap here", m_Callout->Text->text()->ToUtf8());
}

TEST_F(TutorialCalloutTest, WithoutAutoHideTheCalloutStaysUntilHidden)
{
    // A time of 0.2 keeps the show state unfinished, as it would be shortly after the start.
    SetTime(m_Callout->Animator, kWidgetShowState, 0.2f);
    ShowAtTarget(0, false, 0.0f);
    ASSERT_EQ(1u, PlaysOf(m_Callout->Animator).size());
    EXPECT_EQ(kWidgetShowState, PlaysOf(m_Callout->Animator)[0].stateName);
    // Sixty frames of 0.1 make six seconds, in which no timer may hide the callout.
    for (int frame = 0; frame < 60; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(m_Callout->get_IsShown());
    EXPECT_TRUE(m_BubbleObject->IsActive());

    m_Callout->Hide();
    EXPECT_EQ(kWidgetHideState, PlaysOf(m_Callout->Animator).back().stateName);
    // 0.5 lies below kHiddenTime, so HideRoutine goes on waiting through both frames.
    SetTime(m_Callout->Animator, kWidgetHideState, 0.5f);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_TRUE(m_Callout->get_IsShown()) << "until the hide state has played";
    // 1.0 is past the 0.99 limit, so the next check ends the routine, which clears both flags and
    // switches the bubble off.
    SetTime(m_Callout->Animator, kWidgetHideState, 1.0f);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(m_Callout->get_IsShown());
    EXPECT_FALSE(m_Callout->Following);
    EXPECT_FALSE(m_BubbleObject->IsActive());
}

// Covers three things in turn: the timer's length, a Show that interrupts a running hide, and a
// timer of no seconds.
TEST_F(TutorialCalloutTest, AutoHideHidesAfterItsSecondsAndShowingAgainCancelsIt)
{
    SetTime(m_Callout->Animator, kWidgetShowState, 0.2f);
    ShowAtTarget(0, true, 0.35f);
    // Three frames add up to 0.3 at most, still short of 0.35, so the last state played has to be
    // the show state.
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(kWidgetShowState, PlaysOf(m_Callout->Animator).back().stateName);
    // 0.35 s of 0.1 s frames: the fourth frame's time passes it; the loop's first frame
    // after a start may count no time.
    int frames = 3;
    // The cap of 20 frames ends the loop with a failed check below instead of running forever if
    // the hide never comes.
    while (PlaysOf(m_Callout->Animator).back().stateName != kWidgetHideState && frames < 20)
    {
        m_Loop.Frame(0.1);
        ++frames;
    }
    // A range and not one number, because the first frame may count no time and the hide is played
    // one resume after the sum has passed the limit.
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 6);

    // Shown again while hiding: the hide is cancelled even once its state has played.
    m_Callout->Show();
    // The time is past the limit, so a hide routine that had survived Show would now clear IsShown
    // and switch the bubble off.
    SetTime(m_Callout->Animator, kWidgetHideState, 1.0f);
    for (int frame = 0; frame < 5; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(m_Callout->get_IsShown());
    EXPECT_TRUE(m_BubbleObject->IsActive());

    // With zero seconds the timer's loop is skipped, and the hide time of 1.0 set above lets the
    // hide routine end as soon as it checks.
    ShowAtTarget(0, true, 0.0f);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(m_Callout->get_IsShown()) << "no seconds hide in the first frames";
}

// Following stays true although nothing is followed any more: FollowTarget just returns early each
// frame.
TEST_F(TutorialCalloutTest, ADestroyedTargetStopsTheMovingButNotTheCallout)
{
    ShowAtTarget(0, false, 0.0f);
    m_Loop.Frame(0.1);
    const Vector3 before = CalloutPosition();
    // The target moves away before it is destroyed, so a callout that still used its last position
    // would be seen to move.
    TransformOf(m_TargetObject)->SetPosition(Vector3f(-6.0f, 3.0f, 9.0f));
    DestroyGameObject(m_TargetObject);
    // Capturing starts after the destruction, so the records hold only what the next two frames
    // log.
    LogCapture log;
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_TRUE(log.Records().empty()) << "the gone target is tested, never read: " << (log.Records().empty() ? "" : log.Records()[0].message);
    const Vector3 after = CalloutPosition();
    EXPECT_FLOAT_EQ(before.x, after.x);
    EXPECT_FLOAT_EQ(before.y, after.y);
    EXPECT_TRUE(m_Callout->get_IsShown());
    EXPECT_TRUE(m_Callout->Following);
}

// Both ways in which an animator can stop have to end the wait in HideRoutine, which would
// otherwise hold the callout shown.
TEST_F(TutorialCalloutTest, AHideWhoseAnimatorStopsOrGoesStillEnds)
{
    // The destroying pass comes last, since the bubble is gone after it and the other pass needs
    // it.
    for (const bool destroy : {false, true})
    {
        ShowAtTarget(0, false, 0.0f);
        // At 0.3 the hide cannot end by its time, so an end seen below comes from the animator
        // having stopped.
        SetTime(m_Callout->Animator, kWidgetHideState, 0.3f);
        m_Callout->Hide();
        m_Loop.Frame(0.1);
        ASSERT_TRUE(m_Callout->get_IsShown()) << destroy;
        if (destroy)
            DestroyGameObject(m_BubbleObject);
        else
            m_Inactive[m_Callout->Animator.Get()] = true;
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
        EXPECT_FALSE(m_Callout->get_IsShown()) << destroy;
        EXPECT_FALSE(m_Callout->Following) << destroy;
        // Lets the animator advance again, so that the second pass starts with a hide that really
        // waits.
        m_Inactive.clear();
    }
}

// Adds nothing to the shared fixture: the label needs neither the game camera nor the callout's
// parts.
class TutorialLabelTest : public TutorialWidgetTest
{
};

// The label gets no animator and no text here, as SetLayout touches neither.
TEST_F(TutorialLabelTest, TheTwoLayoutsPlaceTextAndPointerAndTheSameLayoutChangesNothing)
{
    NovaBehaviour* behaviour = AddScript<TutorialLabel>("label");
    TutorialLabel& label = ScriptOf<TutorialLabel>(behaviour);
    Transform* root = TransformOf(behaviour->GetGameObject());
    GameObject* pointer = MakeGameObject("pointer", root);
    pointer->Activate();
    Ref<Sprite2DToolkit::SpriteComponent> pointerSprite = GameObjectRefOf(pointer)->AddComponent<Sprite2DToolkit::SpriteComponent>();
    label.PointerSprite = pointerSprite;
    GameObject* anchor = MakeGameObject("anchor", root);
    anchor->Activate();
    label.TextAnchor = TransformRefOf(anchor);
    GameObject* extra = MakeGameObject("extra", root);
    extra->Activate();
    label.Extra = TransformRefOf(extra);

    // Layout 1 goes first so that each call changes the number; SetLayout(0) on a label already
    // holding 0 would return before placing anything.
    const struct
    {
        int32_t layout;
        float anchorY;
        float pointerY;
        float pointerScaleY;
    } layouts[] = {{1, -224.0f, -33.0f, -1.0f}, {0, 60.0f, 33.0f, 1.0f}};
    for (const auto& c : layouts)
    {
        // Pointer and extra part start each round in the opposite of the expected state, so
        // SetLayout itself has to switch them.
        pointer->SetActive(false);
        extra->SetActive(true);
        label.SetLayout(c.layout);
        EXPECT_EQ(c.layout, label.get_Layout());
        const Vector3 anchorAt = label.TextAnchor->transform()->localPosition();
        EXPECT_FLOAT_EQ(-30.0f, anchorAt.x);
        EXPECT_FLOAT_EQ(c.anchorY, anchorAt.y) << c.layout;
        const Vector3 pointerAt = pointerSprite->transform()->localPosition();
        EXPECT_FLOAT_EQ(13.0f, pointerAt.x);
        EXPECT_FLOAT_EQ(c.pointerY, pointerAt.y) << c.layout;
        EXPECT_FLOAT_EQ(-2.0f, pointerAt.z);
        EXPECT_FLOAT_EQ(c.pointerScaleY, pointerSprite->Sprite().Scale().y) << c.layout;
        EXPECT_TRUE(pointer->IsActive());
        EXPECT_FALSE(extra->IsActive());
    }
    // Parts changed elsewhere stay as they are when the same layout is set again.
    extra->SetActive(true);
    // A position that neither layout uses, so an anchor placed again would show at once.
    TransformOf(anchor)->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    label.SetLayout(0);
    EXPECT_TRUE(extra->IsActive());
    EXPECT_FLOAT_EQ(2.0f, label.TextAnchor->transform()->localPosition().y);
    // 4 is neither layout: the number is stored, but the method returns before it reaches the
    // parts.
    label.SetLayout(4);
    EXPECT_EQ(4, label.get_Layout());
    EXPECT_TRUE(extra->IsActive()) << "another layout only changes the number";
}
} // namespace
