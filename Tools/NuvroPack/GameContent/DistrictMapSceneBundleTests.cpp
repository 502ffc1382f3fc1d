// The default bundle's district map scene, loaded by name into the player's scene manager
// and run in the player loop on the engine's clock, with the toolkits started as the
// bundle's run-on-load method starts them and the saves in memory: the controller wakes
// with the scene's pieces, puts the avatar on the start node, takes the later of the two
// zones that hold it, plays that zone's music on the first source only, plays the
// introduction on the first start only and then tracks the zones; the map characters'
// four talks are conversations of the bundle. Every wait has a frame budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Application/Player/PlayerFirstScene.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/FrontEnd/Input/GroundPlaneInput.h"
#include "Game/Map/Camera/PointerInput.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/MapMessage.h"
#include "Game/Map/MapOverlayRoot.h"
#include "Game/Map/MissionSpawnPoints.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Game/Map/Objects/LocationBadge.h"
#include "Game/Map/Objects/MapEntrance.h"
#include "Game/Map/Objects/MapLocationMarker.h"
#include "Game/Map/MapPlaceCatalog.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Story/Dialogue/Conversation.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Startup/ToolkitStartup.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using Game::Map::GameContext;
using ScriptRuntime::Ref;

class DistrictMapSceneBundleTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        GameContext::ResetStatics();
        Game::Map::GameEvents::ResetStatics();
        Game::Map::GameHud::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        Game::Map::MapOverlayRoot::ResetStatics();
        Game::Map::MapPathfinder::ResetStatics();
        Game::Map::PointerInput::ResetStatics();
        Game::Story::TutorialOverlay::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        Tweening::TweenHost::Reset();
    }
    void SetUp() override
    {
        DefaultBundleTest::SetUp();
        // The map's controller looks its layers up and sets their collisions, and its music plays.
        ASSERT_STREQ(LoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets", 1u << kTagManager | 1u << kPhysicsManager | 1u << kAudioManager).c_str(), "");
        ASSERT_TRUE(PlayerLoadFirstScene((std::string(NUVRO_DEFAULT_BUNDLE_DIR) + "/Data").c_str(), false, nullptr, [] { return true; }));
        GameToolkits::ToolkitStartup::StartToolkits();
        m_EngineSlots = GetPlayerLoopCallbackSlots();
        m_Loop.Start();
    }
    void TearDown() override
    {
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        m_Loop.Stop();
        RestorePlayerLoopCallbackSlots(m_EngineSlots);
        PlayerStopLoading();
        DefaultBundleTest::TearDown();
        PlayerReleaseScenes();
    }
    void Frame()
    {
        if (HasPreloadManager() && GetPreloadManager().HasPendingOperations())
            GetPreloadManager().CompleteAll();
        m_Loop.Frame(kFrameSeconds);
    }
    bool FramesUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < kFrameBudget; ++frame)
        {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    // Loads the map scene and runs it until its start has ended.
    Ref<GameContext> StartMap()
    {
        NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
        if (!FramesUntil([] { return GameContext::Instance() != nullptr && GameContext::Instance()->get_ZoneTracking(); }))
            return nullptr;
        return GameContext::Instance();
    }
    static std::string Logged(const LogCapture& log)
    {
        std::string text;
        for (const CapturedLog& record : log.Records())
            text += record.message + "\n";
        return text;
    }
    static std::string ClipOf(const Ref<NuvroEngine::AudioSource>& source)
    {
        Ref<NuvroEngine::AudioClip> clip = source->clip();
        return clip != nullptr ? System::String::Utf8Of(clip->name()) : std::string();
    }

    // The places the scene holds from the start (the manifest's map.scene-place lines).
    static constexpr int32_t kStandingPlaces = 2;
    static constexpr double kFrameSeconds = 1.0 / 30.0;
    static constexpr int kFrameBudget = 300;
    Game::Figures::TestSaveSystem m_Saves;
    PlayerLoopCallbackSlots m_EngineSlots;
    PlayerLoopDriver m_Loop;
};

