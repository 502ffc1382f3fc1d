// The battle camera on the code-built battle scene: its shot offsets, the framing chosen
// by the record's and the side's flags, re-framing, the hit shake, the cut-in layers and
// the shots with their returns, driven frame by frame on the engine's clock.

#include "Game/Battle/BattleCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/FigurePresentation.h"
#include "Game/Battle/RecordingBattleEvents.h"

namespace
{
using Game::Battle::BattleCamera;
using Game::Battle::CameraFraming;
using Game::Battle::HitResult;
using NuvroEngine::Vector3;
namespace Texts = Game::Battle::VisualTexts;

// One frame at the rate the cues count in, so a 6-frame cue lasts 6 * kFrame = 0.1 s.
constexpr double kFrame = 1.0 / 60.0;

// Compares each component apart, so a failure shows which one is off. A tolerance of 0 asks for
// equal values.
void ExpectNear(Vector3 expected, Vector3 actual, float tolerance, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// Framings that tell the side and the kind apart: x names the vector, y the side.
class TestFraming : public Game::Battle::FigurePresentation
{
public:
    // The cameras ask whichever presentation is installed. The destructor installs null, so that
    // none is left pointing at a destroyed object.
    TestFraming() { Install(this); }
    ~TestFraming() override { Install(nullptr); }
    // The rotation's y is ten times the position's x, so position and rotation can be checked for
    // having made the same choice. Each z is 0, so a z seen in a result comes from a camera's or
    // an accessory's offset.
    CameraFraming Framing(Game::Figures::FigureStats&, bool firstSide) override
    {
        const float side = firstSide ? 1.0f : 2.0f;
        CameraFraming framing;
        framing.idlePosition = {1, side, 0};
        framing.idleRotation = {0, 10, 0};
        framing.actionPosition = {2, side, 0};
        framing.actionRotation = {0, 20, 0};
        framing.alternateIdlePosition = {3, side, 0};
        framing.alternateIdleRotation = {0, 30, 0};
        framing.alternateActionPosition = {4, side, 0};
        framing.alternateActionRotation = {0, 40, 0};
        return framing;
    }
    bool UsesAlternateFraming(Game::Figures::FigureStats&) override { return m_Alternate; }
    bool HasFlaggedStatus(Game::Figures::FigureStats&) override { return m_Flagged; }
    Vector3 CutInPartnerPosition(Game::Figures::FigureDefinition&, bool firstSideShot) override
    {
        // The sign follows the side that runs the shot, not the one that is moved: the first
        // side's shot sends the second camera's rig to 7.
        return firstSideShot ? Vector3{7, 0, 0} : Vector3{-7, 0, 0};
    }

    // Both flags are read at each call, so a test can switch the framing between two checks of one
    // camera.
    bool m_Alternate = false;
    bool m_Flagged = false;
};

class BattleCameraTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildVisualBattle();
        m_First = m_Battle->m_FirstCamera;
        m_Second = m_Battle->m_SecondCamera;
        for (const Ref<BattleCamera>& camera : {m_First, m_Second})
        {
            camera->m_SplitView = m_Battle->m_SplitView;
            camera->m_Rig = Made(camera == m_First ? "firstRig" : "secondRig")->transform();
            // False keeps the camera's local place under the rig, so from here on moving the rig
            // moves the camera.
            camera->m_ViewCamera->transform()->SetParent(camera->m_Rig, false);
            camera->m_Animator = camera->gameObject()->AddComponent<NuvroEngine::Animator>();
            // The state is made known under its full path, layer name first, while the recorded
            // plays hold the short name that the tests compare.
            m_Animators->AddKnownState(camera->m_Animator.Get(), 0, std::string("Base Layer.") + Texts::kCameraHitShakeState);
        }
        // Away from the first rig and from every target used below, so a partner that stays at 10
        // can be told from one that was moved.
        m_Second->m_Rig->set_position(Vector3{10, 0, 0});
        // The handover test lifts this lock again, because it checks that the shot itself sets it.
        m_Battle->m_SplitView->set_Locked(true);
        // Both records need a definition, as a close shot passes one by reference to
        // CutInPartnerPosition. One shared object will do, since TestFraming looks at the side
        // alone.
        m_Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        m_Battle->SecondFigure()->Stats()->Definition = m_Definition;
        m_Battle->FirstFigure()->Stats()->Definition = m_Definition;
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
        for (const Ref<BattleCamera>& camera : {m_First, m_Second})
        {
            // One method hears three events of both cameras, so the log holds equal entries and
            // the tests go by their number: a shot gives two, a shot with its return four.
            const Game::Battle::BattleEvent<>::Handler heard(m_Events, &Game::Battle::RecordingBattleEvents::OnEvent);
            camera->add_CutInStarted(heard);
            camera->add_CutInReturning(heard);
            camera->add_ShotFinished(heard);
        }
        Step(kFrame);
    }
    void TearDown() override
    {
        // The definition is a ScriptableObject and hangs on no game object, so the scene does not
        // take it along. The check skips one that is already destroyed or was never made, as when
        // SetUp stopped early.
        if (NuvroEngine::Object::op_Implicit(m_Definition.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Definition.Get());
        // The references are dropped before the base takes the scene down, so the fixture holds on
        // to none of its objects.
        m_Definition = nullptr;
        m_First = m_Second = nullptr;
        m_Events = nullptr;
        BattleVisualsTest::TearDown();
    }
    static Ref<NuvroEngine::AnimationEvent> Cue(const char* kind, int32_t frames) { return BattleCamera::ShotCue(Text(kind), frames); }
    // Lists every state played on the camera's animator in call order, not just the shake, so an
    // unexpected state fails the comparison as well.
    std::vector<std::string> ShakesOf(const Ref<BattleCamera>& camera)
    {
        std::vector<std::string> plays;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(camera->m_Animator.Get()).plays)
            plays.push_back(play.stateName);
        return plays;
    }

