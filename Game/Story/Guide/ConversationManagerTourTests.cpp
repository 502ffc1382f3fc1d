// The guide's camera tour and menu guide on the player loop, over the map built in code:
// the tour waits for the dialogue to be gone, holds the map with the hub button greyed,
// waits for the zoom button's zoom (taps elsewhere do nothing), visits its stops with a
// text each (the fourth only when set) and gives the map back zoomed out by the zoom
// button's own click, steps 20 and 21 done; the menu guide with its key saved only moves
// the zoom button, without it leads the player through zoom in, the mission button's press
// and zoom out to the avatar's button and saves its key; and the whole guide of a new save
// from the first walk to the end of the tour.

#include "Game/Story/Guide/ConversationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Story/Guide/GuideMapSceneTestFixture.h"
#include "Game/Story/Guide/GuideStepListener.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "ScriptApi/AnimationModule/Animator.h"

namespace
{
using namespace GuideMapSceneTestFixture;
using Game::Story::ConversationStep;
using GuideTestSupport::GuideStepListener;

// Away from the origin on both axes, so a position derived from the button shows. With it the
// arrow is expected at (300, -200, -100) and the callout at (180, -530, -20).
constexpr Vector3 kZoomButtonAt{300, -200, 0};

// Adds to the base map what the tour touches: a zoom button with a place and a click counter, a
// hub button that can be disabled and tinted, a moving game camera and four stops. The tests play
// the player, setting the camera's zoom flag and tapping, while StepFor carries the scene through
// its timed waits.
class GuideTourTest : public GuideMapSceneTest
{
protected:
    void SetUp() override
    {
        GuideMapSceneTest::SetUp();
        // The zoom button is the HUD's primary button; the hub button has a sprite to tint.
        m_Hud->primaryButton = m_Hud->PrimaryButtonComponent->gameObject();
        m_Hud->primaryButton->transform()->set_position(kZoomButtonAt);
        // The handler only counts. It does not change the camera's zoom, which the tests set
        // through IsZoomedIn.
        m_Hud->PrimaryButtonComponent->Item().OnClick.Add([this] { ++m_ZoomClicks; });
        m_HubButtonItem = m_Hud->secondaryButton->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // The sprite sits on a child because the tint goes to the sprites found among the hub
        // button's children.
        m_HubSprite = m_Hud->secondaryButton->transform()->GetChild(0)->gameObject()->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Hud->tertiaryButton = Made("buttonC");
        // The map camera is the game camera the texts are placed by.
        GameObjectRef mapCamera = Made("mapCamera");
        // The object is inactive while its components are added, so they wake together once it is
        // switched on. The map camera and the game camera share this object: moving the first also
        // changes the x that the texts are placed by.
        mapCamera->SetActive(false);
        m_Context->mapCamera = mapCamera->AddComponent<NuvroEngine::Camera>();
        mapCamera->AddComponent<Game::Core::GameCamera>();
        mapCamera->SetActive(true);
        // Each stop differs from the others in x and y, so the camera's position tells which one
        // was reached. The tests take them by index: 0 and 1 are the first two stops, 2 the shop
        // button, 3 the optional fourth.
        m_Stops = {Stop("stopA", {10, 1, 0}), Stop("stopB", {20, 2, 0}), Stop("shopButton", {30, 3, 0}), Stop("stopD", {40, 4, 0})};
        m_Loop.Frame(0.02);
    }
    void TearDown() override
    {
        m_HubButtonItem = nullptr;
        m_HubSprite = nullptr;
        m_Stops.clear();
        // The game camera is held statically, so it is cleared here to keep the next test from
        // finding this one's.
        Game::Core::GameCamera::ResetStatics();
        GuideMapSceneTest::TearDown();
    }
    GameObjectRef Stop(const char* name, Vector3 at)
    {
        GameObjectRef stop = Made(name);
        stop->transform()->set_position(at);
        return stop;
    }
    // Every step before the state is saved, so the guide resumes in it.
    static void SaveStepsBefore(int32_t state)
    {
        // Starts at 1 because the search for the first open step passes over None.
        // SaveStepsBefore(20) saves 1 to 19, which leaves 20 as the first open step.
        for (int32_t step = 1; step < state; ++step)
            Game::Figures::SaveSystem::SetInt(ConversationManager::StepKey(static_cast<ConversationStep>(step)), 1);
    }
    Vector3 CameraAt() { return m_Context->mapCamera->transform()->position(); }
    // Reads the field and not get_PromptIcon, so that null can show that the scene has not used
    // the icon yet.
    Ref<Game::Story::TutorialPromptIcon> Icon() { return m_Guide->promptIcon; }
    // Red is enough: the tint gives red, green and blue the same shade.
    float HubButtonShade() { return m_HubSprite->Sprite().GetColor().r; }
    // What the scene holds of the map, one line each.
    std::vector<std::string> MapHeld()
    {
        // In every line "on" means that the player has it back. The two paused flags and the
        // scene's running flag are therefore negated, while map input and the panel group are
        // taken as they are.
        auto line = [](const char* name, bool on) { return std::string(name) + (on ? " on" : " off"); };
        return {line("map input", m_PathFinder->inputEnabled),
                line("map running", !m_Context->get_MapPaused()),
                line("hub running", !m_Events->get_Paused()),
                line("panel group", m_Hud->panelGroup->activeSelf()),
                line("scene running", !m_Guide->get_IsSceneRunning())};
    }
    // The names and their order have to match MapHeld, as the two vectors are compared whole; a
    // failure then prints which hold differs.
    static std::vector<std::string> AllHeld(bool held)
    {
        std::vector<std::string> lines;
        for (const char* name : {"map input", "map running", "hub running", "panel group", "scene running"})
            lines.push_back(std::string(name) + (held ? " off" : " on"));
        return lines;
    }
    // The arrow in front of the zoom button where it stands, the text left of and below it.
    void ExpectZoomButtonPointedAt(const char* textKey, const char* what)
    {
        // A fatal check, since the lines below go through the icon.
        ASSERT_NE(nullptr, Icon().Get()) << what;
        // Read at each call and not taken from the constant, because the menu guide moves the zoom
        // button to the hub button's place.
        const Vector3 button = m_Hud->primaryButton->transform()->position();
        EXPECT_EQ((Vector3{button.x, button.y, -100}), Icon()->transform()->position()) << what;
        // The arrow is turned half round. The angle is compared with a tolerance because it is
        // read back from the transform's rotation.
        EXPECT_NEAR(180.0f, Icon()->transform()->localEulerAngles().z, 1e-3f) << what;
        EXPECT_TRUE(Callout()->get_IsShown()) << what;
        EXPECT_EQ(TextOf(textKey), CalloutText()) << what;
        EXPECT_EQ((Vector3{button.x - 120, button.y - 330, -20}), Callout()->transform()->position()) << what;
        EXPECT_TRUE(Callout()->TailC->activeSelf()) << what;
        EXPECT_NEAR(0.8f, Callout()->transform()->localScale().x, 1e-6f) << what;
    }

