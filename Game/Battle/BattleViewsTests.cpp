// The split-screen view, the screen fader and the cut-in overlay on the player loop, with
// real cameras and the fakes' divider material.

#include "Game/Battle/BattleViews.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/CutInOverlay.h"
#include "Game/Battle/RecordingBattleEvents.h"

namespace
{
using Game::Battle::BattleCamera;
using Game::Battle::CutInOverlay;
using Game::Battle::ScreenFader;
using Game::Battle::SplitScreenView;
using NuvroEngine::Vector3;

// Assembles a split view by hand from two cameras, two views and the pieces it moves or switches,
// with a fake divider material from which the tests read the fades.
class SplitScreenViewTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        GameObjectRef host = Made("splitView");
        // Kept inactive while the pieces are assigned, so the component first wakes with all of
        // them in place.
        host->SetActive(false);
        m_Split = host->AddComponent<SplitScreenView>();
        m_Split->m_CameraA = MakeCamera("cameraA");
        m_Split->m_CameraB = MakeCamera("cameraB");
        m_Split->m_ViewA = MakeView("viewA");
        m_Split->m_ViewB = MakeView("viewB");
        m_Split->m_InsetA = Made("insetA", host);
        m_Split->m_InsetB = Made("insetB", host);
        m_Split->m_InsetA->SetActive(false);
        m_Split->m_InsetB->SetActive(false);
        m_Split->m_HalfA = Made("halfA", host)->transform();
        m_Split->m_HalfB = Made("halfB", host)->transform();
        m_Split->m_Divider = Made("divider", host)->transform();
        // The z of 3 is there for the offset test, which checks that an offset leaves the
        // divider's depth alone.
        m_Split->m_Divider->set_localPosition(Vector3{5, 5, 3});
        m_DividerMaterial = m_Graphics->NewMaterial(nullptr, nullptr);
        m_Split->m_DividerRenderer = Made("dividerRenderer", host)->AddComponent<NuvroEngine::MeshRenderer>();
        m_Graphics->Renderer(m_Split->m_DividerRenderer.Get()).material = m_DividerMaterial;
        host->SetActive(true);
    }
    void TearDown() override
    {
        // The references are dropped before the base fixture is torn down.
        m_Split = nullptr;
        m_DividerMaterial = nullptr;
        BattleVisualsTest::TearDown();
    }
    Ref<BattleCamera> MakeView(const char* name)
    {
        Ref<BattleCamera> view = Made(name)->AddComponent<BattleCamera>();
        view->m_ViewCamera = MakeCamera((std::string(name) + "Camera").c_str());
        // View cameras start disabled, so an enabled one later must have been switched on by the
        // split view.
        view->m_ViewCamera->set_enabled(false);
        return view;
    }
    // Number of tweens running on the divider's material: 1 during a fade, 0 when none was started
    // or the last has ended.
    int DividerFades() { return Tweening::TweenHost::Manager().IsTweening(m_DividerMaterial.Get()); }
    float DividerAlpha() { return m_Graphics->ColorOf(m_DividerMaterial.Get(), "_Color").a; }

    Ref<SplitScreenView> m_Split;
    Ref<NuvroEngine::Material> m_DividerMaterial;
};

TEST_F(SplitScreenViewTest, OnlyCameraAOrBBecomesCurrent)
{
    // Camera A is current before anything is set, and a camera that is neither A nor B leaves it
    // so.
    EXPECT_EQ(m_Split->m_CameraA.Get(), m_Split->CurrentCamera().Get());
    m_Split->SetCurrentCamera(MakeCamera("stranger"));
    EXPECT_EQ(m_Split->m_CameraA.Get(), m_Split->CurrentCamera().Get());
    m_Split->SetCurrentCamera(m_Split->m_CameraB);
    EXPECT_EQ(m_Split->m_CameraB.Get(), m_Split->CurrentCamera().Get());
    m_Split->SetCurrentCamera(m_Split->m_CameraB);
    EXPECT_EQ(m_Split->m_CameraB.Get(), m_Split->CurrentCamera().Get());
    m_Split->SetCurrentCamera(m_Split->m_CameraA);
    EXPECT_EQ(m_Split->m_CameraA.Get(), m_Split->CurrentCamera().Get());
}

