// The tutorial pointer on the real player loop: one table of placements (margins, the
// band, the vertical modes, the box ranges), the deferred show, a target kept by a later
// position show, the hide and its waits, and the game camera's camera taken when none
// is given.

#include "Game/Story/Tutorial/TutorialPointer.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialWidgetTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using namespace Game::Story;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Fixture for the tests below: a pointer script on a root object, with the box, hand and text
// under that root and the background under the box. It runs against a fake camera and animators
// whose state and time each test sets by hand, so every change comes from a call or from a frame
// the test steps.
class TutorialPointerTest : public TutorialWidgetTest
{
protected:
    void SetUp() override
    {
        TutorialWidgetTest::SetUp();
        m_GameCamera = MakeGameCamera();
        NovaBehaviour* behaviour = AddScript<TutorialPointer>("pointer");
        m_Root = behaviour->GetGameObject();
        m_Pointer = Ref<TutorialPointer>(&ScriptOf<TutorialPointer>(behaviour));
        m_Pointer->Animator = MakeAnimator("pointer animator", nullptr, TransformOf(m_Root));
        m_BoxObject = MakeGameObject("box", TransformOf(m_Root));
        m_BoxObject->Activate();
        m_Pointer->Box = TransformRefOf(m_BoxObject);
        GameObject* background = MakeGameObject("background", TransformOf(m_BoxObject));
        background->Activate();
        m_Pointer->Background = TransformRefOf(background);
        m_Pointer->SetBackgroundSprite(&m_BackgroundSprite);
        m_HandObject = MakeGameObject("hand", TransformOf(m_Root));
        m_HandObject->Activate();
        m_Pointer->Hand = TransformRefOf(m_HandObject);
        NovaBehaviour* text = AddScript<RichText::RecordingRichText>("text");
        TransformOf(text->GetGameObject())->SetParent(TransformOf(m_Root));
        m_Pointer->Text = Ref<RichText::RichTextBase>(&ScriptOf<RichText::RecordingRichText>(text));
        // Both ranges are far wider than the 100-unit view, so they never limit the slide unless a
        // test narrows them.
        m_Pointer->BoxRange = NuvroEngine::Vector2{-1000.0f, 1000.0f};
        m_Pointer->BoxRangeFlipped = NuvroEngine::Vector2{-1000.0f, 1000.0f};
        // A camera separate from the game camera's. The shows pass it explicitly, except in the
        // last test, which checks the fallback.
        m_ViewCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        // In the show state a show takes effect during the call. In the away state it would be put
        // off until a hide has finished, as a later test checks.
        SetTime(m_Pointer->Animator, kWidgetShowState, 0.5f);
    }
    void TearDown() override
    {
        // The pointer goes first because it keeps the raw address of the sprite member, which is
        // destroyed only with the fixture itself.
        m_Pointer = nullptr;
        m_GameCamera = nullptr;
        m_ViewCamera = nullptr;
        TutorialWidgetTest::TearDown();
    }
    void PointAt(Vector3 position, int32_t mode, bool flipX = false)
    {
        m_Pointer->PointAtPosition(System::String::New("Here"), m_ViewCamera, mode, flipX, false, position);
    }
    // The local position is the slide relative to the pointer's root: a root at x 2 with the box's
    // left edge held at 10 reads 8.
    Vector3 BoxAt() { return m_Pointer->Box->localPosition(); }
    float ScaleY(GameObject* gameObject) { return TransformRefOf(gameObject)->localScale().y; }

    Ref<Game::Core::GameCamera> m_GameCamera;
    Ref<TutorialPointer> m_Pointer;
    GameObject* m_Root = nullptr;
    GameObject* m_BoxObject = nullptr;
    GameObject* m_HandObject = nullptr;
    Sprite2D::SlicedSprite m_BackgroundSprite;
    Ref<NuvroEngine::Camera> m_ViewCamera;
};