    // Starts the tour from the save and plays it to the zoom button's arrow.
    void RunTourToTheZoomButton(bool withStopD)
    {
        SaveStepsBefore(20);
        // Set before the guide exists, so the scene meets the dialogue at its first wait.
        m_Story.dialogueShown = true;
        MakeGuide([this, withStopD](ConversationManager& guide) {
            guide.tourStopA = m_Stops[0];
            guide.tourStopB = m_Stops[1];
            guide.shopButton = m_Stops[2];
            guide.tourStopD = withStopD ? m_Stops[3] : GameObjectRef();
        });
        Frames(2);
        ASSERT_EQ(20, m_Guide->state);
        // Much longer than the quarter second the scene waits once the dialogue is gone, so an
        // empty sequence list shows that the dialogue is what holds it.
        StepFor(1.0);
        EXPECT_TRUE(m_Context->sequences.empty()) << "the tour waits while the dialogue shows";
        m_Story.dialogueShown = false;
        // Just past the 0.25 s wait: the sequence has started and both buttons are off, but the
        // 0.4 s wait after it is still running.
        StepFor(0.3);
        EXPECT_EQ(std::vector<std::string>{ConversationManager::kTourSequenceName}, m_Context->sequences);
        EXPECT_FALSE(m_HubButtonItem->enabled());
        EXPECT_FALSE(m_Hud->PrimaryButtonComponent->enabled());
        // Covers the rest of the 0.4 s wait and the full second after it, 1.4 s together, with
        // some frames to spare. The scene then stands at the zoom button, waiting for the zoom.
        StepFor(1.5);
    }
    // The stops' texts: each at the camera once it has moved, tapped on.
    void VisitStops(bool withStopD)
    {
        // One row for each text. Without the fourth stop the last row repeats the shop button's
        // place, since the scene then waits as long as a move takes and leaves the camera where it
        // is.
        const struct
        {
            Vector3 camera;
            const char* textKey;
            float rise;
            bool arrow;
        } stops[] = {
            {{10, 1, 0}, ConversationManager::kTourStopTextKey, 10, true},
            {{20, 2, 0}, ConversationManager::kTourStopTextKey, 10, true},
            {{30, 3, 0}, ConversationManager::kTourShopTextKey, 0, false},
            {withStopD ? Vector3{40, 4, 0} : Vector3{30, 3, 0}, ConversationManager::kTourLastTextKey, 0, false},
        };
        for (const auto& stop : stops)
        {
            // Long enough for the camera's move to end and the text to appear, yet short of the
            // tap wait that follows the text's own delay.
            StepFor(0.7);
            const std::string what = std::string("at ") + std::to_string(stop.camera.x);
            EXPECT_EQ(stop.camera, CameraAt()) << what;
            EXPECT_TRUE(Callout()->get_IsShown()) << what;
            EXPECT_EQ(TextOf(stop.textKey), CalloutText()) << what;
            EXPECT_EQ((Vector3{stop.camera.x, stop.rise, -20}), Callout()->transform()->position()) << what;
            EXPECT_TRUE(Callout()->TailA->activeSelf()) << what;
            // At the last two texts the icon is hidden but keeps its old place. At the shop button
            // it still stands at x 20 while the camera is at 30, so the comparison is false as
            // expected.
            EXPECT_EQ(stop.arrow, Icon()->transform()->position() == (Vector3{stop.camera.x, 0, -30})) << what;
            // Lets the text's delay run out. The scene looks for a tap only after it, so an
            // earlier tap would be lost and the visit would stall.
            StepFor(0.9);
            EXPECT_EQ(TextOf(stop.textKey), CalloutText()) << what << ": the text stays until a tap";
            Tap();
        }
    }