TEST_F(DistrictMapSceneBundleTest, TheMapStartsOnItsStartNodeInTheLaterZoneWithThatZonesMusicAndTheIntroductionOnce)
{
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    EXPECT_EQ(GameContext::kMapSceneName, System::String::Utf8Of(GameContext::get_Current()));
    ASSERT_NE(map->StartNode, nullptr);
    EXPECT_EQ("Plaza", System::String::Utf8Of(map->StartNode->gameObject()->name()));
    EXPECT_EQ(map->StartNode.Get(), map->PathFinder->AvatarNode().Get()) << "no saved place: the avatar starts on the start node";
    ASSERT_EQ(2, map->Zones->Length());
    EXPECT_EQ(2, map->get_CurrentZone()) << "both zones hold the start node; the later wins";
    EXPECT_EQ(10, map->get_MapNodes()->Count()) << "the scene's nodes, found once the scene is there";

    // The first cut goes to the idle source, the second, whose object alone is active
    // then (the bundle's tracks are silent clips of no length, over at once).
    const std::string music = ClipOf(map->MusicSourceB);
    EXPECT_TRUE(music == "MarketDay" || music == "MarketNight") << music;
    EXPECT_TRUE(map->MusicObjectB->activeSelf());
    EXPECT_FALSE(map->MusicObjectA->activeSelf());
    EXPECT_EQ("", ClipOf(map->MusicSourceA));
    EXPECT_EQ(1, Game::Figures::SaveSystem::GetInt(GameContext::kIntroSeenKey));
    EXPECT_EQ(1, log.Count(GameContext::kIntroLog));
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));
    // The introduction and the four talks a map character picks from are the story's
    // conversations at the paths the map loads them from.
    std::vector<std::string> conversations{std::string(GameContext::kStoryConversationFolder) + GameContext::kIntroConversationName};
    for (int32_t talk = 1; talk <= GameContext::kCharacterConversationCount; ++talk)
        conversations.push_back(GameContext::kCharacterConversationPrefix + std::to_string(talk));
    for (const std::string& path : conversations)
    {
        Ref<Game::Story::Conversation> conversation = NuvroEngine::Resources::Load<Game::Story::Conversation>(System::String::New(path));
        ASSERT_NE(nullptr, conversation.Get()) << path;
        EXPECT_GT(conversation->lines->Count(), 0) << path;
    }

    // A second start of the map plays no introduction.
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(GameContext::kMapSceneName));
    Frame();
    ASSERT_NE(StartMap(), nullptr);
    EXPECT_EQ(1, log.Count(GameContext::kIntroLog));
}
// The scene's HUD is the map's hub from its start: its clock runs on the engine's clock,
// its mission list is built at the end of the start's frame, the task marker loads where
// the hub loads it from, and the missions panel and the extra panel open and close
// without an error.
TEST_F(DistrictMapSceneBundleTest, TheScenesHudIsTheHubWithItsRunningClockAndItsMissionsPanel)
{
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    Ref<Game::Map::GameEvents> hud = Game::Map::GameEvents::Current();
    ASSERT_NE(nullptr, hud.Get());
    EXPECT_EQ("Hud", System::String::Utf8Of(hud->gameObject()->name()));
    EXPECT_GT(hud->MissionScroll->ContentLength(), 0.0f) << "the start's list is built";
    // The HUD's words are the bundle's English texts.
    const std::string countWord = System::String::Utf8Of(hud->MissionCountLabel->text());
    EXPECT_TRUE(countWord == "Missions" || countWord == "Mission" || countWord == "Missions done" || countWord == "Mission done") << countWord;
    EXPECT_EQ("No games", System::String::Utf8Of(hud->BadgeLabel->text()));
    EXPECT_EQ("Nobody is waiting", System::String::Utf8Of(hud->SessionCountLabel->text()));
    // The list's scrollbar shows the view's share of the list; its header knows the
    // scene's district.
    ASSERT_NE(nullptr, hud->MissionScrollbar.Get());
    const float share = 300.0f * 300.0f / hud->MissionScroll->ContentLength();
    EXPECT_FLOAT_EQ(std::max(30.0f, share), hud->MissionScrollbar->m_Thumb->Sprite().Dimensions().y);
    ASSERT_NE(nullptr, hud->MissionDistrictHeader.Get());
    EXPECT_EQ(map->get_CurrentZone(), hud->MissionDistrictHeader->get_District());
    EXPECT_FALSE(hud->MissionsPanel->activeSelf());
    EXPECT_NE(nullptr, NuvroEngine::Resources::Load(System::String::New(Game::Map::GameEvents::kTaskMarkerPath)).Get());
    const int32_t time = hud->get_TimeOfDay();
    ASSERT_TRUE(FramesUntil([&] { return hud->get_TimeOfDay() != time; })) << "the clock moves on";

    hud->OpenMissionPanel();
    EXPECT_TRUE(hud->MissionsPanel->activeSelf());
    EXPECT_TRUE(hud->get_IsMissionPanelOpen());
    hud->CloseMissionPanel();
    Frame();
    EXPECT_FALSE(hud->MissionsPanel->activeSelf()) << "a panel without an animator goes at once";
    // The extra panel opens on its page and goes at the second press.
    ASSERT_NE(nullptr, hud->ExtraPanel.Get());
    EXPECT_FALSE(hud->ExtraPanel->gameObject()->activeSelf());
    hud->OpenExtraPanel();
    EXPECT_EQ(Game::Map::GameEvents::kExtraPage, hud->Page);
    EXPECT_TRUE(hud->ExtraPage->activeSelf());
    EXPECT_TRUE(hud->get_IsExtraPanelOpen());
    hud->ToggleExtraPanel();
    EXPECT_FALSE(hud->ExtraPanel->gameObject()->activeSelf());
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << Logged(log);
}

