// The title host the game's entry library installs, as the intro videos use it: the game
// camera's camera and the head-up display's camera and menu item go off while the videos
// play and on again after them, and without a game camera or display the request does
// nothing. As the intro and the start of play use it: the map's walk ends where the avatar
// stands, the player is busy while the save system's cloud upload runs, and a session
// whose chat is ready is online and connects the friends chat under its own id; without
// a map, saves, session or chat each answer is the default one. The map's still-camera
// flag (off on a new map) is the title's, and the start of play's clearing of the opening
// request clears the opening skip button's skip request. The first sign-in's resubmission
// reports every completed achievement of the registry's list to Game Center once, and
// none while no player is signed in or without a list. The social pop-ups reach the pause
// menu on the display's pause panel.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Figures/SaveSystemComponent.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/Social/SocialScreens.h"
#include "Game/FrontEnd/Title/TitleHost.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Missions/OpeningSkipButton.h"
#include "Game/Online/TestOnlineSession.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/Calls/CoreModule/BehaviourCalls.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/GameCenterModule/TestGameCenterCalls.h"

namespace
{
using ScriptRuntime::Ref;

// Exercises the installed title host and social screens against small scenes built step by step,
// asking first with nothing there and then again as each owner appears. Calls to set_enabled are
// caught by a fake and recorded per behaviour, which lets a test check both what was switched and
// in which order. The owners are found through statics, so these are reset on both sides of every
// test. A second fixture below covers the achievements, which need the player's saved data and a
// fake Game Center.
class TitleSourcesTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Map.dll");
        m_MoreImages.push_back("Game.Figures.dll");
        ScriptLoopTest::SetUp();
        Game::Core::GameCamera::ResetStatics();
        Game::Map::GameHud::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Figures::SaveSystemComponent::ResetStatics();
        Game::Missions::OpeningSkipButton::ResetStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Every set_enabled call made through the script binding lands here, including those made
        // while a test builds its scene, so a test that counts switches clears the record first.
        m_Fakes->Add<BehaviourCalls::set_enabled::Signature>(BehaviourCalls::set_enabled::kScriptName,
                                                             [this](ScriptRuntime::Object* behaviour, bool enabled) { m_Enabled[behaviour].push_back(enabled); });
    }
    void TearDown() override
    {
        // The fixture's own references are dropped before the objects they refer to are destroyed.
        m_GameCamera = nullptr;
        m_Hud = nullptr;
        DestroyCreatedGameObjects();
        Game::Core::GameCamera::ResetStatics();
        Game::Map::GameHud::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Figures::SaveSystemComponent::ResetStatics();
        Game::Missions::OpeningSkipButton::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        // The fake's handler writes into m_Enabled through this fixture, so it goes once the
        // objects are destroyed and before the fixture's members do.
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    // What the behaviour was switched to, in order.
    std::vector<bool> SwitchesOf(const ScriptRuntime::Object* behaviour) const
    {
        // A behaviour that was never switched gives an empty list and gains no entry, so the size
        // of the map stays the number of behaviours switched.
        auto found = m_Enabled.find(behaviour);
        return found != m_Enabled.end() ? found->second : std::vector<bool>{};
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // Keyed by the object's address, used only to tell behaviours apart.
    std::map<const ScriptRuntime::Object*, std::vector<bool>> m_Enabled;
    Ref<Game::Core::GameCamera> m_GameCamera;
    Ref<Game::Map::GameHud> m_Hud;
};

TEST_F(TitleSourcesTest, TheVideosSwitchTheGameCameraAndTheDisplaysCameraAndMenuItemOffAndOn)
{
    Game::FrontEnd::ITitleHost& host = Game::FrontEnd::ITitleHost::Current();
    host.SetSceneCamerasEnabled(false);
    // With no game camera, display or map, each branch of the request is passed over and no call
    // reaches the fake.
    EXPECT_TRUE(m_Enabled.empty()) << "no camera or display to switch";

    m_GameCamera = AddSceneScript<Game::Core::GameCamera>("game camera");
    m_GameCamera->viewCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    GameObject* hudObject = MakeGameObject("hud");
    m_Hud = AddScriptOn<Game::Map::GameHud>(hudObject);
    m_Hud->hudCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    m_Hud->menuComponent = AddSceneScript<Sprite2DToolkit::UIItemComponent>("menu");
    // Activated once its camera and menu item are in place; the assertion below makes sure that
    // the host will find this display through Instance().
    hudObject->Activate();
    ASSERT_EQ(m_Hud.Get(), Game::Map::GameHud::Instance().Get());
    // Drops whatever building the scene switched, so the lists below hold just the two requests.
    m_Enabled.clear();

    host.SetSceneCamerasEnabled(false);
    host.SetSceneCamerasEnabled(true);
    // The map camera is not among these because the scene has no map, and so no touch camera to
    // reach it by.
    const ScriptRuntime::Object* switched[] = {m_GameCamera->viewCamera.Get(), m_Hud->hudCamera.Get(), m_Hud->menuComponent.Get()};
    for (const ScriptRuntime::Object* behaviour : switched)
        EXPECT_EQ((std::vector<bool>{false, true}), SwitchesOf(behaviour));
    // Three keys for the three behaviours checked above; a fourth would mean that the request
    // reached some other behaviour.
    EXPECT_EQ(3u, m_Enabled.size()) << "nothing else is switched";
}

TEST_F(TitleSourcesTest, TheStartOfPlayAsksTheMapsWalkTheSavesAndTheSession)
{
    Game::FrontEnd::ITitleHost& host = Game::FrontEnd::ITitleHost::Current();
    // Nothing to reach: the default answers, and the requests do nothing.
    host.MoveAlongPath();
    EXPECT_FALSE(host.PlayerBusy());
    EXPECT_FALSE(host.SessionOnline());
    EXPECT_EQ("", host.SessionFriendCode());
    // With no chat there is nothing to start, and the call only has to return.
    host.ConnectFriendsChat("no chat");

    Ref<Game::Map::TestGameContext> map = AddSceneScript<Game::Map::TestGameContext>("map");
    Ref<Game::Map::TestMapPathfinderBase> walker = AddSceneScript<Game::Map::TestMapPathfinderBase>("walker");
    // The map is made the current one by hand, still without a path finder, so the next request
    // passes the host's map check and stops at the path finder's.
    Game::Map::GameContext::SetInstance(map);
    host.MoveAlongPath();
    EXPECT_TRUE(walker->stops.empty()) << "a map without a path finder";
    map->PathFinder = walker;
    host.MoveAlongPath();
    // The walk is asked to end three times in this test, but only the last request finds a path
    // finder, so exactly one stop is recorded. The pair holds the two arguments given to StopWalk.
    EXPECT_EQ((std::vector<std::pair<bool, bool>>{{true, true}}), walker->stops) << "the walk ends with the idle animation, the place kept";

    Ref<Game::Figures::SaveSystemComponent> saves = AddSceneScript<Game::Figures::SaveSystemComponent>("saves");
    // Awake is called directly, and the assertion after it confirms that the component is now the
    // one the host asks.
    saves->Awake();
    ASSERT_EQ(saves.Get(), Game::Figures::SaveSystemComponent::Current().Get());
    EXPECT_FALSE(host.PlayerBusy());
    saves->CloudBusy = true;
    EXPECT_TRUE(host.PlayerBusy()) << "busy while the cloud upload runs";

    // The session is reachable as soon as it exists, with no further step to install it.
    Game::Online::TestMatchSession session;
    session.OwnId = System::String::New("K7QW2M");
    EXPECT_FALSE(host.SessionOnline()) << "the chat is not ready";
    // The id does not wait for the chat: the host hands out OwnId while SessionOnline() is still
    // false.
    EXPECT_EQ("K7QW2M", host.SessionFriendCode());
    session.ChatReady = true;
    EXPECT_TRUE(host.SessionOnline());
    Game::Online::TestFriendsChat chat;
    // The code goes from the session through the host to the chat as the start of play would pass
    // it, so the recorded client must carry the session's own id unchanged.
    host.ConnectFriendsChat(host.SessionFriendCode());
    EXPECT_EQ((std::vector<std::string>{"K7QW2M"}), chat.startedClients);
    walker = nullptr;
    map = nullptr;
    saves = nullptr;
}
TEST_F(TitleSourcesTest, TheCameraStaysStillOnlyOnAMapThatAsksForItAndTheStartOfPlayClearsTheSkipRequest)
{
    Game::FrontEnd::ITitleHost& host = Game::FrontEnd::ITitleHost::Current();
    EXPECT_FALSE(host.StillCamera()) << "no map: the intro moves the camera";
    Ref<Game::Map::TestGameContext> map = AddSceneScript<Game::Map::TestGameContext>("map");
    Game::Map::GameContext::SetInstance(map);
    EXPECT_FALSE(host.StillCamera()) << "a new map moves the camera";
    // The host keeps no copy of the flag; it reads the map at each call, so switching it on and
    // off again shows at once.
    map->StillCamera = true;
    EXPECT_TRUE(host.StillCamera());
    map->StillCamera = false;
    EXPECT_FALSE(host.StillCamera());
    map = nullptr;

    // Set first, so that the false read after the clearing is the host's doing and not the value
    // left by the reset in SetUp.
    Game::Missions::OpeningSkipButton::set_skipRequested(true);
    host.ClearOpeningRequest();
    EXPECT_FALSE(Game::Missions::OpeningSkipButton::get_skipRequested());
    host.ClearOpeningRequest();
    EXPECT_FALSE(Game::Missions::OpeningSkipButton::get_skipRequested()) << "clearing a cleared request keeps it cleared";
}

TEST_F(TitleSourcesTest, TheSocialPopupsReachThePauseMenuOnTheDisplaysPausePanel)
{
    // HudPauseMenu() passes three points that can each be empty: the display, its pause panel and
    // the menu on that panel. The test fills them in that order and expects null until the last
    // one is there.
    const Game::FrontEnd::ISocialScreens& screens = Game::FrontEnd::ISocialScreens::Current();
    EXPECT_FALSE(screens.HasHud());
    EXPECT_EQ(nullptr, screens.HudPauseMenu().Get()) << "no display";
    GameObject* hudObject = MakeGameObject("hud");
    m_Hud = AddScriptOn<Game::Map::GameHud>(hudObject);
    hudObject->Activate();
    ASSERT_TRUE(screens.HasHud());
    EXPECT_EQ(nullptr, screens.HudPauseMenu().Get()) << "a display without a pause panel";
    m_Hud->pausePanel = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("pause panel"));
    // The panel exists now, so this null comes from looking for the component on it and finding
    // none.
    EXPECT_EQ(nullptr, screens.HudPauseMenu().Get()) << "a pause panel without its menu";
    Ref<Game::FrontEnd::PauseMenu> menu = m_Hud->pausePanel->AddComponent<Game::FrontEnd::PauseMenu>();
    EXPECT_EQ(menu.Get(), screens.HudPauseMenu().Get());
    // The panel was made with New and not through MakeGameObject, so the test destroys it itself
    // and then clears the display's field, which would otherwise go on referring to a destroyed
    // object.
    NuvroEngine::Object::DestroyImmediate(m_Hud->pausePanel.Get());
    m_Hud->pausePanel = nullptr;
    menu = nullptr;
}

