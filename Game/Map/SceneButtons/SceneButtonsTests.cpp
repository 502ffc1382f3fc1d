// The scene buttons over the scene loader's recorder: the tower entry's special and
// ordinary paths and its silence without a scene context, the return to the map, the
// retry that reloads or (after an online battle) goes to the settings' map scene, the
// handlers attached once however often the pair is enabled, and the objects that remove
// themselves as they come to life.

#include "Game/Map/SceneButtons/SceneButtons.h"

#include <gtest/gtest.h>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Ui/SelfRemovingObjects.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Online/OnlineBattleSync.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::FrontEnd::RecordingSceneLoader;
using Game::Map::ReturnRetryButtons;
using Game::Map::TowerEntryButton;
using Game::Tower::TowerScreen;
using ScriptRuntime::Ref;

// The fixture puts recorders around the buttons: the loader recorder catches scene requests, two
// faked calls name the active scene, and the progress, story and tuning sources answer for the
// map. Tests press a button with SimulateClick and read what reached the recorders.
class SceneButtonsTest : public Game::Map::MapSceneTest
{
protected:
    // The statics are cleared here as well as in TearDown, so that a test starts from the same
    // state whatever ran before it in the process.
    void SetUp() override
    {
        MapSceneTest::SetUp();
        Game::Core::PersistentAppManager::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        TowerScreen::ResetStatics();
        Game::Online::OnlineBattleSync::ResetStatics();
        m_Loader = std::make_unique<RecordingSceneLoader>();
        // The active scene is the battle the result buttons sit in.
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Handle and name are two separate calls: the first writes 5 through the pointer, the
        // second answers "Arena" for 5 and an empty name for any other handle. A retry that loads
        // "Arena" has therefore asked for the active scene's own name.
        m_Fakes->Add<void(int32_t*)>("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", [](int32_t* handle) { *handle = 5; }).Static();
        m_Fakes->Add<ScriptRuntime::Object*(int32_t)>("NuvroEngine.SceneManagement.Scene::GetNameInternal", [this](int32_t handle) -> ScriptRuntime::Object* {
                 // The lambda returns a bare pointer, so the string is held by the fixture's
                 // member rather than by a local that ends with the call.
                 m_SceneName = System::String::New(handle == 5 ? "Arena" : "");
                 return m_SceneName.Get();
             })
            .Static();
    }
    void TearDown() override
    {
        m_Loader.reset();
        m_SceneName = nullptr;
        m_Fakes.reset();
        // The manager's object is destroyed before ResetStatics drops the way to it; a null
        // instance has nothing to destroy.
        if (Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        Game::Core::PersistentAppManager::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        TowerScreen::ResetStatics();
        Game::Online::OnlineBattleSync::ResetStatics();
        MapSceneTest::TearDown();
    }
    Ref<Sprite2DToolkit::UIItemComponent> MakeButton(const char* name) { return Make(name)->AddComponent<Sprite2DToolkit::UIItemComponent>(); }
    // A tower button at a location of the name, started.
    Ref<TowerEntryButton> MakeTowerButton(const char* locationName)
    {
        Ref<NuvroEngine::GameObject> host = Make("Tower Button");
        // Inactive while it is put together, so that location and button are set before the
        // component comes to life. The frame after the activation lets Start run and attach the
        // click handler.
        host->SetActive(false);
        Ref<TowerEntryButton> tower = host->AddComponent<TowerEntryButton>();
        tower->location = Make(locationName)->AddComponent<Game::Tower::TowerLocation>();
        tower->button = MakeButton("Tower Item");
        host->SetActive(true);
        m_Loop.Frame(0.1);
        return tower;
    }
    Ref<ReturnRetryButtons> MakePair()
    {
        Ref<NuvroEngine::GameObject> host = Make("Result Buttons");
        // The same order as for the tower button, but no frame is run: OnEnable follows from the
        // activation itself.
        host->SetActive(false);
        Ref<ReturnRetryButtons> pair = host->AddComponent<ReturnRetryButtons>();
        pair->returnButton = MakeButton("Return");
        pair->retryButton = MakeButton("Retry");
        host->SetActive(true);
        return pair;
    }
    // What the loads checked here have in common: the target scene, a shown transition, no
    // override of the current scene and no callback after the load.
    static void ExpectLoad(const Game::FrontEnd::SceneLoadRequest& request, const std::string& scene)
    {
        EXPECT_EQ(scene, request.sceneName);
        EXPECT_TRUE(request.showTransition);
        EXPECT_EQ("", request.currentSceneOverride);
        EXPECT_EQ(nullptr, request.afterLoad.Get());
    }

    std::unique_ptr<RecordingSceneLoader> m_Loader;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<System::String> m_SceneName;
    // These three install themselves when the fixture is constructed, before SetUp, and put back
    // what was there when it is destructed, after TearDown.
    Game::Map::TestMapPlayerProgress m_Progress;
    Game::Map::TestMapStoryLink m_Story;
    Game::Map::TestMapTuning m_Tuning;
};

// MakeContext is left out, which is the whole setup of the case. The special location is used
// because its path has more effects to look for than the ordinary one.
TEST_F(SceneButtonsTest, TheTowerButtonDoesNothingWithoutASceneContext)
{
    Ref<TowerEntryButton> tower = MakeTowerButton(TowerEntryButton::kSpecialLocationName);
    tower->button->Item().SimulateClick();
    EXPECT_EQ(0u, m_Loader->Count());
    EXPECT_EQ(0, m_Story.markings);
    EXPECT_EQ(nullptr, TowerScreen::EntryLocation().Get());
}

TEST_F(SceneButtonsTest, TheSpecialLocationTakesTheMapsOwnTowerPathEveryTime)
{
    MakeContext();
    Ref<Game::Core::PersistentAppManager> manager = Game::Core::PersistentAppManager::Instance();
    manager->m_IsPaused = true;
    Ref<TowerEntryButton> tower = MakeTowerButton(TowerEntryButton::kSpecialLocationName);
    // The second click shows that nothing on this path is kept to the first time: markings,
    // progress entries and loads stand at 1 and then at 2.
    for (int click = 1; click <= 2; ++click)
    {
        // Set to true before the click, so that the false read below can only come from the click.
        TowerScreen::SetEntryFlag(true);
        tower->button->Item().SimulateClick();
        EXPECT_FALSE(manager->IsPaused()) << "resumed first";
        EXPECT_EQ(click, m_Story.markings);
        ASSERT_EQ(static_cast<size_t>(click), m_Progress.entries.size());
        EXPECT_EQ(std::make_pair(37, 0), m_Progress.entries.back());
        EXPECT_EQ(tower->location.Get(), TowerScreen::EntryLocation().Get());
        EXPECT_FALSE(TowerScreen::EntryFlag());
        ASSERT_EQ(static_cast<size_t>(click), m_Loader->Count());
        ExpectLoad(m_Loader->Last(), TowerScreen::kSceneName);
    }
}

// The counterpart of the special path: the entry flag ends true instead of false, and neither the
// story nor the progress is touched.
TEST_F(SceneButtonsTest, AnyOtherLocationEntersTheTowerThroughTheSceneContext)
{
    MakeContext();
    Ref<TowerEntryButton> tower = MakeTowerButton("Harbour Door");
    tower->button->Item().SimulateClick();
    EXPECT_EQ(0, m_Story.markings);
    EXPECT_TRUE(m_Progress.entries.empty());
    EXPECT_EQ(tower->location.Get(), TowerScreen::EntryLocation().Get());
    EXPECT_TRUE(TowerScreen::EntryFlag());
    ASSERT_EQ(1u, m_Loader->Count());
    ExpectLoad(m_Loader->Last(), TowerScreen::kSceneName);

    // The item sits on an object of its own and outlives the tower button, so the click below is
    // still raised and would reach a handler left behind.
    NuvroEngine::Object::DestroyImmediate(tower->gameObject().Get());
    tower->button->Item().SimulateClick();
    EXPECT_EQ(1u, m_Loader->Count()) << "a destroyed button hears no click";
}

TEST_F(SceneButtonsTest, ReturnGoesToTheRecordedMapSceneAndRetryReloadsOrGoesToTheSettingsMap)
{
    // Differs from the tuning's "District", so that the recorded name and the settings' name can
    // be told apart in the loads below.
    Game::Map::GameContext::SetMapSceneName(System::String::New("Harbour Map"));
    Ref<ReturnRetryButtons> pair = MakePair();
    Game::Map::GameEvents::SetPendingConversation("Welcome");
    pair->returnButton->Item().SimulateClick();
    EXPECT_EQ("", Game::Map::GameEvents::PendingConversation());
    ASSERT_EQ(1u, m_Loader->Count());
    ExpectLoad(m_Loader->Last(), "Harbour Map");

    // Set again because the return cleared it. The plain retry leaves it in place; the online
    // retry at the end goes to a map and clears it as the return does.
    Game::Map::GameEvents::SetPendingConversation("Welcome");
    pair->retryButton->Item().SimulateClick();
    ASSERT_EQ(2u, m_Loader->Count());
    ExpectLoad(m_Loader->Last(), "Arena");
    EXPECT_EQ("Welcome", Game::Map::GameEvents::PendingConversation());

    Game::Online::OnlineBattleSync::SetOnlineBattle(true);
    pair->retryButton->Item().SimulateClick();
    ASSERT_EQ(3u, m_Loader->Count());
    ExpectLoad(m_Loader->Last(), m_Tuning.defaultMapSceneName);
    EXPECT_NE("Harbour Map", m_Loader->Last().sceneName);
    EXPECT_EQ("", Game::Map::GameEvents::PendingConversation());
}

TEST_F(SceneButtonsTest, ThePairEnabledAgainRunsEachHandlerOncePerClick)
{
    // MakePair enables the pair once and each round once more, three times in all; handlers left
    // behind by OnDisable would turn the single click below into 3 loads.
    Ref<ReturnRetryButtons> pair = MakePair();
    for (int round = 0; round < 2; ++round)
    {
        pair->gameObject()->SetActive(false);
        pair->gameObject()->SetActive(true);
    }
    pair->returnButton->Item().SimulateClick();
    EXPECT_EQ(1u, m_Loader->Count());
    pair->gameObject()->SetActive(false);
    pair->returnButton->Item().SimulateClick();
    pair->retryButton->Item().SimulateClick();
    EXPECT_EQ(1u, m_Loader->Count()) << "disabled, the pair hears nothing";
}

TEST_F(SceneButtonsTest, ObjectsRemoveThemselvesAsTheyComeToLife)
{
    Game::FrontEnd::TestTitleTransitionManager titles;
    struct Case
    {
        bool autoDestroy;
        bool transitioning;
        bool removed;
    };
    // AutoDestroy is tried with no transition running, which shows it needs none;
    // RemoveDuringTransition goes while one runs and stays otherwise.
    const Case cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases)
    {
        titles.SetTransitioning(c.transitioning);
        Ref<NuvroEngine::GameObject> object = Make("Self Removing");
        if (c.autoDestroy)
            object->AddComponent<Game::Core::AutoDestroy>();
        else
            object->AddComponent<Game::Core::RemoveDuringTransition>();
        EXPECT_TRUE(NuvroEngine::Object::op_Implicit(object.Get())) << "the removal waits for the end of the frame";
        m_Loop.Frame(0.1);
        EXPECT_EQ(!c.removed, NuvroEngine::Object::op_Implicit(object.Get())) << c.autoDestroy << c.transitioning;
    }
}
} // namespace