// An encounter on the bundle's map: its place stands at the spot of its key (on the start
// node) with the encounter's music cross-fading in, the head-up display shown (which holds
// the map's lessons back), and goes at its end, the display hidden again.
TEST_F(DistrictMapSceneBundleTest, AnEncounterStandsAtItsSpotWithItsMusicAndGoesAtItsEnd)
{
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    ASSERT_NE(nullptr, map->EncounterSpots.Get());
    ASSERT_NE(nullptr, map->EncounterSpots->Spot1.Get()) << "the spots are stored with the scene";
    map->StartCoroutine(map->StartEncounterRoutine(System::String::New(Game::Map::MissionSpawnPoints::kSpotKeys[0])));
    ASSERT_TRUE(FramesUntil([&map] { return map->EncounterObject != nullptr; })) << Logged(log);
    EXPECT_EQ(GameContext::kEncounterMusicPath, std::string("Music/") + ClipOf(map->MusicSourceA)) << "cross-faded in on the idle source";
    const NuvroEngine::Vector3 place = map->EncounterObject->transform()->position();
    const NuvroEngine::Vector3 start = map->StartNode->transform()->position();
    EXPECT_FLOAT_EQ(start.x, place.x);
    EXPECT_FLOAT_EQ(start.z, place.z);
    EXPECT_EQ(kStandingPlaces + 1, map->ShownLocations->Count());
    ASSERT_NE(nullptr, Game::Map::GameHud::Instance().Get());
    EXPECT_TRUE(Game::Map::GameHud::Instance()->GetIsShown());
    // The configuration's encounter entry gives the place its stage and its visual.
    Ref<Game::Map::MapLocation> location = map->EncounterObject->GetComponent<Game::Map::MapLocation>();
    ASSERT_NE(nullptr, location.Get());
    ASSERT_NE(nullptr, location->CurrentStage.Get()) << "the entry's first preset's stage";
    ASSERT_NE(nullptr, location->Visual.Get()) << Logged(log);
    EXPECT_TRUE(location->Visual->activeInHierarchy());
    EXPECT_NE(nullptr, location->Visual->transform()->Find(System::String::New("Body")).Get()) << "the encounter prefab's clone";

    Ref<NuvroEngine::GameObject> encounter = map->EncounterObject;
    map->StartCoroutine(map->EndEncounterRoutine(true));
    ASSERT_TRUE(FramesUntil([&encounter] { return !NuvroEngine::Object::op_Implicit(encounter.Get()); }));
    EXPECT_EQ(kStandingPlaces, map->ShownLocations->Count());
    EXPECT_FALSE(Game::Map::GameHud::Instance()->GetIsShown());
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}