    // As a member it is installed before SetUp builds the scene and outlives TearDown, so the
    // cameras have a presentation for the whole test.
    TestFraming m_Framing;
    Ref<BattleCamera> m_First, m_Second;
    Ref<Game::Figures::FigureDefinition> m_Definition;
    Ref<Game::Battle::RecordingBattleEvents> m_Events;
};

// No shot is started: the offsets must be in place once the scene is set up. Both x and y change
// sign, z is 0 on either side.
TEST_F(BattleCameraTest, TheOtherSidesShotOffsetsAreMirrored)
{
    ExpectNear(Vector3{0.03f, 0.075f, 0}, m_First->m_CloseShotOffset, 0, "first close");
    ExpectNear(Vector3{0.16f, 0.075f, 0}, m_First->m_SplitShotOffset, 0, "first split");
    ExpectNear(Vector3{-0.03f, -0.075f, 0}, m_Second->m_CloseShotOffset, 0, "second close");
    ExpectNear(Vector3{-0.16f, -0.075f, 0}, m_Second->m_SplitShotOffset, 0, "second split");
}

TEST_F(BattleCameraTest, TheFramingFollowsTheRecordTheSideAndTheGauge)
{
    // The two cameras get different z offsets, which shows that each adds its own. Both values are
    // exact in binary, so the checks below can use a tolerance of 0.
    m_First->m_CameraOffset = Vector3{0, 0, 0.5f};
    m_Second->m_CameraOffset = Vector3{0, 0, 0.25f};
    ExpectNear(Vector3{0, 0, 0.5f}, m_First->FramedPosition(), 0, "no record");
    ExpectNear(Vector3{0, 0, 0}, m_First->FramedRotation(), 0, "no record");
    m_First->set_Stats(m_Battle->FirstFigure()->Stats());
    m_Second->set_Stats(m_Battle->SecondFigure()->Stats());
    // The gauges hand out their items' offsets.
    for (Game::Battle::AccessoryGauge* gauge : {m_Battle->m_FirstGauge.Get(), m_Battle->m_SecondGauge.Get()})
    {
        // The four offsets are all different, 10 and 20 on the first gauge, 30 and 40 on the
        // second, so the result tells which was read: the first camera takes A, the second takes
        // B.
        const float base = gauge == m_Battle->m_FirstGauge.Get() ? 10.0f : 30.0f;
        gauge->m_Item = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::AccessoryItem>();
        gauge->m_Item->m_DisplayOffsetA = Vector3{0, 0, base};
        gauge->m_Item->m_DisplayOffsetB = Vector3{0, 0, base + 10.0f};
    }
    struct Case
    {
        const char* name;
        bool alternate, recordFlag, sideFlag, gauge;
        Vector3 first, firstRotation, second;
    };
    // In the "active gauge" row the first z is 0 + 10 + 0.5 = 10.5 and the second 0 + 40 + 0.25 =
    // 40.25. In the last row the gauge is active too, but the alternate framing leaves the item's
    // offset out, so 0.5 and 0.25 remain.
    const Case cases[] = {
        {"idle", false, false, false, false, {1, 1, 0.5f}, {0, 10, 0}, {1, 2, 0.25f}},
        {"alternate idle", true, false, false, false, {3, 1, 0.5f}, {0, 30, 0}, {3, 2, 0.25f}},
        {"record's flag", false, true, false, false, {2, 1, 0.5f}, {0, 20, 0}, {2, 2, 0.25f}},
        {"side's flag", false, false, true, false, {2, 1, 0.5f}, {0, 20, 0}, {2, 1, 0.25f}},
        {"active gauge", false, false, false, true, {2, 1, 10.5f}, {0, 20, 0}, {2, 2, 40.25f}},
        {"alternate action", true, false, false, true, {4, 1, 0.5f}, {0, 40, 0}, {4, 2, 0.25f}},
    };
    for (const Case& c : cases)
    {
        // Each row sets all the flags, so nothing carries over from the row before.
        m_Framing.m_Alternate = c.alternate;
        m_Framing.m_Flagged = c.recordFlag;
        m_Battle->m_FirstActions->set_HasFlaggedStatus(c.sideFlag);
        m_Battle->m_FirstGauge->set_IsActive(c.gauge);
        m_Battle->m_SecondGauge->set_IsActive(c.gauge);
        ExpectNear(c.first, m_First->FramedPosition(), 1e-6f, c.name);
        ExpectNear(c.firstRotation, m_First->FramedRotation(), 1e-6f, c.name);
        const Vector3 second = m_Second->FramedPosition();
        // The side's flag is the first side's alone here.
        ExpectNear(c.sideFlag ? Vector3{1, 2, 0.25f} : c.second, second, 1e-6f, c.name);
    }
}