// Each row is one show followed by one placement. The box reaches right and up from the root: at x
// 85 with width 20 it would end at 105, so it slides by -15 to end at 90. At y 85 with height 10
// it would reach 95, past 90, so mode 0 picks the mirrored form.
TEST_F(TutorialPointerTest, TheBoxStaysBetweenTheMarginsAndMirrorsAboveTheTop)
{
    // The view is 100 units wide and high; the margins are 0.1 and 0.9 of it.
    const struct
    {
        // The name is streamed into each expectation, since all rows share the same checks and a
        // failure would not otherwise tell which row broke.
        const char* what;
        Vector3 position;
        float width;
        int32_t mode;
        bool flipX;
        NuvroEngine::Vector2 range;
        // The expected slide. A box wider than the band cannot meet both margins and the left one
        // wins: from x 5 with width 95 it moves by 5 to start at 10 and runs on to 105. A range
        // cuts the slide afterwards, so -15 becomes -3 in {-3, 3} and -12 in {-12, -5}.
        float boxX;
        int32_t verticalMode;
    } cases[] = {
        {"inside", {50, 50, 0}, 20, 0, false, {-1000, 1000}, 0, 1},
        {"left of the band", {2, 50, 0}, 20, 0, false, {-1000, 1000}, 8, 1},
        {"right of the band", {85, 50, 0}, 20, 0, false, {-1000, 1000}, -15, 1},
        {"wider than the band", {5, 50, 0}, 95, 0, false, {-1000, 1000}, 5, 1},
        {"above the top", {50, 85, 0}, 20, 0, false, {-1000, 1000}, 0, 2},
        {"fixed 1 above the top", {50, 85, 0}, 20, 1, false, {-1000, 1000}, 0, 1},
        {"fixed 3 above the top", {50, 85, 0}, 20, 3, false, {-1000, 1000}, 0, 3},
        {"fixed 2 low", {50, 20, 0}, 20, 2, false, {-1000, 1000}, 0, 2},
        {"clamped to the range", {85, 50, 0}, 20, 0, false, {-3, 3}, -3, 1},
        {"flipped takes its own range", {85, 50, 0}, 20, 0, true, {-12, -5}, -12, 1},
    };
    for (const auto& c : cases)
    {
        // All rows share one pointer, so the box returns to 0 first; a slide left by the row
        // before could otherwise pass for this row's result.
        TransformOf(m_BoxObject)->SetLocalPosition(Vector3f(0, 0, 0));
        m_BackgroundSprite.SetDimensions(Sprite2D::Vector2{c.width, 10.0f});
        // The range not in use pins the box to 0, so taking the wrong one shows.
        m_Pointer->BoxRange = c.flipX ? NuvroEngine::Vector2{0, 0} : c.range;
        m_Pointer->BoxRangeFlipped = c.flipX ? c.range : NuvroEngine::Vector2{0, 0};
        PointAt(c.position, c.mode, c.flipX);
        // The show moves the root within the call, but the box is checked only after two frames,
        // when the placement has run.
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
        EXPECT_NEAR(c.boxX, BoxAt().x, 1e-3f) << c.what;
        EXPECT_EQ(c.verticalMode, m_Pointer->get_VerticalMode()) << c.what;
        // Only 2 mirrors. The fixed 3 row keeps its value yet must leave both scales positive, so
        // a test for "not 1" in the pointer would fail here.
        const bool mirrored = c.verticalMode == 2;
        EXPECT_EQ(mirrored, ScaleY(m_HandObject) < 0) << c.what;
        EXPECT_EQ(mirrored, ScaleY(m_BoxObject) < 0) << c.what;
        const Vector3 textAt = m_Pointer->Text->transform()->localPosition();
        // The text sits at the centre of the box, half the width along and half the height of 10
        // up, or down when mirrored. It hangs under the root and not under the box, so it has to
        // be moved along with the slide.
        EXPECT_NEAR(BoxAt().x + c.width * 0.5f, textAt.x, 1e-3f) << c.what;
        EXPECT_NEAR(mirrored ? -5.0f : 5.0f, textAt.y, 1e-3f) << c.what;
        EXPECT_EQ(c.flipX, TransformRefOf(m_HandObject)->localScale().x < 0) << c.what;
    }
}