// The scene's places are open from the start: each takes its entry's visual, stands
// among the shown places, and keeps its visual only while the map camera sees it.
TEST_F(DistrictMapSceneBundleTest, TheScenesPlacesStandWithTheirEntrysVisualWhileTheCameraSeesThem)
{
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    ASSERT_TRUE(FramesUntil([&map] { return map->ShownLocations->Count() == kStandingPlaces; })) << Logged(log);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < map->ShownLocations->Count(); ++i)
    {
        Ref<Game::Map::MapLocation> location = (*map->ShownLocations)[i];
        ids.push_back(location->LocationId);
        EXPECT_TRUE(location->get_IsAvailable());
        ASSERT_NE(nullptr, location->CurrentStage.Get());
        EXPECT_EQ("Open", location->CurrentStage->Name->ToUtf8());
        ASSERT_NE(nullptr, location->Visual.Get()) << location->LocationId;
        EXPECT_NE(nullptr, location->Visual->transform()->Find(System::String::New("Body")).Get()) << "the entry's prefab";
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int32_t>{21, 22}), ids);
    // The harbour's place stands in the close view around the start node; the market
    // hall's, 8.5 units south, stays out of it once its check has run.
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    const bool pierFirst = (*map->ShownLocations)[0]->LocationId == 21;
    Ref<Game::Map::MapLocation> pier = (*map->ShownLocations)[pierFirst ? 0 : 1];
    Ref<Game::Map::MapLocation> market = (*map->ShownLocations)[pierFirst ? 1 : 0];
    const NuvroEngine::Vector3 pierView = map->TouchCamera->ViewCamera()->WorldToViewportPoint(pier->transform()->position());
    const NuvroEngine::Vector3 marketView = map->TouchCamera->ViewCamera()->WorldToViewportPoint(market->transform()->position());
    const auto inView = [](NuvroEngine::Vector3 v) { return -0.2f <= v.x && v.x <= 1.2f && -0.2f <= v.y && v.y <= 1.2f; };
    EXPECT_EQ(inView(pierView), pier->Visual->activeSelf()) << pierView.x << " " << pierView.y;
    EXPECT_EQ(inView(marketView), market->Visual->activeSelf()) << marketView.x << " " << marketView.y;
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}

// The entrance beside the gate is closed until the first friends are made, then open to
// the tower scene, and refreshes as the player's records change.
TEST_F(DistrictMapSceneBundleTest, TheGatesEntranceOpensToTheTowerOnceItsOwnedRecordIsThere)
{
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    Ref<NuvroEngine::GameObject> entranceObject = NuvroEngine::GameObject::Find(System::String::New("Entrance"));
    ASSERT_NE(nullptr, entranceObject.Get());
    Ref<Game::Map::MapEntrance> entrance = entranceObject->GetComponent<Game::Map::MapEntrance>();
    ASSERT_NE(nullptr, entrance.Get());
    ASSERT_TRUE(FramesUntil([&entrance] { return entrance->Initialised; }));
    ASSERT_NE(nullptr, entrance->CurrentVariant.Get());
    EXPECT_EQ("Closed", entrance->CurrentVariant->Label->ToUtf8());
    EXPECT_EQ("", entrance->CurrentVariant->SceneName->ToUtf8());

    Ref<Game::Missions::CompletedMission> friends = ScriptRuntime::New<Game::Missions::CompletedMission>();
    friends->Id = 19;
    Game::Figures::PlayerData::Instance()->CompletedMissions->Add(friends);
    entrance->Refresh();
    EXPECT_EQ("Open", entrance->CurrentVariant->Label->ToUtf8());
    EXPECT_EQ("Tower", entrance->CurrentVariant->SceneName->ToUtf8());
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}