// Built on the player data fixture because an achievement counts as completed by what is saved
// under its id. Game Center is replaced by a fake that records calls, and the registry's list
// comes from the resource table.
class TitleAchievementsTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    // The recorded calls are looked up by this full name with its parameter types, so it has to
    // match the binding's name exactly; otherwise the checks for an empty list would pass without
    // testing anything.
    static constexpr const char* kReportCall =
        "NuvroEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalReportProgress(System.String,System.Double,System.Object)";

    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("NuvroEngine.GameCenterModule.dll");
        PlayerDataTestFixture::SetUp();
        Game::Core::TestResourceTable::Install();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Missions::AchievementConfig::ResetStatics();
        m_GameCenter = std::make_unique<NuvroEngine::SocialPlatforms::GameCenter::TestGameCenterCalls>();
    }
    void TearDown() override
    {
        Game::Missions::AchievementConfig::ResetStatics();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        // The sign-in is held in statics that outlive the fake, so they are reset along with it
        // and the next test starts with no player.
        NuvroEngine::SocialPlatforms::GameCenter::GameCenterStatics::Reset();
        m_GameCenter.reset();
        PlayerDataTestFixture::TearDown();
    }
    // The ids reported, each with its percentage, in order.
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> reports;
        // Arguments are recorded as text, strings with their quotes, so the id first_win at 100
        // percent reads "first_win" 100. The size check keeps both indexes valid.
        for (const ScriptRuntime::FakeCallRecord& call : m_GameCenter->Fakes().CallsOf(kReportCall))
            if (call.arguments.size() >= 2)
                reports.push_back(call.arguments[0] + " " + call.arguments[1]);
        return reports;
    }

    std::unique_ptr<NuvroEngine::SocialPlatforms::GameCenter::TestGameCenterCalls> m_GameCenter;
};