TEST_F(BattleCameraTest, AReframeEasesInAndOutAndWaitsForARunningShotUnlessForced)
{
    m_First->set_Stats(m_Battle->FirstFigure()->Stats());
    // The rig starts at local zero and is framed at x = 1, so x reads directly as the share of the
    // way covered.
    m_First->MoveToFramed(false, 1.0f);
    // The eased value is (1 - 0.707) / 2, about 0.146, against 0.25 for a linear move. The
    // tolerance of 0.02 allows for about one frame and still tells the two apart.
    StepFor(0.25);
    // In-out sine at a quarter: (1 - cos(pi / 4)) / 2 of the way from 0 to 1.
    EXPECT_NEAR((1.0f - std::cos(0.25f * 3.14159265f)) / 2.0f, m_First->m_Rig->localPosition().x, 0.02f);
    // 1.05 s in all, a few frames past the end of the one-second move.
    StepFor(0.8);
    ExpectNear(Vector3{1, 1, 0}, m_First->m_Rig->localPosition(), 1e-5f, "framed");
    ExpectNear(Vector3{0, 10, 0}, m_First->m_Rig->localEulerAngles(), 1e-3f, "turned");

    // Half a second from x = 1 towards zero, long enough for the re-frames below to fall into the
    // running shot.
    m_First->StartShot(Cue("other", 30));
    // The framed x is now 2, so a re-frame that got through would carry x above 1 and fail the
    // upper bound.
    m_Battle->m_FirstActions->set_HasFlaggedStatus(true);
    m_First->MoveToFramed(false, 0.0f);
    // The event path has to give way to the shot just as the direct call does.
    m_Battle->m_FirstActions->m_StatusAdded.Invoke(nullptr);
    StepFor(0.1);
    EXPECT_GT(m_First->m_Rig->localPosition().x, 0.5f) << "the shot's move to zero runs; the re-frames wait";
    EXPECT_LT(m_First->m_Rig->localPosition().x, 1.0f);
    // About 0.4 s of the shot are still to run, so arriving at x = 2 shows that force overrides
    // it.
    m_First->MoveToFramed(true, 0.0f);
    StepFor(kFrame);
    ExpectNear(Vector3{2, 1, 0}, m_First->m_Rig->localPosition(), 1e-5f, "forced");
}

