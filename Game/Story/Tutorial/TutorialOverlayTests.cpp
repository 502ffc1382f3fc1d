// The tutorial overlay on the player loop: the camera each target goes to, the lifts and
// the dimmer, the two hints, the caption, the app's state and a second or missing overlay.

#include "Game/Story/Tutorial/TutorialOverlay.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Story/Tutorial/TutorialOverlayTestFixture.h"

namespace
{
using namespace TutorialOverlayTestFixture;

// A label's layer and depth both show which overlay camera was chosen, so each case checks the two
// together. The pointer is then tried on its own to show that hints follow the same choice.
TEST_F(TutorialOverlayTest, EachTargetGoesToTheCameraItsOwnTwoDCameraScalesLike)
{
    const struct
    {
        const char* what;
        int32_t layer;
        int32_t overlayLayer;
        float z;
    } cases[] = {
        {"fixed-pixel camera", kFixedLayer, kLayerA, kCameraAZ + 200},
        {"scaling camera", kScalingLayer, kLayerB, kCameraBZ + 200},
        {"no 2D camera (labels only)", kPlainLayer, kLayerB, kCameraBZ + 200},
    };
    for (const auto& c : cases)
    {
        TutorialOverlay::ShowLabel(System::String::New("text"), Target("target", c.layer, Vector3{2, 3, 7})->transform(), 1, 1, -2, 50);
        Ref<TutorialLabel> label = m_Overlay->Labels().back();
        EXPECT_EQ(c.overlayLayer, label->gameObject()->layer()) << c.what;
        // The target at (2, 3) shows at (5 * 2 + 50, 5 * 3 + 25) = (60, 40), and the offset (1,
        // -2) moves it to (61, 38). z is the overlay camera's plus 200; neither the target's 7 nor
        // the offset's 50 enters it.
        EXPECT_EQ((Vector3{61, 38, c.z}), label->transform()->position()) << c.what << ": the offset's z is not used";
        EXPECT_EQ(1, label->get_Layout()) << c.what;
    }
    TutorialOverlay::ShowPointer(Target("pointed", kFixedLayer, Vector3{0, 0, 0})->transform(), 1, 0, 0, 0);
    EXPECT_EQ(kLayerA, m_Overlay->arrowHint->gameObject()->layer());
    EXPECT_EQ((Vector3{50, 25, kCameraAZ + 200}), m_Overlay->arrowHint->transform()->position());
    TutorialOverlay::ClearLabels();
    EXPECT_TRUE(m_Overlay->Labels().empty());
}

// The layers are read one frame after showing, once the widgets have started, since a start could
// undo the layer the overlay gave them.
TEST_F(TutorialOverlayTest, AHintOrLabelKeepsTheLayerOfItsOverlayCameraWhenItStarts)
{
    // The widgets' own start puts a new one on the tutorial's layer, which exists here.
    m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
        const std::string text = static_cast<System::String*>(name)->ToUtf8();
        return text == TutorialOverlay::kLayerA ? kLayerA : text == TutorialOverlay::kLayerB ? kLayerB : text == Game::Story::kTutorialLayer ? 13 : -1;
    });
    TutorialOverlay::ShowPointer(Target("pointed", kFixedLayer, Vector3{0, 0, 0})->transform(), 1, 0, 0, 0);
    TutorialOverlay::ShowArrow(Target("tapped", kScalingLayer, Vector3{1, 1, 0})->transform(), 0, 0, 0);
    TutorialOverlay::ShowLabel(System::String::New("text"), Target("labelled", kFixedLayer, Vector3{2, 3, 0})->transform(), 0, 0, 0, 0);
    m_Loop.Frame(0.02);
    EXPECT_EQ(kLayerA, m_Overlay->arrowHint->gameObject()->layer());
    EXPECT_EQ(kLayerB, m_Overlay->tapHint->gameObject()->layer());
    EXPECT_EQ(kLayerA, m_Overlay->Labels().back()->gameObject()->layer());

    // The two ends lie under different cameras, and the drag replaces a hint that was on layer B,
    // so layer A can come from the first end alone.
    TutorialOverlay::ShowDragHint(Target("from", kFixedLayer, Vector3{0, 0, 0})->transform(), Target("to", kScalingLayer, Vector3{1, 0, 0})->transform());
    m_Loop.Frame(0.02);
    EXPECT_EQ(kLayerA, m_Overlay->tapHint->gameObject()->layer()) << "the first target's camera decides";
    TutorialOverlay::HideArrow();
    TutorialOverlay::HidePointer();
    TutorialOverlay::ClearLabels();
    m_Loop.Frame(0.02);
}