TEST_F(TitleAchievementsTest, TheResubmissionReportsTheCompletedAchievementsOfTheRegistrysList)
{
    Game::FrontEnd::ITitleHost& host = Game::FrontEnd::ITitleHost::Current();
    // Signed in before the first request, so the empty result can only come from the missing list.
    m_GameCenter->SignIn({"Ada", "G:1"});
    m_GameCenter->MarkSignedIn();
    host.ResubmitAchievements();
    EXPECT_TRUE(Reports().empty()) << "no list in the registry";

    // Added after a request that found no list; the next request has to look again and find it.
    Ref<Game::Missions::AchievementConfig> list =
        Game::Core::TestResourceTable::Add<Game::Missions::AchievementConfig>(Game::Core::AssetRegistry::kAchievementConfigPath);
    for (const char* id : {"first_win", "collector", "explorer"})
    {
        Ref<Game::Missions::AchievementDefinition> definition = ScriptRuntime::New<Game::Missions::AchievementDefinition>();
        definition->id = System::String::New(id);
        list->entries->Add(definition);
    }
    // The saved number decides completion: 1 for first_win and explorer makes them complete, while
    // collector at 0 must be left out although it stands between them in the list.
    Game::Figures::SaveSystem::SetInt("first_win", 1);
    Game::Figures::SaveSystem::SetInt("explorer", 1);
    Game::Figures::SaveSystem::SetInt("collector", 0);
    host.ResubmitAchievements();
    EXPECT_EQ((std::vector<std::string>{"\"first_win\" 100", "\"explorer\" 100"}), Reports()) << "the completed ones, in list order";

    // The old fake is destroyed before its successor is made; assigning straight away would build
    // the new one while the old still stood.
    m_GameCenter.reset();
    NuvroEngine::SocialPlatforms::GameCenter::GameCenterStatics::Reset();
    m_GameCenter = std::make_unique<NuvroEngine::SocialPlatforms::GameCenter::TestGameCenterCalls>();
    // The list and the saved numbers are unchanged and the new fake starts with no calls, so only
    // the missing sign-in can account for an empty result.
    host.ResubmitAchievements();
    EXPECT_TRUE(Reports().empty()) << "no player signed in";
    list = nullptr;
}
} // namespace