TEST_F(BattleCameraTest, StatusChangesAndTheAccessorysEndReframeOverOneSecond)
{
    const Ref<Game::Figures::FigureStats> record = m_Battle->FirstFigure()->Stats();
    // Counted before binding, as other parts of the scene may listen too; the checks rest on the
    // difference of one.
    const size_t listeners = record->m_StatusEffectAdded.Count();
    m_First->set_Stats(record);
    EXPECT_EQ(listeners + 1, record->m_StatusEffectAdded.Count());
    // No effect is passed, so the re-frame must not depend on which status changed.
    m_Battle->m_FirstActions->m_StatusRemoved.Invoke(nullptr);
    StepFor(0.5);
    // An in-out ease is symmetric, so half the time is half the way from 0 to 1.
    EXPECT_NEAR(0.5f, m_First->m_Rig->localPosition().x, 0.02f);
    StepFor(0.55);
    // Exact equality holds because the finished tween leaves the rig on its target, not merely
    // close to it.
    EXPECT_EQ(1.0f, m_First->m_Rig->localPosition().x);

    // The gauge is still active when its end is raised, so the framing is the action one. The step
    // from 1 to 2 proves that a new move ran.
    m_Battle->m_FirstGauge->set_IsActive(true);
    m_Battle->m_FirstGauge->m_AccessoryEnded.Invoke();
    StepFor(1.05);
    EXPECT_EQ(2.0f, m_First->m_Rig->localPosition().x);

    // With the gauge off the idle framing applies again, and x has to come back from 2 to 1 for
    // the check to pass.
    m_Battle->m_FirstGauge->set_IsActive(false);
    m_First->Stats()->m_StatusEffectAdded.Invoke(nullptr);
    StepFor(1.05);
    EXPECT_EQ(1.0f, m_First->m_Rig->localPosition().x) << "the record's own status changes reframe too";
    m_First->set_Stats(nullptr);
    EXPECT_EQ(listeners, record->m_StatusEffectAdded.Count()) << "an unbound camera lets go of the record";
}

TEST_F(BattleCameraTest, OnlyALandedMinorHitThatDoesNotDefeatShakes)
{
    const size_t handlers = m_Battle->FirstFigure()->Stats()->m_DamageTaken.Count();
    m_First->set_Stats(m_Battle->FirstFigure()->Stats());
    EXPECT_EQ(handlers + 1, m_First->Stats()->m_DamageTaken.Count()) << "the camera hears the record's hits";
    struct Case
    {
        const char* name;
        int32_t amount;
        int32_t kind;
        bool avoided;
        bool defeated;
        bool shakes;
    };
    // Every later row differs from the first in a single field, so a failing row names the
    // condition that broke.
    const Case cases[] = {
        {"minor", 5, 2, false, false, true},
        {"major", 5, 1, false, false, false},
        {"avoided", 5, 2, true, false, false},
        {"nothing dealt", 0, 2, false, false, false},
        {"defeated", 5, 2, false, true, false},
    };
    for (const Case& c : cases)
    {
        // The recorded plays add up across the rows, so the shake of the first row would otherwise
        // show in the second.
        m_Animators->Of(m_First->m_Animator.Get()).plays.clear();
        Ref<HitResult> hit = ScriptRuntime::New<HitResult>(c.amount, c.kind, true);
        hit->dodged = c.avoided;
        // Set before the hit is reported, because the camera judges defeat by the health the
        // record has at that moment.
        m_First->Stats()->CurrentHealth = c.defeated ? 0 : 100;
        m_First->OnHitResult(hit);
        EXPECT_EQ(c.shakes ? std::vector<std::string>{Texts::kCameraHitShakeState} : std::vector<std::string>{}, ShakesOf(m_First)) << c.name;
    }
    EXPECT_TRUE(m_First->IsBusy()) << "the shake runs until its end cue";
    // Nothing in the loop ends the shake of the first row, so the camera is still busy up to this
    // call.
    m_First->OnCameraAnimationFinished();
    EXPECT_FALSE(m_First->IsBusy());
}