// Mode 0 must not stick to its first choice. At y 85 the box top is at 95 and it mirrors; with the
// root moved to y 30 the top is at 40 and it must turn back without a new show.
TEST_F(TutorialPointerTest, TheAutomaticModeDecidesAgainAtEveryPlacement)
{
    m_BackgroundSprite.SetDimensions(Sprite2D::Vector2{20.0f, 10.0f});
    PointAt(Vector3{50, 85, 0}, 0);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    ASSERT_EQ(2, m_Pointer->get_VerticalMode());
    TransformOf(m_Root)->SetPosition(Vector3f(50, 30, 0));
    // One frame is enough here, because placement is already active and is repeated on every
    // update.
    m_Loop.Frame(0.1);
    EXPECT_EQ(1, m_Pointer->get_VerticalMode());
    EXPECT_GT(ScaleY(m_HandObject), 0.0f);
    EXPECT_GT(ScaleY(m_BoxObject), 0.0f);
}

// The target at (30, 40) with offset (1, 2) puts the pointer at (31, 42). A position show moves it
// to (70, 70) but leaves the target set, so the next frame's follow step takes it back.
TEST_F(TutorialPointerTest, APositionShowKeepsTheTargetOfAnEarlierTargetShow)
{
    GameObject* target = MakeGameObject("shop button");
    target->Activate();
    TransformOf(target)->SetPosition(Vector3f(30, 40, 0));
    m_Pointer->PointAtTarget(System::String::New("Shop"), TransformRefOf(target), m_ViewCamera, 0, false, Vector3{1, 2, 0});
    EXPECT_FLOAT_EQ(31.0f, m_Pointer->transform()->position().x) << "placed at once";
    PointAt(Vector3{70, 70, 0}, 0);
    EXPECT_FLOAT_EQ(70.0f, m_Pointer->transform()->position().x);
    m_Loop.Frame(0.1);
    EXPECT_FLOAT_EQ(31.0f, m_Pointer->transform()->position().x);
    EXPECT_FLOAT_EQ(42.0f, m_Pointer->transform()->position().y);

    // A target that goes is tested, never read: the pointer stays where it was.
    DestroyGameObject(target);
    LogCapture log;
    m_Loop.Frame(0.1);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_FLOAT_EQ(31.0f, m_Pointer->transform()->position().x);
}

// The show asks for a flip and for the flag. Once it has run after the hide, the flag, the text
// and the position have arrived as requested, but the flip has been dropped.
TEST_F(TutorialPointerTest, AShowInTheAwayStateWaitsForAHideAndRunsUnflipped)
{
    SetTime(m_Pointer->Animator, TutorialPointer::kAwayState, 0.5f);
    m_Pointer->PointAtPosition(System::String::New("Later"), m_ViewCamera, 0, true, true, Vector3{40, 40, 0});
    EXPECT_TRUE(m_Pointer->get_ShowPending());
    EXPECT_TRUE(m_Pointer->get_IsHiding());
    EXPECT_EQ(kWidgetHideState, PlaysOf(m_Pointer->Animator).back().stateName);
    EXPECT_FALSE(m_Pointer->PlacementActive) << "nothing shown yet";
    Ref<NuvroEngine::Coroutine> shown = m_Pointer->WaitForShown();
    // Moving the hide state to its end is what lets the hide finish, and with it the show that
    // waits behind it.
    SetTime(m_Pointer->Animator, kWidgetHideState, 1.0f);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(m_Pointer->get_ShowPending());
    EXPECT_TRUE(m_Pointer->PlacementActive);
    EXPECT_FALSE(m_Pointer->FlipX);
    EXPECT_GT(TransformRefOf(m_HandObject)->localScale().x, 0.0f);
    EXPECT_TRUE(m_Pointer->Flag);
    EXPECT_EQ("Later", m_Pointer->Text->text()->ToUtf8());
    EXPECT_FLOAT_EQ(40.0f, m_Pointer->transform()->position().x);
}