TEST_F(SplitScreenViewTest, ShowAndHideChooseTheOtherViewAndFadeOnlyOnAChange)
{
    // With the cameras standing together the automatic test would end the split again, so it is
    // locked out and only Show and Hide decide.
    m_Split->set_Locked(true);
    m_Split->Hide(false);
    EXPECT_EQ(0, DividerFades()) << "hiding a hidden split starts no fade";
    m_Split->Show();
    EXPECT_TRUE(m_Split->Shown());
    // Camera A is current, so the view that appears is the other one, B, along with its inset.
    EXPECT_TRUE(m_Split->m_ViewB->m_ViewCamera->enabled());
    EXPECT_TRUE(m_Split->m_InsetB->activeSelf());
    EXPECT_FALSE(m_Split->m_InsetA->activeSelf());
    EXPECT_EQ(1, DividerFades());
    // 0.2 s is enough for the divider's fade to end, so the alpha is compared exactly.
    StepFor(0.2);
    EXPECT_EQ(1.0f, DividerAlpha());
    m_Split->Show();
    EXPECT_EQ(0, DividerFades()) << "showing a shown split starts no fade";

    // With B current the other view is A, so Hide switches off A's camera and leaves on the one
    // that Show enabled earlier.
    m_Split->SetCurrentCamera(m_Split->m_CameraB);
    m_Split->Hide(true);
    EXPECT_FALSE(m_Split->m_ViewA->m_ViewCamera->enabled());
    EXPECT_TRUE(m_Split->m_ViewB->m_ViewCamera->enabled()) << "with camera B current, Hide takes view A away";
    EXPECT_TRUE(m_Split->Locked());
    StepFor(0.2);
    EXPECT_EQ(0.0f, DividerAlpha());
}

TEST_F(SplitScreenViewTest, TheAutomaticTestSplitsWhenTheCamerasPartAndStopsWhileLocked)
{
    Ref<NuvroEngine::Transform> b = m_Split->m_CameraB->transform();
    // The gap is tiny but not zero, so an exact comparison of positions would split here.
    b->set_position(Vector3{0.000005f, 0, 0});
    Step(1.0 / 60.0);
    EXPECT_FALSE(m_Split->Shown()) << "cameras 0.000005 apart stand together";

    // With B current, a choice made as in Show would pick view A; seeing view B shows that the
    // automatic test ignores the current camera.
    m_Split->SetCurrentCamera(m_Split->m_CameraB);
    b->set_position(Vector3{0.5f, 0, 0});
    Step(1.0 / 60.0);
    EXPECT_TRUE(m_Split->Shown());
    EXPECT_TRUE(m_Split->m_ViewB->m_ViewCamera->enabled()) << "the automatic test always uses view B";
    EXPECT_TRUE(m_Split->m_InsetB->activeSelf());
    EXPECT_FALSE(m_Split->m_InsetA->activeSelf());

    // The positions match again and only the 10 degree turn differs, so the split ends only once
    // the rotation matches too.
    b->set_position(Vector3{0, 0, 0});
    b->set_localEulerAngles(Vector3{0, 10, 0});
    Step(1.0 / 60.0);
    EXPECT_TRUE(m_Split->Shown()) << "a turn alone keeps the split";
    b->set_localEulerAngles(Vector3{0, 0, 0});
    Step(1.0 / 60.0);
    EXPECT_FALSE(m_Split->Shown());
    EXPECT_FALSE(m_Split->m_ViewB->m_ViewCamera->enabled());

    m_Split->set_Locked(true);
    // A gap of 3 would split an unlocked view, as 0.5 did above.
    b->set_position(Vector3{3, 0, 0});
    Step(1.0 / 60.0);
    EXPECT_FALSE(m_Split->Shown());
}