TEST_F(BattleCameraTest, TheCutInLayersLeaveTheCameraWhileTheOverlayShows)
{
    // The names must be bound to layers before the overlay begins, since the mask bits are found
    // by name.
    m_Graphics->NameLayer(Texts::kCutInLayerA, 8);
    m_Graphics->NameLayer(Texts::kCutInLayerB, 9);
    GameObjectRef overlayHost = Made("cutIn");
    // Kept inactive while the fields are filled, so the component wakes with them set once the
    // host is switched on.
    overlayHost->SetActive(false);
    Ref<Game::Battle::CutInOverlay> overlay = overlayHost->AddComponent<Game::Battle::CutInOverlay>();
    overlay->m_FlashSprite = Made("flash", overlayHost)->AddComponent<Sprite2DToolkit::SpriteComponent>();
    overlay->m_ContentAnchor = overlayHost->transform();
    overlayHost->SetActive(true);
    GameObjectRef prefab = Made("CutInFigure");
    prefab->SetActive(false);

    // With all 32 bits set, the check of the whole mask also shows that no third layer is touched.
    m_First->m_ViewCamera->set_cullingMask(-1);
    Ref<NuvroEngine::AnimationEvent> cue = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
    cue->set_objectReferenceParameter(prefab);
    m_First->BeginCutInOverlay(cue);
    EXPECT_EQ(~((1 << 8) | (1 << 9)), m_First->m_ViewCamera->cullingMask());
    ASSERT_NE(nullptr, overlay->m_Content);
    // The engine adds a suffix to the name of a copied object, so just the first 11 characters,
    // the length of "CutInFigure", are compared.
    EXPECT_EQ("CutInFigure", overlay->m_Content->gameObject()->name()->ToUtf8().substr(0, 11));
    m_First->EndCutInOverlay();
    EXPECT_EQ(-1, m_First->m_ViewCamera->cullingMask());
    EXPECT_EQ(nullptr, overlay->m_Content);
}

TEST_F(BattleCameraTest, ASplitShotTurnsTheSplitAndItsReturnRestoresTheSavedAngle)
{
    Ref<Game::Battle::SplitScreenView> split = m_Battle->m_SplitView;
    // An angle other than 0 lets the return show that it restores the saved value instead of
    // resetting the view.
    split->set_SplitAngle(30.0f);
    m_First->m_Rig->set_localPosition(Vector3{1, 1, 1});
    // Upper case here and lower case in the return below: both must be read as the same kind.
    m_First->StartShot(Cue("SPLIT", 30));
    EXPECT_TRUE(m_First->ShotActive());
    EXPECT_TRUE(m_First->SplitShotShown());
    EXPECT_EQ(std::vector<std::string>{"event"}, m_Events->m_Log);
    StepFor(0.25);
    EXPECT_NEAR(135.0f, split->SplitAngle(), 1.0f) << "half way from 30 to 240, in and out";
    // 0.25 + 0.27 = 0.52 s, just past the half second that 30 frames take.
    StepFor(0.27);
    EXPECT_EQ(240.0f, split->SplitAngle());
    ExpectNear(m_First->m_SplitShotOffset, split->SplitOffset(), 1e-6f, "split offset");
    ExpectNear(Vector3{0, 0, 0}, m_First->m_Rig->localPosition(), 1e-6f, "rig at zero");
    EXPECT_FALSE(m_First->ShotActive());
    EXPECT_EQ((std::vector<std::string>{"event", "event"}), m_Events->m_Log) << "started, finished";

    // 12 frames are 0.2 s, so the step of 0.25 s below covers the whole return.
    m_First->ReturnShot(Cue("split", 12));
    EXPECT_FALSE(m_First->SplitShotShown());
    StepFor(0.25);
    EXPECT_EQ(30.0f, split->SplitAngle());
    ExpectNear(Vector3{0, 0, 0}, split->SplitOffset(), 1e-6f, "offset back");
    EXPECT_EQ(4u, m_Events->m_Log.size()) << "returning, finished";
}