TEST_F(TutorialPointerTest, AHideStartsInItsFrameAndASecondOneIsIgnored)
{
    PointAt(Vector3{50, 50, 0}, 0);
    // The show before may have played states of its own, so the hide is measured by the difference
    // and not by a total.
    const size_t playsBefore = PlaysOf(m_Pointer->Animator).size();
    m_Pointer->Hide(true, 0.0f);
    ASSERT_EQ(playsBefore + 1, PlaysOf(m_Pointer->Animator).size()) << "delay 0 plays at once";
    EXPECT_EQ(kWidgetHideState, PlaysOf(m_Pointer->Animator).back().stateName);
    EXPECT_FALSE(m_Pointer->get_IsShowing());
    // This second call asks for no release. If it replaced the running hide, the root would still
    // be active at the end of the test.
    m_Pointer->Hide(false, 0.0f);
    EXPECT_EQ(playsBefore + 1, PlaysOf(m_Pointer->Animator).size());
    SetTime(m_Pointer->Animator, kWidgetHideState, 1.0f);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(m_Pointer->get_IsHiding());
    EXPECT_FALSE(m_Root->IsActive()) << "the first hide's release to the pool applies";
    // The release can bring a pool into being. Its object is destroyed while the instance can
    // still be asked for, and only then are the statics reset, so no later test finds this pool.
    if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
        NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
    Game::Core::ObjectPool::ResetStatics();
}

// The hide state is held at 0.2, so the hide cannot end by reaching the end of its animation. Each
// pass then takes the animator away in a different way, by making it inactive or by destroying its
// object, and one frame later the hide must be over.
TEST_F(TutorialPointerTest, TheWaitsAndTheHideEndWhenTheAnimatorStopsOrGoes)
{
    GameObject* animatorObject = nullptr;
    for (const bool destroy : {false, true})
    {
        m_Pointer->Animator = MakeAnimator("animator", &animatorObject, TransformOf(m_Root));
        SetTime(m_Pointer->Animator, kWidgetHideState, 0.2f);
        m_Pointer->Hide(false, 0.0f);
        Ref<NuvroEngine::Coroutine> hidden = m_Pointer->WaitForHidden();
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
        // Shows that the hide was still running after two frames, so its end below is due to the
        // animator alone.
        ASSERT_TRUE(m_Pointer->get_IsHiding()) << destroy;
        if (destroy)
            DestroyGameObject(animatorObject);
        else
            m_Inactive[m_Pointer->Animator.Get()] = true;
        m_Loop.Frame(0.1);
        EXPECT_FALSE(m_Pointer->get_IsHiding()) << destroy;
        // The map is keyed by the animator's address, so an entry left behind could mark a later
        // animator at the same address as inactive.
        m_Inactive.clear();
    }
}

TEST_F(TutorialPointerTest, WithoutACameraTheGameCamerasIsTakenAndKept)
{
    m_BackgroundSprite.SetDimensions(Sprite2D::Vector2{20.0f, 10.0f});
    m_Pointer->PointAtPosition(System::String::New("Here"), nullptr, 0, false, false, Vector3{2, 50, 0});
    // The show stores the null as given; the camera is looked up only when the placement needs it,
    // and is then kept in the field.
    EXPECT_EQ(nullptr, m_Pointer->ViewCamera);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_EQ(m_GameCamera->Camera().Get(), m_Pointer->ViewCamera.Get());
    // The same numbers as the "left of the band" row: from x 2 the box slides by 8 to reach the
    // margin at 10.
    EXPECT_NEAR(8.0f, BoxAt().x, 1e-3f) << "placed through the game camera's camera";
}
} // namespace