    std::vector<GameObjectRef> m_Stops;
    Ref<Sprite2DToolkit::UIItemComponent> m_HubButtonItem;
    Ref<Sprite2DToolkit::SpriteComponent> m_HubSprite;
    // Counts clicks of the zoom button's item; the taps that move the scene on leave it at zero.
    int m_ZoomClicks = 0;
};

TEST_F(GuideTourTest, TheTourHoldsTheMapUntilTheZoomButtonZoomsThenVisitsEveryStopAndGivesTheMapBackZoomedOut)
{
    RunTourToTheZoomButton(true);
    // At this point the scene holds all five, and only a zoom can move it on.
    EXPECT_EQ(AllHeld(true), MapHeld());
    EXPECT_EQ(kZoomButtonAt, m_Hud->primaryButton->transform()->position());
    EXPECT_TRUE(m_Camera->get_PanEnabled()) << "the camera keeps its input until the zoom";
    EXPECT_FALSE(m_HubButtonItem->enabled());
    EXPECT_NEAR(0.6f, HubButtonShade(), 1e-6f) << "the hub button is greyed";
    EXPECT_EQ(Game::Map::GameHud::kBarOutY, m_Hud->bottomBar->transform()->localPosition().y);
    ExpectZoomButtonPointedAt(ConversationManager::kTourZoomTextKey, "the zoom button");
    EXPECT_TRUE(m_Hud->PrimaryButtonComponent->enabled());

    // The scene polls the zoom flag here and not taps, so after a tap and a second the text must
    // be unchanged.
    Tap();
    StepFor(1.0);
    EXPECT_EQ(TextOf(ConversationManager::kTourZoomTextKey), CalloutText()) << "a tap elsewhere does not zoom";
    // Stands for the player's zoom. The scene reads the flag each frame, so one frame is enough
    // for it to take the camera's input and switch the zoom button off.
    m_Camera->IsZoomedIn = true;
    Frames(1);
    EXPECT_FALSE(m_Hud->PrimaryButtonComponent->enabled());
    EXPECT_FALSE(m_Camera->get_PanEnabled());
    EXPECT_FALSE(m_Camera->get_PinchEnabled());
    VisitStops(true);

    // After the last tap the scene waits once more for the length of a camera move before it gives
    // the map back.
    StepFor(0.7);
    EXPECT_EQ(AllHeld(false), MapHeld()) << "the map is given back";
    // The taps made before left the counter at 0, so the one click is the one the scene simulates.
    EXPECT_EQ(1, m_ZoomClicks) << "the zoom button's own click zooms out";
    EXPECT_TRUE(m_HubButtonItem->enabled());
    EXPECT_TRUE(m_Hud->PrimaryButtonComponent->enabled());
    EXPECT_TRUE(m_Camera->get_PanEnabled());
    EXPECT_TRUE(m_Camera->get_PinchEnabled());
    EXPECT_NEAR(1.0f, HubButtonShade(), 1e-6f);
    EXPECT_EQ(Game::Map::GameHud::kBarInY, m_Hud->bottomBar->transform()->localPosition().y);
    EXPECT_TRUE(ConversationManager::IsStepDone(ConversationStep::MapTour));
    EXPECT_TRUE(ConversationManager::IsFinished());
    // 21 is Finished: the scene marks step 20, sets the state and then marks 21 itself.
    EXPECT_EQ(21, m_Guide->state);
}

TEST_F(GuideTourTest, AfterItsSequenceTheTourWaitsForAConversationStillPlayingWithItsScreenHidden)
{
    SaveStepsBefore(20);
    MakeGuide([this](ConversationManager& guide) {
        guide.tourStopA = m_Stops[0];
        guide.tourStopB = m_Stops[1];
        guide.shopButton = m_Stops[2];
    });
    Frames(2);
    // With no dialogue shown the scene goes straight into its 0.25 s wait, so the sequence has
    // just started here.
    StepFor(0.3);
    ASSERT_EQ(std::vector<std::string>{ConversationManager::kTourSequenceName}, m_Context->sequences);
    // Falls inside the 0.4 s wait after the sequence. Only the playing flag is set, so a wait that
    // looked just at the shown dialogue would let the scene pass.
    m_Story.dialoguePlaying = true;
    // Without the conversation the scene would need about 1.4 s to reach the zoom button, so after
    // 3 s only the conversation can be holding it.
    StepFor(3.0);
    EXPECT_EQ(nullptr, Icon().Get()) << "nothing is pointed at while the conversation plays";
    EXPECT_TRUE(m_PathFinder->inputEnabled);
    m_Story.dialoguePlaying = false;
    // Once the conversation ends the scene still waits a full second before it takes the map,
    // hence a little more than 1 s.
    StepFor(1.2);
    ExpectZoomButtonPointedAt(ConversationManager::kTourZoomTextKey, "once the conversation is over");
}

TEST_F(GuideTourTest, WithoutTheFourthStopTheCameraStaysAtTheShopButtonForTheLastText)
{
    // Leaves tourStopD empty. The scene then replaces the fourth move by a wait of the same
    // length, so VisitStops can keep its timing.
    RunTourToTheZoomButton(false);
    m_Camera->IsZoomedIn = true;
    Frames(1);
    VisitStops(false);
    StepFor(0.7);
    EXPECT_EQ(21, m_Guide->state);
    EXPECT_TRUE(ConversationManager::IsFinished());
}

// Adds the menu guide's objects to the tour's map: a mission button with a widget that can be
// pressed, and an avatar button behind a hidden parent. The press is played by setting the
// animator's state, because the scene reads that and not a tap. LeaveScene and EnterScene replace
// only the guide, so the map and the saves carry over from one scene to the next.
class GuideMenuTest : public GuideTourTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        GuideTourTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        // Listed before the base SetUp runs, so the animator's image is known when the runtime is
        // brought up.
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        GuideTourTest::SetUp();
        // The mission button's widget with its input and animator, the avatar's button
        // named by the path finder's menu panel, hidden under its parent.
        m_MissionButton = Made("missionButton");
        m_MissionPulse = m_MissionButton->AddComponent<Game::FrontEnd::MenuPanel>();
        // Starts as true so that a test can see the guide stop it.
        m_MissionPulse->Pulse = true;
        GameObjectRef shown = Made("missionShown");
        GameObjectRef widgetObject = Made("missionWidget");
        // The widget hangs under its own parent, whose active flag tells the tests whether the
        // mission button is shown.
        widgetObject->transform()->SetParent(shown->transform(), false);
        // Differs from the mission button, which stays at the origin. The avatar's text is placed
        // from the widget, at (-50 - 121, 60 - 240) = (-171, -180), so a text placed from the
        // button would be noticed.
        widgetObject->transform()->set_position(Vector3{-50, 60, 0});
        m_Mission = widgetObject->AddComponent<Game::Map::HudWidget>();
        // The guide finds the widget by this link: it searches the map's widgets for the one whose
        // target belongs to the mission button.
        m_Mission->Target = m_MissionButton->transform();
        m_Mission->Input = widgetObject->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // On the widget's own object, where the guide looks for the pressed state.
        m_MissionAnimator = widgetObject->AddComponent<NuvroEngine::Animator>();
        m_Context->HudWidgets = ScriptRuntime::New<Game::Map::GameContext::WidgetList>();
        m_Context->HudWidgets->Add(m_Mission);
        m_AvatarButtonParent = Made("avatarButtonParent");
        // Hidden at first, so that its showing can only come from the guide.
        m_AvatarButtonParent->SetActive(false);
        GameObjectRef avatarButton = Made("avatarButton");
        avatarButton->transform()->SetParent(m_AvatarButtonParent->transform(), false);
        // The guide reaches the avatar's button through this panel: from the path finder's object
        // to the panel's owner, and from there to the parent it switches on.
        m_PathFinder->gameObject()->AddComponent<Game::FrontEnd::MenuPanel>()->Owner = avatarButton;
    }
    void TearDown() override
    {
        m_Mission = nullptr;
        m_MissionPulse = nullptr;
        m_MissionAnimator = nullptr;
        m_MissionButton = m_AvatarButtonParent = nullptr;
        GuideTourTest::TearDown();
    }
    void StartGuide()
    {
        // Saves steps 1 to 12, so the guide resumes at 13, where the menu guide plays.
        SaveStepsBefore(13);
        MakeGuide([this](ConversationManager& guide) { guide.missionButton = m_MissionButton; });
        Frames(2);
        ASSERT_EQ(13, m_Guide->state);
    }
    // The zoom button in the hub button's place.
    void ExpectZoomButtonAtTheHub(const char* what)
    {
        // The merged layout as a whole: the zoom button stands where the hub button was, the hub
        // button is hidden and the third button is shown.
        EXPECT_TRUE(m_Hud->primaryButton->activeSelf()) << what;
        EXPECT_EQ(m_Hud->secondaryButton->transform()->position(), m_Hud->primaryButton->transform()->position()) << what;
        EXPECT_FALSE(m_Hud->secondaryButton->activeSelf()) << what;
        EXPECT_TRUE(m_Hud->tertiaryButton->activeSelf()) << what;
    }

    // The player leaves the scene: its guide goes with the widgets it made.
    void LeaveScene()
    {
        for (const GameObjectRef& hand : Hands())
            NuvroEngine::Object::DestroyImmediate(hand.Get());
        // The callout may not have been made in this scene, or may be destroyed already, so it is
        // tested first. It is reached through the guide, which therefore goes last.
        if (NuvroEngine::Object::op_Implicit(m_Guide->callout.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Guide->callout->gameObject().Get());
        NuvroEngine::Object::DestroyImmediate(m_Guide->gameObject().Get());
        m_Guide = nullptr;
    }
    // A scene's guide, listened to: the map's with the scene's objects, or the shop's.
    void EnterScene(bool map, const Ref<GuideStepListener>& listener)
    {
        if (m_Guide != nullptr)
            LeaveScene();
        // The listener is added while the guide is being set up, ahead of the two frames below, so
        // the steps announced on arrival are heard too.
        MakeGuide([&](ConversationManager& guide) {
            guide.playMapScenes = map;
            guide.playShopScenes = !map;
            guide.missionButton = m_MissionButton;
            guide.tourStopA = m_Stops[0];
            guide.tourStopB = m_Stops[1];
            guide.shopButton = m_Stops[2];
            guide.tourStopD = m_Stops[3];
            guide.add_StepCompleted(ConversationManager::StepHandler(listener.Get(), &GuideStepListener::OnStep));
        });
        Frames(2);
    }

    GameObjectRef m_MissionButton;
    GameObjectRef m_AvatarButtonParent;
    Ref<Game::Map::HudWidget> m_Mission;
    Ref<Game::FrontEnd::MenuPanel> m_MissionPulse;
    Ref<NuvroEngine::Animator> m_MissionAnimator;
};