// The map carries the tutorial's overlay, whose cameras draw its two layers alone: a label
// beside the avatar (drawn by the map camera, which has no 2D camera) goes to camera B's
// layer at the avatar's screen point, before camera B; the caption stands above camera B;
// the drag hint is one hint, the bundle's, on the same layer; the dimmer fades in on
// unscaled time and out again. Each piece goes back to the scene's pool.
TEST_F(DistrictMapSceneBundleTest, TheMapsTutorialOverlayShowsTheBundlesLabelCaptionDragAndDimmerOnItsOwnLayers)
{
    using Game::Story::TutorialOverlay;
    using NuvroEngine::Vector3;
    // The cameras draw on the device's screen, as the player's rendering sets them.
    SetCameraScreenSizeFunction([] { return Vector2f(1125, 2436); });
    struct ScreenSizeReset
    {
        ~ScreenSizeReset() { SetCameraScreenSizeFunction(nullptr); }
    } screenSizeReset;
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    Ref<TutorialOverlay> overlay = TutorialOverlay::Instance();
    ASSERT_NE(nullptr, overlay.Get()) << "the scene's overlay";
    ASSERT_NE(nullptr, overlay->cameraA.Get());
    ASSERT_NE(nullptr, overlay->cameraB.Get());
    ASSERT_NE(nullptr, overlay->dimmer.Get());
    const int32_t layerA = NuvroEngine::LayerMask::NameToLayer(System::String::New(TutorialOverlay::kLayerA));
    const int32_t layerB = NuvroEngine::LayerMask::NameToLayer(System::String::New(TutorialOverlay::kLayerB));
    ASSERT_GE(layerA, 0);
    ASSERT_GE(layerB, 0);
    EXPECT_EQ(1 << layerA, overlay->cameraA->ViewCamera()->cullingMask());
    EXPECT_EQ(1 << layerB, overlay->cameraB->ViewCamera()->cullingMask());
    EXPECT_EQ(0, map->mapCamera->cullingMask() & ((1 << layerA) | (1 << layerB))) << "the map camera draws none of the overlay";
    EXPECT_EQ(layerB, overlay->dimmer->gameObject()->layer());
    EXPECT_FALSE(overlay->dimmer->gameObject()->activeSelf()) << "no dimming yet";

    const Ref<NuvroEngine::Transform> avatar = map->AvatarObject->transform();
    TutorialOverlay::ShowLabel(System::String::New("Tap here"), avatar, 1, 3.0f, -4.0f, 0.0f);
    ASSERT_EQ(1u, overlay->Labels().size());
    Ref<Game::Story::TutorialLabel> label = overlay->Labels()[0];
    ASSERT_NE(nullptr, label->Text.Get()) << "the bundle's label";
    EXPECT_EQ("Tap here", System::String::Utf8Of(label->Text->text()));
    EXPECT_EQ(layerB, label->gameObject()->layer());
    EXPECT_EQ(layerB, label->Text->gameObject()->layer()) << "the whole label";
    const Vector3 screen = map->mapCamera->WorldToScreenPoint(avatar->position());
    const Vector3 seen = overlay->cameraB->ViewCamera()->ScreenToWorldPoint(screen);
    const Vector3 cameraB = overlay->cameraB->transform()->position();
    const Vector3 placed = label->transform()->position();
    EXPECT_NEAR(seen.x + 3.0f, placed.x, 1e-3f);
    EXPECT_NEAR(seen.y - 4.0f, placed.y, 1e-3f);
    EXPECT_FLOAT_EQ(cameraB.z + TutorialOverlay::kHintDepth, placed.z);

    TutorialOverlay::ShowCaption(System::String::New("Welcome"), 234.0f);
    ASSERT_NE(nullptr, overlay->caption.Get());
    EXPECT_EQ("Welcome", System::String::Utf8Of(overlay->caption->Text->text()));
    EXPECT_EQ(layerB, overlay->caption->gameObject()->layer());
    EXPECT_FLOAT_EQ(cameraB.y + 234.0f, overlay->caption->transform()->position().y);

    TutorialOverlay::ShowDragHint(avatar, map->CameraTarget);
    ASSERT_NE(nullptr, overlay->tapHint.Get());
    EXPECT_EQ(layerB, overlay->tapHint->gameObject()->layer());
    ASSERT_NE(nullptr, overlay->tapHint->HandObject.Get()) << "the bundle's hint";
    EXPECT_TRUE(overlay->tapHint->HandObject->activeSelf());
    EXPECT_FALSE(overlay->tapHint->ArrowObject->activeSelf());
    // The hand plays the bundle's gesture states: the press rests in the hold for the leg
    // out, the release ends it, and after the way back the hand presses again.
    Ref<NuvroEngine::Animator> hand = overlay->tapHint->HandAnimator;
    ASSERT_NE(nullptr, hand.Get()) << "the bundle's hint has the hand's animator";
    ASSERT_NE(nullptr, overlay->tapHint->MarkerAnimator.Get());
    auto handIn = [&hand](const char* state) { return Game::Core::AnimatorHelper::IsInState(hand, System::String::New(state)); };
    for (const char* state : {Game::Story::kHandHoldState, Game::Story::kHandReleaseState, Game::Story::kHandPressState})
        EXPECT_TRUE(FramesUntil([&] { return handIn(state); })) << state << "; the log:\n" << Logged(log);
    ASSERT_NE(nullptr, label->Animator.Get()) << "the bundle's label plays the widgets' states";
    EXPECT_TRUE(Game::Core::AnimatorHelper::HasState(label->Animator, 0, System::String::New(Game::Story::kWidgetHideState)));

    TutorialOverlay::ShowDimmer(0.3f);
    EXPECT_TRUE(overlay->dimmer->gameObject()->activeSelf());
    ASSERT_TRUE(FramesUntil([&overlay] { return overlay->dimmer->Sprite()->Sprite().Alpha() >= 0.3f - 1e-4f; }));
    TutorialOverlay::HideDimmer();
    ASSERT_TRUE(FramesUntil([&overlay] { return overlay->dimmer->Sprite()->Sprite().Alpha() <= 1e-4f; }));

    Ref<NuvroEngine::GameObject> hint = overlay->tapHint->gameObject();
    TutorialOverlay::HideArrow();
    TutorialOverlay::ClearLabels();
    TutorialOverlay::HideCaption();
    Frame();
    Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
    EXPECT_EQ(1u, pool->FreeObjects(TutorialOverlay::kHintPoolName).size());
    EXPECT_EQ(1u, pool->FreeObjects(TutorialOverlay::kLabelPoolName).size());
    EXPECT_EQ(1u, pool->FreeObjects(TutorialOverlay::kCaptionPoolName).size());
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << Logged(log);
}
// The bundle's letters, missions, tasks and places on the map of a new player: the four
// letters of kinds 0 to 3 come from the mission list, and only the welcome letter (the
// figures owned, at least none) is delivered at the start; reading it hands out its side
// mission, which the missions panel lists once the letter closes.
TEST_F(DistrictMapSceneBundleTest, TheBundlesWelcomeLetterHandsOutTheSideMissionTheMissionsPanelThenLists)
{
    using Game::Map::GameEvents;
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    Ref<GameEvents> hud = GameEvents::Current();
    ASSERT_NE(nullptr, hud.Get());
    Game::Map::MapLetterSource* letters = Game::Map::MapLetterSource::Installed();
    ASSERT_NE(nullptr, letters) << "the game's letters are installed";
    Ref<Game::Map::MapLetterSource::MessageList> messages = letters->Messages();
    ASSERT_NE(nullptr, messages.Get());
    ASSERT_EQ(4, messages->Count());
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i + 1, (*messages)[i]->Id);
        EXPECT_EQ(i, (*messages)[i]->ConditionKind);
    }
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    ASSERT_TRUE(FramesUntil([&] { return player->FindDistrictEntry(3).Get() != nullptr; })) << "the welcome letter arrives; the log:\n" << Logged(log);
    for (int32_t waiting : {1, 2, 4})
        EXPECT_EQ(nullptr, player->FindDistrictEntry(waiting).Get()) << waiting;
    ASSERT_EQ(1, hud->UnreadMessages->Count());

    hud->OpenLettersPanel();
    EXPECT_EQ("Welcome to the city", System::String::Utf8Of(hud->LetterTitle->text()));
    EXPECT_EQ("The mayor", System::String::Utf8Of(hud->LetterFooter->text()));
    EXPECT_TRUE(player->FindDistrictEntry(3)->Marked);
    EXPECT_EQ(126, hud->MissionToOpen) << "the letter hands out its side mission";
    hud->CloseLettersPanel();
    ASSERT_TRUE(FramesUntil([&] { return hud->MissionsPanel->activeSelf() && hud->get_MissionEntries()->Count() > 0; })) << Logged(log);
    EXPECT_EQ(126, (*hud->get_MissionEntries())[0]->get_MissionId());
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << Logged(log);
}
// The bundle's side missions list by their districts, mission 129 closes the open main
// missions, and the first story mission's completion opens the timed tasks of the scene's
// district: the night market and the ticket fair open in one unit, the first runs and the
// second waits; the rain parade's text names its place.
TEST_F(DistrictMapSceneBundleTest, TheBundlesMissionsListByDistrictAndItsTasksOpenAfterTheFirstStoryMission)
{
    using Game::Map::GameEvents;
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    ASSERT_EQ(2, map->get_CurrentZone());
    Ref<GameEvents> hud = GameEvents::Current();
    ASSERT_NE(nullptr, hud.Get());
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    player->StartMission(125, false);
    player->StartMission(126, false);
    auto listed = [&hud](int32_t district) {
        hud->BuildMissionList(district);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < hud->get_MissionEntries()->Count(); ++i)
            ids.push_back((*hud->get_MissionEntries())[i]->get_MissionId());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ((std::vector<int32_t>{125, 126}), listed(1)) << "district 1's and every district's";
    EXPECT_EQ((std::vector<int32_t>{126}), listed(2));
    EXPECT_EQ((std::vector<int32_t>{125, 126}), listed(GameEvents::kAllDistricts));

    player->StartMission(101, false);
    player->CompleteMissionNow(129, false);
    ASSERT_FALSE(player->IsMissionCompleted(101));
    listed(GameEvents::kAllDistricts);
    EXPECT_TRUE(player->IsMissionCompleted(101)) << "mission 129 closes the open main missions";

    player->CompleteMissionNow(98, false);
    hud->RefreshAvailableTasks(true);
    std::vector<int32_t> available;
    for (int32_t i = 0; i < hud->AvailableTasks->Count(); ++i)
        available.push_back((*hud->AvailableTasks)[i]->Id);
    EXPECT_EQ((std::vector<int32_t>{1, 3}), available) << "district 2's tasks of no waiting days";
    ASSERT_EQ(2, static_cast<int32_t>(hud->TaskMarkers->Count()));
    const Ref<Game::Missions::MissionList> missions = Game::Core::AssetRegistry::Instance()->MissionList();
    ASSERT_NE(nullptr, missions.Get());
    EXPECT_EQ("Night market", System::String::Utf8Of(missions->FindTimedEvent(1)->ShownTitle()));
    EXPECT_EQ("The umbrellas march down to\u00a0the pier", System::String::Utf8Of(GameEvents::TaskDescriptionText(*missions->FindTimedEvent(4).Get())));
    EXPECT_TRUE(missions->FindTimedEvent(2)->Repeatable);

    hud->TimeOfDay = 119;
    ASSERT_TRUE(FramesUntil([&hud] { return hud->RunningTask != nullptr; })) << Logged(log);
    EXPECT_EQ(1, hud->RunningTask->Id);
    ASSERT_EQ(1, hud->QueuedTasks->Count());
    EXPECT_EQ(3, (*hud->QueuedTasks)[0]->Id);
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << Logged(log);
}
// The map camera is the scene's main camera, through which the scene's pointer projects
// the front end's touches onto the ground: the start node's screen point falls on the
// start node.
TEST_F(DistrictMapSceneBundleTest, ThePointerProjectsTouchesOntoTheGroundThroughTheMainMapCamera)
{
    SetCameraScreenSizeFunction([] { return Vector2f(1125, 2436); });
    struct ScreenSizeReset
    {
        ~ScreenSizeReset() { SetCameraScreenSizeFunction(nullptr); }
    } screenSizeReset;
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    EXPECT_EQ(map->mapCamera.Get(), NuvroEngine::Camera::main().Get());
    Ref<Game::Map::PointerInput> pointer = Game::Map::PointerInput::get_Instance();
    ASSERT_NE(nullptr, pointer.Get());
    EXPECT_EQ(map->mapCamera.Get(), pointer->get_Camera().Get());
    const NuvroEngine::Vector3 node = map->StartNode->transform()->position();
    const NuvroEngine::Vector3 ground = Game::FrontEnd::GroundPlaneInput::Installed().ScreenToGround(map->mapCamera->WorldToScreenPoint(node));
    EXPECT_NEAR(node.x, ground.x, 1e-3f);
    EXPECT_NEAR(0.0f, ground.y, 1e-3f);
    EXPECT_NEAR(node.z, ground.z, 1e-3f);
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}
TEST_F(DistrictMapSceneBundleTest, TheShopsMarkerFindsItsPlaceInTheGamesCatalogueAndStaysLockedUntilExpanded)
{
    LogCapture log;
    Ref<GameContext> map = StartMap();
    ASSERT_NE(map, nullptr) << "the map's start ends; the log:\n" << Logged(log);
    ASSERT_TRUE(FramesUntil([] {
        Ref<Game::Map::MapLocationMarker> marker = NuvroEngine::Object::FindObjectOfType<Game::Map::MapLocationMarker>();
        return marker != nullptr && marker->Initialised;
    }));
    Ref<Game::Map::MapLocationMarker> marker = NuvroEngine::Object::FindObjectOfType<Game::Map::MapLocationMarker>();
    // The corner shop of the bundle's shop list, through the place catalogue the game installs.
    ASSERT_NE(nullptr, marker->Place) << Logged(log);
    EXPECT_EQ(0, marker->LoadedPlaceId);
    ASSERT_NE(nullptr, marker->Node);
    EXPECT_EQ("Shop", System::String::Utf8Of(marker->Node->gameObject()->name())) << "the nearest node";
    ASSERT_NE(nullptr, marker->Badge);
    EXPECT_EQ(Game::Map::LocationBadge::kClosedState, marker->Badge->get_State());
    EXPECT_FALSE(marker->IsOpen) << "nothing expands it";
    EXPECT_NE(nullptr, marker->Place->PlaceContent) << "the shop's default stock";
    EXPECT_EQ(0, log.CountOfType(kLogTypeException)) << Logged(log);
}
} // namespace
