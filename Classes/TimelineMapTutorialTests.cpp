// The tutorial on the default bundle's district map as a seeded input timeline drives it:
// the game's tutorial start makes the manager over the bundle's steps, and a new player's
// map load starts the first battle's lessons at their first part, the way from the map
// into the hub. Once the map is ready the part freezes it around the head-up display's hub
// button and points at the button from the tutorial pointer's layer, which the display's
// camera draws over the map: the timeline's tap on the map moves neither the avatar nor the
// tap marker, its tap on the hub button gives the map back bound for the hub (zoom and the
// primary button stay off), and the next tap on the map sends the avatar and the marker off. The part then waits for the hub,
// unsaved, without an error.

#include "Classes/TimelineMapSceneTestFixture.h"
#include "Game/App/Controller/TutorialStartup.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameHud.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/SceneState/SceneFlowState.h"
#include "Game/Story/Tutorial/FirstBattleLessons.h"
#include "Game/Story/Tutorial/HubButtonHints.h"
#include "Game/Story/Tutorial/HubButtonLessons.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Story/Tutorial/MapToHubLesson.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Game/Story/Tutorial/TutorialMapProcedures.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Runtime/Scripting/ScriptingRunOnLoadMethods.h"

namespace
{
using namespace TimelineMapScene;
using Game::Map::GameHud;
using Game::Story::TutorialManager;

// The device's points per pixel side (the default profile's scale).
constexpr float kPixelsPerPoint = 3.0f;

class TimelineMapTutorialTest : public TimelineMapSceneTest
{
protected:
    void SetUp() override
    {
        TimelineMapSceneTest::SetUp();
        TutorialManager::ResetStatics();
        Scripting::InvokeRunOnLoadMethod(Game::Core::TutorialStartup::kAssemblyName, Game::Core::TutorialStartup::kNamespaceName,
                                         Game::Core::TutorialStartup::kClassName, Game::Core::TutorialStartup::kMethodName);
    }
    void TearDown() override
    {
        if (Ref<TutorialManager> manager = TutorialManager::Instance(); NuvroEngine::Object::op_Implicit(manager.Get()))
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        TutorialManager::ResetStatics();
        TimelineMapSceneTest::TearDown();
    }
    static std::string StepId()
    {
        Ref<TutorialManager> manager = TutorialManager::Instance();
        if (!NuvroEngine::Object::op_Implicit(manager.Get()) || !NuvroEngine::Object::op_Implicit(manager->get_CurrentStep().Get()))
            return std::string();
        return System::String::Utf8Of(manager->get_CurrentStep()->Id);
    }
    // The map's switches the lesson's lock and its hub-bound unlock turn, one line each.
    static std::vector<std::string> Switches(const Ref<GameContext>& map)
    {
        Ref<GameHud> hud = GameHud::Instance();
        auto line = [](const char* name, bool on) { return std::string(name) + (on ? " on" : " off"); };
        return {line("map input", map->PathFinder->AcceptsInput()),
                line("map running", !map->get_MapPaused()),
                line("hub running", !Game::Map::GameEvents::Current()->get_Paused()),
                line("pan", map->TouchCamera->get_PanEnabled()),
                line("zoom", map->TouchCamera->get_PinchEnabled()),
                line("primary button", hud->PrimaryButtonComponent->enabled()),
                line("bar in", hud->bottomBar->transform()->localPosition().y == GameHud::kBarInY),
                line("hub object", Game::Map::GameEvents::Current()->gameObject()->activeSelf()),
                line("panel group", hud->panelGroup->activeSelf()),
                line("app active", Game::Core::PersistentAppManager::Instance()->ActiveState())};
    }
    // The timeline's point (the view's points from its top left) of a screen pixel.
    static MapTap TapAt(double time, Vector3 pixel)
    {
        return MapTap{time, static_cast<int>(pixel.x / kPixelsPerPoint), static_cast<int>((float(kMapScreenPixelsHigh) - pixel.y) / kPixelsPerPoint)};
    }
    static bool SamePlace(Vector3 a, Vector3 b) { return a.x == b.x && a.z == b.z; }
};

TEST_F(TimelineMapTutorialTest, ANewPlayersFirstBattleLessonFreezesTheMapPointsAtTheHubButtonAndItsTapGivesTheMapBackForTheHub)
{
    LogCapture log;
    ASSERT_TRUE(NuvroEngine::Object::op_Implicit(TutorialManager::Instance().Get())) << "the game's start made the manager";
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
    ASSERT_TRUE(FramesUntil([] { return GameContext::Instance() != nullptr && GameContext::Instance()->get_ZoneTracking(); })) << "the map's start ends";
    Ref<GameContext> map = GameContext::Instance();
    ASSERT_TRUE(FramesUntil([] { return !StepId().empty(); })) << "a step starts in the map";
    EXPECT_EQ("FirstBattle", StepId());
    EXPECT_EQ(1, log.Count("FirstBattleLessons: part 0"));
    EXPECT_EQ(1, log.Count(Game::Story::MapToHubLesson::kStartText));
    ASSERT_TRUE(Game::Story::TutorialMapProcedures::HasMapParts()) << "the bundle's map has the display the part points at";

    // The part waits the map's readiness out and locks it.
    ASSERT_TRUE(FramesUntil([&] { return map->get_MapPaused(); })) << "the lesson locks the map";
    std::vector<std::string> locked = {"map input off", "map running off", "hub running off", "pan off",        "zoom off",
                                       "primary button off", "bar in off", "hub object off", "panel group off", "app active off"};
    EXPECT_EQ(locked, Switches(map));
    EXPECT_EQ(1, log.Count(Game::Story::MapToHubLesson::kMapLockedText));

    // The pointer stands on its own layer, which the display's camera draws over the map,
    // at the hub button plus the lesson's offset, with its hand.
    Ref<GameHud> hud = GameHud::Instance();
    Ref<NuvroEngine::Camera> hudCamera = hud->hudCamera;
    Ref<NuvroEngine::GameObject> hubButton = hud->secondaryButton;
    ASSERT_TRUE(FramesUntil([] { return NuvroEngine::Object::FindObjectOfType<Game::Story::TutorialPointer>() != nullptr; })) << "the pointer shows";
    Ref<Game::Story::TutorialPointer> pointer = NuvroEngine::Object::FindObjectOfType<Game::Story::TutorialPointer>();
    EXPECT_EQ(NuvroEngine::LayerMask::NameToLayer(System::String::New(Game::Story::kTutorialLayer)), pointer->gameObject()->layer());
    EXPECT_EQ(hudCamera.Get(), Game::Core::GameCamera::FindCameraFor(pointer->gameObject()).Get()) << "the display's camera draws the pointer";
    EXPECT_EQ(hudCamera.Get(), Game::Core::GameCamera::FindCameraFor(hubButton).Get()) << "and the hub button";
    EXPECT_EQ(0, map->mapCamera->cullingMask() & (1 << pointer->gameObject()->layer())) << "the map camera draws neither";
    EXPECT_EQ(0, map->mapCamera->cullingMask() & (1 << hubButton->layer()));
    EXPECT_TRUE(pointer->HandVisible);
    EXPECT_EQ(System::String::Utf8Of(Game::Story::TutorialHubProcedures::Text(Game::Story::MapToHubLesson::kHubButtonPromptKey)),
              System::String::Utf8Of(pointer->Text->text()));
    EXPECT_EQ(pointer->gameObject()->layer(), pointer->Text->gameObject()->layer()) << "its prompt too";
    Frame();
    // In the frame, the pointer stands 20 units (the bundle's offset) above the button, on the screen.
    const Vector3 buttonPixel = hudCamera->WorldToScreenPoint(hubButton->transform()->position());
    const Vector3 pointerPixel = hudCamera->WorldToScreenPoint(pointer->transform()->position());
    const float pixelsPerUnit = float(kMapScreenPixelsHigh) / (2.0f * hudCamera->orthographicSize());
    EXPECT_NEAR(buttonPixel.x, pointerPixel.x, 0.5f);
    EXPECT_NEAR(buttonPixel.y + 20.0f * pixelsPerUnit, pointerPixel.y, 0.5f);
    EXPECT_GT(buttonPixel.y, 0.0f);
    EXPECT_LT(pointerPixel.y, float(kMapScreenPixelsHigh));

    // A tap on the map sends the avatar nowhere while the map is locked; the tap on the
    // hub button ends the map phase; the next tap on the map sends the avatar off.
    map->TouchCamera->ShowOverview(false);
    ASSERT_TRUE(FramesUntil([&] { return map->TouchCamera->get_IsOverview(); }));
    const Vector3 resting = map->PathFinder->transform()->position();
    const Vector3 markerResting = map->TapMarkerObject->transform()->position();
    Play(MapTimelineOf({{0.3, 300, 600}, TapAt(1.0, buttonPixel), {1.8, 300, 600}}));
    ASSERT_TRUE(FramesUntilTime(0.9));
    EXPECT_TRUE(SamePlace(resting, map->PathFinder->transform()->position())) << "the locked map takes no tap";
    EXPECT_TRUE(SamePlace(markerResting, map->TapMarkerObject->transform()->position())) << "nor does its tap marker";
    EXPECT_TRUE(map->get_MapPaused());
    EXPECT_EQ(0, log.Count(Game::Story::MapToHubLesson::kMapGivenBackText));
    ASSERT_TRUE(FramesUntilTime(1.3));
    std::vector<std::string> hubBound = {"map input on", "map running on", "hub running on", "pan on",        "zoom off",
                                         "primary button off", "bar in on", "hub object on", "panel group on", "app active on"};
    EXPECT_EQ(hubBound, Switches(map)) << "the hub button's tap gives the map back bound for the hub";
    EXPECT_EQ(1, log.Count(Game::Story::MapToHubLesson::kMapGivenBackText));
    EXPECT_TRUE(SamePlace(resting, map->PathFinder->transform()->position()));
    ASSERT_TRUE(FramesUntilTime(2.4));
    EXPECT_FALSE(SamePlace(resting, map->PathFinder->transform()->position())) << "the map takes taps again";
    EXPECT_FALSE(SamePlace(markerResting, map->TapMarkerObject->transform()->position())) << "its tap marker too";

    // The part waits for the hub, which this run never opens: current, unsaved, no error.
    EXPECT_EQ("FirstBattle", StepId());
    EXPECT_EQ(1, log.Count("FirstBattleLessons: part 0")) << "the part runs once";
    EXPECT_EQ(0, Game::Figures::SaveSystem::GetInt(std::string(Game::Story::MapToHubLesson::kPartKey) + Game::Story::kTutorialCompletionSuffix));
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));
}
// A player past the first battle, without a figure of value 5, on the bundle's map: once
// the map's introduction is tapped through, the hub-button guide lesson starts as the first battle's completion is unlocked, freezes the
// map and shows its three texts over it, each tapped through on the screen (the hub button
// out of use meanwhile); then the pointer lesson, once the figure level's unlock comes,
// points at the hub button until its tap. Both parts and steps are saved and unlocked in
// turn; the menu lesson that follows does not start, as the bundle's hub has no menu, so
// the map ends free.
TEST_F(TimelineMapTutorialTest, PastTheFirstBattleTheHubButtonGuideAndPointerLessonsRunOnTheBundlesMapAndSaveTheirSteps)
{
    using Game::Story::HubButtonCaptionHint;
    using Game::Story::HubButtonGuideLesson;
    using Game::Story::HubButtonPointerLesson;
    using Game::Story::HubButtonSceneHint;
    LogCapture log;
    const std::string done = Game::Story::kTutorialCompletionSuffix;
    Game::Figures::SaveSystem::SetInt("FirstBattle" + done, 1);
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
    ASSERT_TRUE(FramesUntil([] { return GameContext::Instance() != nullptr && GameContext::Instance()->get_ZoneTracking(); })) << "the map's start ends";
    Ref<GameContext> map = GameContext::Instance();
    EXPECT_EQ("", StepId()) << "the first battle's lessons are done";
    // The map's introduction is tapped through; the hub slides back in at its end and the
    // map is ready for a lesson.
    ASSERT_TRUE(FramesUntil([] { return Game::Core::ISceneFlowState::Current().IsDialogueActive(); })) << "the introduction shows";
    std::vector<MapTap> taps;
    for (int i = 0; i < 12; ++i)
        taps.push_back({0.3 + 0.4 * i, 187, 300});
    Play(MapTimelineOf(taps));
    ASSERT_TRUE(FramesUntil([] { return !Game::Core::ISceneFlowState::Current().IsDialogueActive(); })) << "the introduction ends";
    ASSERT_TRUE(FramesUntilTime(5.0));
    EXPECT_FALSE(GameHud::Instance()->GetIsShown()) << "the hub's slide back leaves the display unshown";
    ASSERT_TRUE(Game::Story::TutorialMapProcedures::IsMapReady());
    ASSERT_FALSE(Game::Figures::PlayerData::Instance()->AnyFigureValueAtLeast(HubButtonCaptionHint::kStrongFigureValue));

    Game::Figures::PlayerData::Instance()->AddUnlock("FirstBattle" + done);
    ASSERT_TRUE(FramesUntil([] { return StepId() == "HubButtonGuide"; })) << "the guide follows the first battle";
    ASSERT_TRUE(FramesUntil([&] { return map->get_MapPaused(); })) << "and freezes the map";
    Ref<Game::Story::TutorialPointer> pointer = NuvroEngine::Object::FindObjectOfType<Game::Story::TutorialPointer>();
    ASSERT_NE(nullptr, pointer.Get());
    Ref<GameHud> hud = GameHud::Instance();
    Ref<Sprite2DToolkit::UIItemComponent> hubButton = hud->secondaryButton->GetComponent<Sprite2DToolkit::UIItemComponent>();
    const Vector3 buttonPixel = hud->hudCamera->WorldToScreenPoint(hud->secondaryButton->transform()->position());
    const auto text = [&pointer] { return System::String::Utf8Of(pointer->Text->text()); };
    const auto localized = [](const char* key) { return System::String::Utf8Of(Game::Story::TutorialHubProcedures::Text(key)); };
    // Each text shows, then the timeline's tap away from the button moves the lesson on.
    for (const char* key : {HubButtonCaptionHint::kFirstCaptionKey, HubButtonCaptionHint::kSecondCaptionKey, HubButtonCaptionHint::kThirdCaptionKey})
    {
        SCOPED_TRACE(key);
        ASSERT_TRUE(FramesUntil([&] { return text() == localized(key) && pointer->get_IsShowing(); })) << text();
        EXPECT_EQ(std::string(key) == HubButtonCaptionHint::kThirdCaptionKey, pointer->HandVisible) << "only the last text points";
        EXPECT_FALSE(hubButton->enabled()) << "the hub button is out of use while the texts show";
        EXPECT_TRUE(map->get_MapPaused());
        FramesUntil([&] { return !Game::Core::AnimatorHelper::IsPlaying(pointer->Animator); });
        Play(MapTimelineOf({{0.2, 187, 300}}));
        ASSERT_TRUE(FramesUntilTime(0.4));
    }
    ASSERT_TRUE(FramesUntil([] { return StepId().empty(); })) << "the guide ends";
    EXPECT_FALSE(map->get_MapPaused());
    EXPECT_TRUE(hubButton->enabled());
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt(std::string(HubButtonGuideLesson::kPartKey) + done));
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked("HubButtonGuide" + done));
    Frame();
    EXPECT_EQ("", StepId()) << "the pointer lesson waits for its figure level";

    Game::Figures::PlayerData::Instance()->AddUnlock("FigureLevel5");
    ASSERT_TRUE(FramesUntil([] { return StepId() == "HubButtonPointer"; }));
    // The guide gave its pointer back to the pool; this lesson spawns its own.
    ASSERT_TRUE(FramesUntil([&] {
        pointer = NuvroEngine::Object::FindObjectOfType<Game::Story::TutorialPointer>();
        return pointer != nullptr;
    }));
    ASSERT_TRUE(FramesUntil([&] { return map->get_MapPaused() && text() == localized(HubButtonSceneHint::kLabelKey) && hubButton->enabled(); }))
        << "the pointer shows at the hub button, which takes its press once it has shown";
    EXPECT_TRUE(pointer->HandVisible);
    Play(MapTimelineOf({{0.2, 187, 300}, TapAt(0.6, buttonPixel)}));
    ASSERT_TRUE(FramesUntilTime(0.45));
    EXPECT_EQ("HubButtonPointer", StepId()) << "a tap beside the button does not end the lesson";
    ASSERT_TRUE(FramesUntil([] { return StepId().empty(); })) << "the press ends it";
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt(std::string(HubButtonPointerLesson::kPartKey) + done));
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked("HubButtonPointer" + done));

    // The menu lesson, next in line, needs a hub menu the bundle's map lacks: the next
    // unlock, after which the manager checks its steps again, starts nothing.
    Game::Figures::PlayerData::Instance()->AddUnlock("LaterUnlock");
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ("", StepId());
    EXPECT_FALSE(map->get_MapPaused());
    EXPECT_TRUE(map->PathFinder->AcceptsInput());
    EXPECT_TRUE(Game::Core::PersistentAppManager::Instance()->ActiveState());
    EXPECT_EQ(1, log.Count(std::string(TutorialManager::kRunText) + "HubButtonGuide"));
    EXPECT_EQ(1, log.Count(std::string(TutorialManager::kRunText) + "HubButtonPointer"));
    EXPECT_EQ(0, log.Count(std::string(TutorialManager::kRunText) + "MapMenu"));
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));
}
} // namespace