TEST_F(GuideMenuTest, WithItsKeySavedTheMenuGuideOnlyPutsTheZoomButtonInTheHubButtonsPlace)
{
    // The value has to be 1: the scene compares with exactly that before it leaves early.
    Game::Figures::SaveSystem::SetInt(ConversationManager::kMenuGuideKey, 1);
    StartGuide();
    // The scene gives up three frames before it reads the key, so four frames bring it past the
    // early return.
    Frames(4);
    ExpectZoomButtonAtTheHub("with the key");
    EXPECT_FALSE(m_Guide->get_IsSceneRunning());
    EXPECT_TRUE(m_Hud->panelGroup->activeSelf());
    EXPECT_TRUE(m_Mission->transform()->parent()->gameObject()->activeSelf()) << "the mission button is shown";
    EXPECT_EQ(nullptr, m_Guide->callout.Get()) << "nothing is pointed at";
    EXPECT_TRUE(m_PathFinder->inputEnabled);
    // The menu guide marks no step itself, with or without its key.
    EXPECT_EQ(13, m_Guide->state);
}

TEST_F(GuideMenuTest, TheMenuGuideMovesOnOnlyThroughTheZoomButtonAndTheMissionButtonsPressAndSavesItsKey)
{
    m_Story.dialogueShown = true;
    StartGuide();
    // Enough for the scene's three single frames. It has hidden the panel group by then and stands
    // at the dialogue wait, before it takes the map's input.
    Frames(4);
    EXPECT_TRUE(m_Guide->get_IsSceneRunning());
    EXPECT_FALSE(m_Hud->panelGroup->activeSelf());
    EXPECT_TRUE(m_PathFinder->inputEnabled) << "the guide waits for the dialogue";
    m_Story.dialogueShown = false;
    Frames(2);
    EXPECT_FALSE(m_PathFinder->inputEnabled);
    EXPECT_TRUE(m_Events->get_Paused());
    ExpectZoomButtonAtTheHub("before the zoom");
    ExpectZoomButtonPointedAt(ConversationManager::kTourZoomTextKey, "zoom in");
    EXPECT_FALSE(m_Mission->Input->enabled()) << "the menu buttons take no input";
    EXPECT_FALSE(m_MissionPulse->Pulse) << "the mission button stops pulsing";
    EXPECT_TRUE(m_Context->get_MapLocked());

    // Zoom in, step 6: only the zoom button's zoom moves the guide on.
    Tap();
    StepFor(1.0);
    EXPECT_EQ(TextOf(ConversationManager::kTourZoomTextKey), CalloutText());
    m_Camera->IsZoomedIn = true;
    // The camera's move is over and the text is up, but the scene does not look for a tap yet.
    StepFor(0.7);
    EXPECT_EQ(m_MissionButton->transform()->position(), CameraAt());
    EXPECT_TRUE(m_Context->get_MapPaused());
    EXPECT_FALSE(m_Hud->PrimaryButtonComponent->enabled());
    EXPECT_EQ(TextOf(ConversationManager::kMenuStopTextKey), CalloutText());
    StepFor(0.9);
    Tap();
    // Passes the 0.1 s between giving the mission button its input and showing the next text.
    StepFor(0.2);
    EXPECT_TRUE(m_Mission->Input->enabled()) << "only the mission button takes input";
    EXPECT_EQ(TextOf(ConversationManager::kMenuPressTextKey), CalloutText());
    // The mission button stands at x 0, so the camera does too, and the text goes 120 to the left
    // of it.
    EXPECT_EQ((Vector3{-120, -240, -20}), Callout()->transform()->position());
    EXPECT_EQ((Vector3{0, 75, -30}), Icon()->transform()->position());

    // The press: a tap is not enough, the button's pressed state is.
    StepFor(1.0);
    Tap();
    EXPECT_EQ(TextOf(ConversationManager::kMenuPressTextKey), CalloutText());
    // Puts the widget's animator into the pressed state, which ends the wait. The 0.7 s below
    // cover the pause before the zoom button is pointed at again.
    m_Animators.SetCurrent(m_MissionAnimator.Get(), ConversationManager::kMenuPressedState, 0.5f);
    StepFor(0.7);
    EXPECT_FALSE(m_Mission->Input->enabled());
    ExpectZoomButtonPointedAt(ConversationManager::kMenuZoomOutTextKey, "zoom out");
    EXPECT_TRUE(m_Hud->PrimaryButtonComponent->enabled());

    // Zoom out, step 14: again only the zoom button.
    Tap();
    StepFor(1.0);
    EXPECT_EQ(TextOf(ConversationManager::kMenuZoomOutTextKey), CalloutText());
    // This wait is the reverse of the first one: the scene goes on when the flag turns false.
    m_Camera->IsZoomedIn = false;
    StepFor(0.7);
    EXPECT_EQ(TextOf(ConversationManager::kMenuAvatarTextKey), CalloutText());
    EXPECT_EQ((Vector3{-171, -180, -20}), Callout()->transform()->position());
    // A second pause of a camera move's length lies between the avatar's text and the showing of
    // its button.
    StepFor(0.7);
    EXPECT_TRUE(m_AvatarButtonParent->activeSelf()) << "the avatar's button is shown";
    EXPECT_TRUE(m_Camera->get_PanEnabled());
    // The key is written at the very end of the scene, so a player who leaves before the last tap
    // gets the guide again.
    EXPECT_EQ(0, Game::Figures::SaveSystem::GetIntOrDefault(ConversationManager::kMenuGuideKey, 0));

    Tap();
    // No timed wait follows the last tap, so the map is given back and the key saved within a
    // frame.
    Frames(1);
    EXPECT_FALSE(Callout()->get_IsShown());
    EXPECT_FALSE(m_Guide->get_IsSceneRunning());
    EXPECT_TRUE(m_Hud->panelGroup->activeSelf());
    EXPECT_FALSE(m_Context->get_MapPaused());
    EXPECT_TRUE(m_PathFinder->inputEnabled);
    EXPECT_FALSE(m_Events->get_Paused()) << "the hub runs again";
    EXPECT_TRUE(m_Mission->Input->enabled());
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetIntOrDefault(ConversationManager::kMenuGuideKey, 0));
    EXPECT_EQ(13, m_Guide->state) << "the shop side moves the state on";
}