TEST_F(BattleCameraTest, ACloseShotSendsThePartnerToItsCutInPosition)
{
    m_First->StartShot(Cue("close", 6));
    EXPECT_FALSE(m_First->SplitShotShown());
    // 6 frames end after 0.1 s, which leaves some frames to spare.
    StepFor(0.15);
    ExpectNear(Vector3{7, 0, 0}, m_Second->m_Rig->localPosition(), 1e-5f, "partner at its cut-in position");
    ExpectNear(m_First->m_CloseShotOffset, m_Battle->m_SplitView->SplitOffset(), 1e-6f, "close offset");
    EXPECT_EQ(240.0f, m_Battle->m_SplitView->SplitAngle());

    // The second camera gets its record before the return, which sends it to its own framing: idle
    // x = 1, side y = 2.
    m_Second->set_Stats(m_Battle->SecondFigure()->Stats());
    m_First->ReturnShot(Cue("close", 6));
    StepFor(0.15);
    ExpectNear(Vector3{1, 2, 0}, m_Second->m_Rig->localPosition(), 1e-5f, "partner framed again");
    // The view stood at 0 when this shot began, so 0 is the saved angle here, as 30 is in the
    // split test.
    EXPECT_EQ(0.0f, m_Battle->m_SplitView->SplitAngle());
}

TEST_F(BattleCameraTest, AShotOfAnotherKindOnlyMovesTheRigAndRaisesTheEvents)
{
    // The return heads for the framed position, so the camera needs a record; without one it would
    // have just its own offset to go to.
    m_First->set_Stats(m_Battle->FirstFigure()->Stats());
    m_First->m_Rig->set_localPosition(Vector3{1, 1, 0});
    m_First->StartShot(Cue("wobble", 6));
    StepFor(0.15);
    ExpectNear(Vector3{0, 0, 0}, m_First->m_Rig->localPosition(), 1e-6f, "at zero");
    EXPECT_EQ(0.0f, m_Battle->m_SplitView->SplitAngle());
    EXPECT_EQ(10.0f, m_Second->m_Rig->localPosition().x) << "the partner stays";
    m_First->ReturnShot(Cue("wobble", 6));
    StepFor(0.15);
    ExpectNear(Vector3{1, 1, 0}, m_First->m_Rig->localPosition(), 1e-6f, "framed again");
    EXPECT_EQ(4u, m_Events->m_Log.size());
}

TEST_F(BattleCameraTest, AHandoverFollowsTheMovingCameraAndHidesTheSplitWhenSettled)
{
    // The view starts unlocked, shown and on the second camera. The shot must turn each of the
    // three round, which makes the checks on them count.
    m_Battle->m_SplitView->set_Locked(false);
    m_Battle->m_SplitView->Show();
    m_Battle->m_SplitView->SetCurrentCamera(m_Second->m_ViewCamera);
    m_First->StartShot(Cue("handover", 30));
    EXPECT_EQ(m_First->m_ViewCamera.Get(), m_Battle->m_SplitView->CurrentCamera().Get());
    EXPECT_TRUE(m_First->HasMoveTween());
    // The first camera moves on while the partner's rig heads for it.
    m_First->m_Rig->set_position(Vector3{-2, 0, 0});
    m_First->m_Rig->set_localPosition(Vector3{-2, 0, 0});
    // The count limits the loop to 60 frames, so a tween that is never cleared fails the test
    // instead of hanging it.
    int frames = 0;
    while (m_First->HasMoveTween() && frames < 60)
    {
        // The target drifts by 0.01 a frame, about 0.3 over the 30 frames. A target fixed at the
        // start would miss by far more than the 0.02 allowed below.
        m_First->m_Rig->set_position(Vector3{-2.0f - 0.01f * static_cast<float>(frames), 0, 0});
        Step(kFrame);
        ++frames;
    }
    EXPECT_FALSE(m_First->HasMoveTween()) << "the last update clears the tween";
    EXPECT_FALSE(m_First->HasRotateTween());
    // 30 frames for the cue and three to spare.
    EXPECT_LE(frames, 33);
    ExpectNear(m_First->m_ViewCamera->transform()->position(), m_Second->m_Rig->position(), 0.02f, "the partner reached the moving camera");
    EXPECT_FALSE(m_Battle->m_SplitView->Shown());
    EXPECT_TRUE(m_Battle->m_SplitView->Locked());
}