TEST_F(TutorialOverlayTest, LiftingTwoObjectsDimsOnceAndTheLastPutBackClearsOnce)
{
    GameObjectRef first = Target("first", kScalingLayer, Vector3{2, 3, 7});
    GameObjectRef second = Target("second", kFixedLayer, Vector3{-4, 1, 2});
    TutorialOverlay::LiftAboveDimmer(first);
    EXPECT_EQ(kLayerB, ChildLayer(first));
    EXPECT_EQ((Vector3{60, 40, 7}), first->transform()->position()) << "a lifted object keeps the converted depth";
    // Fades are compared by identity: an unchanged m_ActiveFade means that no new fade began, and
    // null means that none is running.
    auto dimming = m_Overlay->dimmer->m_ActiveFade;
    ASSERT_NE(nullptr, dimming);
    TutorialOverlay::LiftAboveDimmer(second);
    // The first object is already lifted, at (60, 40, 7) on layer B. Recording it again would make
    // that its place to return to, which the checks after PutBack would catch.
    TutorialOverlay::LiftAboveDimmer(first);
    EXPECT_EQ(dimming, m_Overlay->dimmer->m_ActiveFade) << "only the first lift fades in";
    EXPECT_EQ(kLayerA, second->layer());
    StepFor(0.3);
    EXPECT_NEAR(0.6f, DimmerAlpha(), 1e-4f);

    // An object that was never lifted must not count as one put back; otherwise the dimmer could
    // clear while the second object is still up.
    TutorialOverlay::PutBack(Made("never lifted"));
    TutorialOverlay::PutBack(first);
    EXPECT_EQ(nullptr, m_Overlay->dimmer->m_ActiveFade) << "one lifted object is left";
    EXPECT_EQ(kScalingLayer, ChildLayer(first));
    EXPECT_EQ((Vector3{2, 3, 7}), first->transform()->position()) << "the second lift kept nothing new";
    TutorialOverlay::PutBack(second);
    EXPECT_EQ((Vector3{-4, 1, 2}), second->transform()->position());
    StepFor(0.3);
    EXPECT_EQ(0.0f, DimmerAlpha());
    EXPECT_EQ(0u, m_Overlay->LiftedCount());
}

// The operation and field names cross here: ShowArrow and ShowDragHint fill tapHint, while
// ShowPointer fills arrowHint. The hand and the drag therefore replace each other, and the arrow
// is left alone.
TEST_F(TutorialOverlayTest, TheHandAndTheDragShareOneHintAndTheArrowHasItsOwn)
{
    GameObjectRef from = Target("from", kScalingLayer, Vector3{0, 0, 0});
    GameObjectRef to = Target("to", kFixedLayer, Vector3{2, 2, 0});
    TutorialOverlay::ShowArrow(from->transform(), 3, 4, 0);
    Ref<TutorialGestureHint> hand = m_Overlay->tapHint;
    EXPECT_EQ((Vector3{53, 29, kCameraBZ + 200}), hand->transform()->position());
    TutorialOverlay::ShowPointer(to->transform(), 0, 0, 0, 0);
    TutorialOverlay::ShowDragHint(from->transform(), to->transform());
    m_Loop.Frame(0.02);
    EXPECT_EQ(1u, FreeHints()) << "the hand went back to the pool";
    EXPECT_NE(hand.Get(), m_Overlay->tapHint.Get());
    EXPECT_EQ(kLayerB, m_Overlay->tapHint->gameObject()->layer()) << "the first target's camera decides";
    EXPECT_NE(nullptr, m_Overlay->arrowHint) << "the arrow stays beside the drag";
    TutorialOverlay::HideArrow();
    TutorialOverlay::HidePointer();
    m_Loop.Frame(0.02);
    // The hand, the drag and the arrow were three separate copies and the pool began empty, so all
    // three are free now.
    EXPECT_EQ(3u, FreeHints());
    EXPECT_EQ(nullptr, m_Overlay->tapHint);
    EXPECT_EQ(nullptr, m_Overlay->arrowHint);
}