// A new save across the map and the shop: the map's first walk and the hand on the shop
// button, the shop's arrival (its capsule machine's steps saved as its scene would), the
// map's key check, first sequence and menu guide, the shop's purchase (its hook), and the
// map's tour to the end; every step is announced once in order, the way to the shop again
// on the second arrival there.
TEST_F(GuideMenuTest, TheGuideRunsFromTheFirstWalkToTheEndOfTheTourAcrossTheMapAndTheShop)
{
    Game::FrontEnd::SceneLoader::ResetStatics();
    // The source is shared by all managers, so the installed one is kept and put back on the
    // test's last line.
    const ConversationManager::CharacterKeySource installed = ConversationManager::InstalledCharacterKeySource();
    ConversationManager::SetCharacterKeySource([](int32_t entry) { return entry == 17 ? std::string("Character17") : std::string(); });
    Game::Figures::SaveSystem::SetString(Game::Map::MapAvatar::kSavedKey, "1");
    // The key that the replaced source gives for entry 17. With it marked the guide passes its key
    // check in the second map scene.
    Game::Figures::PlayerData::Instance()->MarkKey("Character17");
    m_Context->IsReady = true;
    m_Context->sequenceFrames = 2;
    Ref<GuideStepListener> listener = ScriptRuntime::New<GuideStepListener>();

    EnterScene(true, listener);
    EXPECT_EQ(1, m_Guide->state);
    StepFor(2.0);
    EXPECT_EQ(2, m_Guide->state);
    const std::vector<GameObjectRef> made = Hands();
    // Counted by name, so other hands the guide may have made do not matter.
    EXPECT_EQ(1, std::count_if(made.begin(), made.end(), [](const GameObjectRef& hand) { return hand->name()->ToUtf8() == ConversationManager::kShopHandName; }))
        << "the hand on the shop button";

    EnterScene(false, listener);
    EXPECT_EQ(3, m_Guide->state) << "the capsule machine is next";
    // Marked through the manager and not written to the save, so the listener hears 3 to 10 as
    // well. Steps 11 and 12 are left to the map.
    for (int32_t step = 3; step <= 10; ++step)
        m_Guide->MarkStepDone(static_cast<ConversationStep>(step));

    EnterScene(true, listener);
    StepFor(0.3);
    EXPECT_EQ(std::vector<std::string>{ConversationManager::kMapSequenceName}, m_Context->sequences);
    EXPECT_EQ(13, m_Guide->state) << "the key check and the first sequence passed";
    // Set before the scene reaches its zoom wait, which then ends at once.
    m_Camera->IsZoomedIn = true;
    // The 0.7 s and 0.9 s of the single test in one go: the camera's move, then the text's delay,
    // so that the tap is seen.
    StepFor(1.6);
    Tap();
    StepFor(1.0);
    m_Animators.SetCurrent(m_MissionAnimator.Get(), ConversationManager::kMenuPressedState, 0.5f);
    StepFor(0.7);
    m_Camera->IsZoomedIn = false;
    // Covers both pauses after the zoom out, up to the wait for the last tap.
    StepFor(1.5);
    Tap();
    Frames(1);
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetIntOrDefault(ConversationManager::kMenuGuideKey, 0)) << "the menu guide played";

    EnterScene(false, listener);
    EXPECT_EQ(13, m_Guide->state) << "the purchase is next";
    // The state is put at 18 by hand in place of playing the shop's scenes. After the hook the map
    // resumes at 20, so everything up to 19 is done by then.
    m_Guide->state = 18;
    m_Guide->OnPurchaseFinished();

    EnterScene(true, listener);
    EXPECT_EQ(20, m_Guide->state);
    // Longer than the tour's opening waits of 0.25, 0.4 and 1 s, so the scene is at the zoom
    // button when the flag is set.
    StepFor(2.0);
    m_Camera->IsZoomedIn = true;
    for (int stop = 0; stop < 4; ++stop)
    {
        // Move and text delay together, as in VisitStops; each tap then sends the camera to the
        // next stop.
        StepFor(1.6);
        Tap();
    }
    StepFor(0.7);
    EXPECT_EQ(21, m_Guide->state);
    // The menu guide's zooms were made through the flag, so the one click is from the end of the
    // tour.
    EXPECT_EQ(1, m_ZoomClicks);
    // The second 2, between 12 and 13, comes from the second arrival in the shop. All other steps
    // appear once and in rising order.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 13, 14, 15, 16, 17, 18, 19, 20, 21}), listener->m_Steps);
    EXPECT_EQ(0, ConversationManager::FirstOpenStep()) << "every step is saved";
    ConversationManager::SetCharacterKeySource(installed);
}
} // namespace