// A figure's clip fires its shot cues on the model's animator helper, which the engine
// reaches by the event's function name on the model's behaviours; the figure hands them
// to the manager, which runs them on the figure's side's camera.
class FigureShotCueTest : public BattleCameraTest
{
protected:
    GameObjectRef GiveModel(const Ref<Game::Battle::BattleFigure>& figure)
    {
        GameObjectRef model = Made("Model", figure->gameObject());
        Ref<Game::Core::AnimatorHelper> helper = model->AddComponent<Game::Core::AnimatorHelper>();
        // The helper is set while the object is off, so the figure finds it in place when it is
        // switched on again.
        figure->gameObject()->SetActive(false);
        figure->m_AnimatorHelper = helper;
        figure->gameObject()->SetActive(true);
        return model;
    }
    // Delivers the cue the way a clip does, by the name of the function with the cue as its
    // argument, so the whole way from helper to camera is covered.
    static void Fire(const GameObjectRef& model, const char* function, const char* kind, int32_t frames)
    {
        Ref<NuvroEngine::AnimationEvent> cue = BattleCamera::ShotCue(Text(kind), frames);
        cue->set_functionName(Text(function));
        model->SendMessage(Text(function), cue);
    }
};

TEST_F(FigureShotCueTest, TheActingFiguresClipRunsItsSidesShotAndItsReturn)
{
    Ref<Game::Battle::SplitScreenView> split = m_Battle->m_SplitView;
    split->set_SplitAngle(30.0f);
    GameObjectRef model = GiveModel(m_Battle->FirstFigure());
    Fire(model, "StartShot", "Split", 30);
    EXPECT_TRUE(m_First->ShotActive());
    EXPECT_FALSE(m_Second->ShotActive());
    EXPECT_TRUE(m_First->SplitShotShown()) << "the kind came with the cue";
    // The steps to 0.4 s and then 0.52 s enclose the end at 0.5 s, which proves the length and not
    // just that the shot ends.
    StepFor(0.4);
    EXPECT_TRUE(m_First->ShotActive()) << "30 frames are half a second";
    StepFor(0.12);
    EXPECT_FALSE(m_First->ShotActive());
    EXPECT_EQ(240.0f, split->SplitAngle());

    Fire(model, "ReturnShot", "split", 6);
    EXPECT_FALSE(m_First->SplitShotShown());
    // 6 frames are 0.1 s, so the return is done after 0.12 s.
    StepFor(0.12);
    EXPECT_EQ(30.0f, split->SplitAngle());
    EXPECT_EQ(4u, m_Events->m_Log.size()) << "started, finished, returning, finished";
}

TEST_F(FigureShotCueTest, TheOtherSidesFigureMovesTheFirstCameraAsItsPartner)
{
    // The roles are swapped here: the second camera holds the shot's state and the first camera's
    // rig is the one that moves, to the -7 of a shot that is not the first side's.
    GameObjectRef model = GiveModel(m_Battle->SecondFigure());
    Fire(model, "StartShot", "close", 6);
    EXPECT_TRUE(m_Second->ShotActive());
    EXPECT_FALSE(m_First->ShotActive());
    StepFor(0.15);
    ExpectNear(Vector3{-7, 0, 0}, m_First->m_Rig->localPosition(), 1e-5f, "the first camera at the second side's cut-in position");
    ExpectNear(m_Second->m_CloseShotOffset, m_Battle->m_SplitView->SplitOffset(), 1e-6f, "the second side's close offset");
}

TEST_F(FigureShotCueTest, AFigureOffTheFieldOrAReturnWithoutAShotMovesNoCamera)
{
    // This figure stands on neither side of the field, so there is no camera for its cue to go to.
    Ref<Game::Battle::BattleFigure> benched = AddSceneScript<Game::Battle::BattleFigure>("benchedFigure");
    Fire(GiveModel(benched), "StartShot", "split", 6);
    // The first figure is on the field, but no shot came before, so its return has nothing to undo
    // and raises no event.
    Fire(GiveModel(m_Battle->FirstFigure()), "ReturnShot", "split", 6);
    // Longer than the 6 frames of either cue, so a shot started by mistake would have left its
    // mark on the log and the angle.
    StepFor(0.15);
    EXPECT_FALSE(m_First->ShotActive());
    EXPECT_FALSE(m_Second->ShotActive());
    EXPECT_FALSE(m_First->SplitShotShown());
    EXPECT_TRUE(m_Events->m_Log.empty());
    EXPECT_EQ(0.0f, m_Battle->m_SplitView->SplitAngle());
}
} // namespace