TEST_F(SplitScreenViewTest, TheSplitsAngleOffsetAndScaleReachThePieces)
{
    // Half A and the divider take the angle itself, half B the opposite one: 240 + 180 = 420,
    // which is 60 after a full turn.
    m_Split->set_SplitAngle(240.0f);
    EXPECT_NEAR(240.0f, m_Split->m_HalfA->localEulerAngles().z, 1e-3f);
    EXPECT_NEAR(60.0f, m_Split->m_HalfB->localEulerAngles().z, 1e-3f);
    EXPECT_NEAR(240.0f, m_Split->m_Divider->localEulerAngles().z, 1e-3f);
    // Only x and y of the offset reach the divider: the 9 is ignored and its z stays 3.
    m_Split->set_SplitOffset(Vector3{0.16f, 0.075f, 9.0f});
    EXPECT_EQ((Vector3{0.16f, 0.075f, 3.0f}), m_Split->m_Divider->localPosition());
    // The divider is moved by hand first, so any write by the setter would be visible. The new
    // offset differs from the last by only 5e-6 in y and must be taken as unchanged.
    m_Split->m_Divider->set_localPosition(Vector3{1, 1, 3});
    m_Split->set_SplitOffset(Vector3{0.16f, 0.075f + 5e-6f, 9.0f});
    EXPECT_EQ((Vector3{1, 1, 3}), m_Split->m_Divider->localPosition()) << "an offset within the engine's equality changes nothing";
    // The scale applies to x and y, while z stays 1.
    m_Split->set_SplitScale(0.5f);
    EXPECT_EQ((Vector3{0.5f, 0.5f, 1.0f}), m_Split->m_HalfA->localScale());
}

class ScreenFaderTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        GameObjectRef overlay = Made("fader");
        overlay->AddComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().SetAlpha(0.0f);
        m_Fader = overlay->AddComponent<ScreenFader>();
        // Switched off only after the fader was added, so each test begins with an inactive
        // overlay at alpha 0 that Fade has to activate.
        overlay->SetActive(false);
        m_Events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
    }
    void TearDown() override
    {
        m_Fader = nullptr;
        m_Events = nullptr;
        BattleVisualsTest::TearDown();
    }
    // Binds to a recorder, so a finished fade leaves one "event" entry in its log.
    ScreenFader::FadedCallback Callback() { return ScreenFader::FadedCallback(m_Events, &Game::Battle::RecordingBattleEvents::OnEvent); }
    float Alpha() { return m_Fader->Sprite()->Sprite().Alpha(); }

    Ref<ScreenFader> m_Fader;
    Ref<Game::Battle::RecordingBattleEvents> m_Events;
};

TEST_F(ScreenFaderTest, AFadeToZeroActivatesTheOverlayAndSwitchesItOffAtTheEnd)
{
    m_Fader->Sprite()->Sprite().SetAlpha(0.6f);
    m_Fader->Fade(Callback(), 0.0f, 0.2f);
    EXPECT_TRUE(m_Fader->gameObject()->activeSelf());
    StepFor(0.1);
    // Halfway through 0.2 s, a fade from 0.6 to 0 stands at 0.3; the tolerance allows for whole
    // frame steps.
    EXPECT_NEAR(0.3f, Alpha(), 0.02f);
    StepFor(0.15);
    EXPECT_EQ(0.0f, Alpha());
    EXPECT_FALSE(m_Fader->gameObject()->activeSelf());
    // Comparing the whole log also proves that the callback ran just once.
    EXPECT_EQ(std::vector<std::string>{"event"}, m_Events->m_Log);
    EXPECT_FALSE(m_Fader->IsFading());
}

TEST_F(ScreenFaderTest, ACancelledFadeNeverCallsBackAndADimStaysActive)
{
    m_Fader->Fade(Callback(), 0.6f, 0.2f);
    StepFor(0.1);
    // The second fade starts at 0.1 s, while the first still has half its time to go. The 0.3 s
    // that follow outlast both, so a surviving callback would have been logged.
    m_Fader->Fade(nullptr, 0.5f, 0.2f);
    StepFor(0.3);
    EXPECT_TRUE(m_Events->m_Log.empty()) << "the replaced fade's callback never runs";
    EXPECT_EQ(0.5f, Alpha());
    EXPECT_TRUE(m_Fader->gameObject()->activeSelf()) << "a fade that ends above 0 leaves the overlay on";
}

TEST_F(ScreenFaderTest, AnUnscaledFadeFinishesWhileTheGameStandsStill)
{
    NuvroEngine::Time::set_timeScale(0.0f);
    m_Fader->Fade(nullptr, 0.6f, 0.2f);
    StepFor(0.3);
    EXPECT_EQ(0.0f, Alpha()) << "a scaled fade stands still at time scale 0";
    // The flag is set on the fade already in progress, with no new call to Fade, so it must take
    // effect on a running one.
    m_Fader->set_IgnoreTimeScale(true);
    StepFor(0.3);
    EXPECT_EQ(0.6f, Alpha());
}

class CutInOverlayTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        GameObjectRef host = Made("cutInOverlay");
        host->SetActive(false);
        // No test assigns m_OverlayCamera, so the overlay has to find this camera by itself. It
        // starts disabled, which lets the tests see Show enable it.
        host->AddComponent<NuvroEngine::Camera>()->set_enabled(false);
        m_Overlay = host->AddComponent<CutInOverlay>();
        m_Overlay->m_FlashSprite = Made("flash", host)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Overlay->m_ContentAnchor = Made("content", host)->transform();
        // Away from the origin, so content that was not placed at the anchor would be noticed.
        m_Overlay->m_ContentAnchor->set_position(Vector3{4, 5, 6});
        host->SetActive(true);
        m_Prefab = Made("CutInHero");
        // The prefab is inactive, so content that turns up active must have been activated by
        // Show.
        m_Prefab->SetActive(false);
    }
    void TearDown() override
    {
        m_Overlay = nullptr;
        m_Prefab = nullptr;
        BattleVisualsTest::TearDown();
    }

    Ref<CutInOverlay> m_Overlay;
    GameObjectRef m_Prefab;
};

TEST_F(CutInOverlayTest, TheFlashFadesInAFifthOfASecondButStaysUntilHide)
{
    EXPECT_EQ(m_Overlay.Get(), CutInOverlay::Instance().Get());
    EXPECT_FALSE(m_Overlay->m_FlashSprite->gameObject()->activeSelf());
    m_Overlay->Show(m_Prefab);
    EXPECT_TRUE(m_Overlay->m_OverlayCamera->enabled());
    EXPECT_TRUE(m_Overlay->m_FlashSprite->gameObject()->activeSelf());
    EXPECT_EQ(1.0f, m_Overlay->FlashColor().a);
    ASSERT_NE(nullptr, m_Overlay->m_Content);
    EXPECT_EQ(m_Overlay->m_ContentAnchor.Get(), m_Overlay->m_Content->parent().Get());
    EXPECT_EQ((Vector3{4, 5, 6}), m_Overlay->m_Content->position());
    EXPECT_TRUE(m_Overlay->m_Content->gameObject()->activeSelf());
    StepFor(0.1);
    // In-sine: at half time the alpha is cos of a quarter turn's half.
    EXPECT_NEAR(0.7071f, m_Overlay->FlashColor().a, 0.03f);
    // 0.25 s in all, past the end of the 0.2 s fade.
    StepFor(0.15);
    EXPECT_EQ(0.0f, m_Overlay->FlashColor().a);
    EXPECT_TRUE(m_Overlay->m_FlashSprite->gameObject()->activeSelf());

    // Hide clears m_Content, so the object is kept here to check that it was switched off and that
    // the next Show brings back the same one.
    GameObjectRef shown = m_Overlay->m_Content->gameObject();
    m_Overlay->Hide();
    EXPECT_FALSE(m_Overlay->m_OverlayCamera->enabled());
    EXPECT_FALSE(m_Overlay->m_FlashSprite->gameObject()->activeSelf());
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_EQ(nullptr, m_Overlay->m_Content);
    Step(1.0 / 60.0);
    m_Overlay->Show(m_Prefab);
    EXPECT_EQ(shown.Get(), m_Overlay->m_Content->gameObject().Get()) << "the same prefab comes back from the pool";
    m_Overlay->Hide();
}

TEST_F(CutInOverlayTest, NoPrefabShowsNothingAndAnEmptyHideOnlySwitchesOff)
{
    m_Overlay->Show(nullptr);
    // An object of an unrelated type must be turned down just like null.
    m_Overlay->Show(ScriptRuntime::New<Game::Battle::RecordingBattleEvents>());
    EXPECT_FALSE(m_Overlay->m_OverlayCamera->enabled());
    EXPECT_EQ(nullptr, m_Overlay->m_Content);
    // Enabled by hand, because without content Show never did it and Hide would have nothing to
    // switch off.
    m_Overlay->m_OverlayCamera->set_enabled(true);
    m_Overlay->Hide();
    EXPECT_FALSE(m_Overlay->m_OverlayCamera->enabled());
}
} // namespace