TEST_F(TutorialOverlayTest, ASecondCaptionReplacesTheFirstAboveCameraB)
{
    TutorialOverlay::ShowCaption(System::String::New("first"), 100);
    Ref<TutorialCaption> first = m_Overlay->caption;
    TutorialOverlay::ShowCaption(System::String::New("second"), 234);
    m_Loop.Frame(0.02);
    EXPECT_FALSE(first->gameObject()->activeSelf()) << "the first went back to the pool";
    // x and y come from camera B at (7, 11) and the height is added to y, giving 245; the first
    // caption's height would have given 111. z is 0 and not the hint depth.
    EXPECT_EQ((Vector3{7, 11 + 234, 0}), m_Overlay->caption->transform()->position());
    EXPECT_EQ(kLayerB, m_Overlay->caption->gameObject()->layer());
    EXPECT_EQ("second", m_Overlay->caption->Text->text()->ToUtf8());
    TutorialOverlay::HideCaption();
    EXPECT_EQ(nullptr, m_Overlay->caption);
}

TEST_F(TutorialOverlayTest, TheAppsActiveStateSwitchesTheCamerasUnlessTheHubScreenIsOpen)
{
    Ref<Game::Core::PersistentAppManager> app = Game::Core::PersistentAppManager::Instance();
    ASSERT_EQ(app.Get(), m_Overlay->appManager.Get());
    // The round is run twice, so the cameras must follow the state in both directions: on while
    // the app is inactive, off while it is active.
    for (bool active : {false, true, false, true})
    {
        app->SetActiveState(active);
        EXPECT_EQ(!active, m_Overlay->cameraA->ViewCamera()->enabled()) << active;
        EXPECT_EQ(!active, m_Overlay->cameraB->ViewCamera()->enabled()) << active;
    }
    // The cameras have to be on before the hub opens; the activation that follows would switch
    // them off if the hub did not hold them.
    app->SetActiveState(false);
    TutorialOverlay::SetHubScreenQuery(&HubScreenOpen);
    s_HubScreenOpen = true;
    app->SetActiveState(true);
    EXPECT_TRUE(m_Overlay->cameraA->ViewCamera()->enabled());
    EXPECT_TRUE(m_Overlay->cameraB->ViewCamera()->enabled());
}

TEST_F(TutorialOverlayTest, ASecondOverlayRemovesItselfAndNoOverlayMeansACallerError)
{
    Ref<TutorialOverlay> second = MakeOverlay("second");
    GameObjectRef secondObject = second->gameObject();
    // Activating wakes the second overlay while the first is the instance. The frame lets its
    // destruction take effect, after which the object converts to false though the reference is
    // still held.
    secondObject->SetActive(true);
    m_Loop.Frame(0.02);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(secondObject.Get()));
    EXPECT_EQ(m_Overlay.Get(), TutorialOverlay::Instance().Get());

    NuvroEngine::Object::DestroyImmediate(m_Overlay->gameObject().Get());
    EXPECT_EQ(nullptr, TutorialOverlay::Instance());
    TutorialOverlay::HideArrow();
    // This stays empty when nothing is thrown, so the comparison at the end fails in that case
    // too.
    std::string error;
    try
    {
        TutorialOverlay::HidePointer();
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        error = ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    EXPECT_EQ("System.NullReferenceException", error);
}
} // namespace

// No query is set here, so the overlay's default one looks for a hub instance. The test stands
// after the unnamed namespace, but the using-directive inside that namespace still brings the
// fixture's names into scope.
TEST_F(TutorialOverlayTest, AWokenHubScreenKeepsTheCamerasUntilItIsDestroyed)
{
    Ref<Game::Core::PersistentAppManager> app = Game::Core::PersistentAppManager::Instance();
    app->SetActiveState(false);
    GameObjectRef hub = Made("hub");
    hub->AddComponent<Game::Collection::LoadoutHubScreen>();
    app->SetActiveState(true);
    EXPECT_TRUE(m_Overlay->cameraA->ViewCamera()->enabled()) << "the hub is open";
    EXPECT_TRUE(m_Overlay->cameraB->ViewCamera()->enabled()) << "the hub is open";

    NuvroEngine::Object::DestroyImmediate(hub.Get());
    // The app is still active from before, so it goes inactive first, which makes the next
    // activation a real change.
    app->SetActiveState(false);
    app->SetActiveState(true);
    EXPECT_FALSE(m_Overlay->cameraA->ViewCamera()->enabled()) << "no hub";
    EXPECT_FALSE(m_Overlay->cameraB->ViewCamera()->enabled()) << "no hub";
}
