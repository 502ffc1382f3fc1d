// The first scene's loader, each test with its own HOME and save store: a first start
// makes the save folder, starts the player data from its defaults, draws a daily mission
// and loads the first scene; a save whose player record cannot be read shows the error
// panel and loads nothing; a saved daily mission still running stays; and the shaped text
// components pass their options to the shaping.

#include "Game/Missions/Daily/StartupLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Platform/ArabicShaping/ArabicShaping.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Figures::SaveSystem;
using Game::Missions::Daily::DailyMissionConfig;
using Game::Missions::Daily::DailyMissionManager;
using Game::Missions::Daily::StartupLoader;
using ScriptRuntime::Ref;

// The game's services start the daily missions with the player data; so do these.
class DailyStartingServices final : public Game::Missions::MissionListServices
{
public:
    using MissionListServices::MissionListServices;
    // Passes the call on to the daily manager and does nothing while there is none.
    void InitialiseDaily() override
    {
        if (Ref<DailyMissionManager> manager = DailyMissionManager::Instance(); manager != nullptr)
            manager->Initialise();
    }
};

// Builds the world the loader needs: a localisation host, faked engine calls, a daily
// configuration with its manager, and a scene load that only records the name. RunLoader then
// plays the loading scene. The base fixture's services are swapped out in SetUp and others are
// installed again in TearDown.
class StartupLoaderTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        // Added ahead of the base set-up, so the image is in the list when that set-up runs.
        m_MoreImages.push_back("Game.Missions.dll");
        PlayerDataTestFixture::SetUp();
        RegisterRandomInternalCalls();
        m_Host.AddTable("EN", "Common", "<texts><entry key='startup_error_title'>Oh no</entry><entry key='startup_error_message'>The save is damaged</entry></texts>");
        m_Host.Install();
        m_Engine = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Engine->Add<Ref<System::String>()>("NuvroEngine.Application::get_nuvroVersion()", [] { return System::String::New("1.0"); }).Static();
        m_Persistent = TestEnvironment::MakeTempFolder("persistent");
        m_Engine->Add<Ref<System::String>()>("NuvroEngine.Application::get_persistentDataPath()", [this] { return System::String::New(m_Persistent); }).Static();
        SaveSystem::ResetStatics();
        // Takes the place of the engine's scene load: the name goes to m_Loaded and no load
        // operation is returned, so a test can check both which scene was asked for and how often.
        m_Engine->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, int32_t*, bool)>(
            "NuvroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected",
            [this](ScriptRuntime::Object* name, int32_t, int32_t*, bool) -> ScriptRuntime::Object* {
                m_Loaded.push_back(System::String::Utf8Of(static_cast<System::String*>(name)));
                return nullptr;
            }).Static();
        DailyMissionManager::ResetStatics();
        m_List = NuvroEngine::ScriptableObject::CreateInstance<Game::Missions::MissionList>();
        m_Services = std::make_unique<DailyStartingServices>(m_List);
        Game::Missions::MissionServices::Install(m_Services.get());
        m_Config = NuvroEngine::ScriptableObject::CreateInstance<DailyMissionConfig>();
        m_Config->opponentTags->Add(System::String::New("Robot"));
        Ref<Game::Missions::DailyMissionTemplate> made = ScriptRuntime::New<Game::Missions::DailyMissionTemplate>();
        made->kind = Game::Missions::DailyMissionKind::kTaggedOpponents;
        made->difficulty = 1;
        // Equal ends leave 2 as the only count to draw, whatever the random numbers give.
        made->countRange = Game::Abilities::IntRange(2, 2);
        m_Config->templates->Add(made);
        // With kinds 0 and 2 (character battle and figure delivery) beside the tagged one, each
        // kind but the reserved one has a template of difficulty 1.
        for (int32_t kind : {0, 2})
        {
            Ref<Game::Missions::DailyMissionTemplate> other = ScriptRuntime::New<Game::Missions::DailyMissionTemplate>();
            other->kind = kind;
            other->difficulty = 1;
            m_Config->templates->Add(other);
        }
        // The manager gets its configuration before a test makes the player data, since starting
        // that data can start the daily missions, which draw from the configuration.
        m_Manager = DailyMissionManager::Instance();
        m_Manager->config = m_Config;
        // Lets go of player data left by the base set-up, so that the loader or the test itself
        // makes it anew under the services installed above.
        m_Data = nullptr;
        PlayerData::ResetStatics();
    }
    void TearDown() override
    {
        m_Loader = nullptr;
        m_Panel = nullptr;
        // The manager's whole game object is destroyed at once, and the statics are reset after it
        // so that the next test does not find the old manager.
        if (m_Manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Manager->gameObject().Get());
        m_Manager = nullptr;
        DailyMissionManager::ResetStatics();
        // Other services are installed before these are deleted, so the installed pointer does not
        // refer to a freed object; the list these were built on is destroyed after them.
        Game::Missions::MissionServices::Install(&m_Missions);
        m_Services.reset();
        NuvroEngine::Object::DestroyImmediate(m_List.Get());
        NuvroEngine::Object::DestroyImmediate(m_Config.Get());
        m_List = nullptr;
        m_Config = nullptr;
        m_Engine.reset();
        PlayerDataTestFixture::TearDown();
    }
    // The loading scene: the loader with its inactive error panel, run for a few frames.
    void RunLoader()
    {
        Ref<NuvroEngine::GameObject> panel = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("error"));
        m_Panel = panel->AddComponent<Game::Missions::Daily::StartupErrorPanel>();
        panel->SetActive(false);
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("loader"));
        m_Loader = host->AddComponent<StartupLoader>();
        // The panel can be set after AddComponent because Start runs in a later frame, while Awake
        // has already run: the next check finds the loader through Instance.
        m_Loader->errorPanel = m_Panel;
        EXPECT_EQ(m_Loader.Get(), StartupLoader::Instance().Get());
        // Start waits a frame between reading the save and using it, so a single frame would not
        // reach the outcome; four leave room to spare.
        for (int frame = 0; frame < 4; ++frame)
            m_Loop.Frame(0.05);
    }

    Game::Core::TestLocalizationHost m_Host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Engine;
    std::vector<std::string> m_Loaded;
    std::string m_Persistent;
    Ref<Game::Missions::MissionList> m_List;
    std::unique_ptr<DailyStartingServices> m_Services;
    Ref<DailyMissionConfig> m_Config;
    Ref<DailyMissionManager> m_Manager;
    Ref<StartupLoader> m_Loader;
    Ref<Game::Missions::Daily::StartupErrorPanel> m_Panel;
};

TEST_F(StartupLoaderTest, AFirstStartMakesTheFolderDrawsADailyMissionAndLoadsTheFirstScene)
{
    // Guards the removal on the next line, which must not be given an empty path.
    ASSERT_FALSE(SaveSystem::SaveDirectory().empty());
    std::filesystem::remove_all(SaveSystem::SaveDirectory());
    RunLoader();
    EXPECT_TRUE(std::filesystem::is_directory(SaveSystem::SaveDirectory()));
    ASSERT_TRUE(PlayerData::HasInstance());
    EXPECT_EQ(m_Sources.startingCoins, PlayerData::Instance()->get_Coins());
    ASSERT_NE(nullptr, PlayerData::Instance()->get_CurrentDailyMission().Get());
    EXPECT_EQ(std::vector<std::string>{StartupLoader::kFirstScene}, m_Loaded);
    EXPECT_FALSE(m_Panel->gameObject()->activeSelf());
}

TEST_F(StartupLoaderTest, AnUnreadablePlayerRecordShowsTheErrorPanelAndLoadsNoScene)
{
    // The store holds an entry under the record's key, but its text is no player record.
    SaveSystem::SetString(SaveSystem::kPlayerRecordKey, "not a player record");
    RunLoader();
    EXPECT_TRUE(m_Loaded.empty());
    EXPECT_TRUE(m_Panel->gameObject()->activeSelf());
    EXPECT_EQ(nullptr, PlayerData::Instance()->get_CurrentDailyMission().Get()) << "no draw on data that did not load";
}

TEST_F(StartupLoaderTest, ASavedDailyMissionThatStillRunsStays)
{
    // The first use makes the player data, and with it a daily mission through
    // DailyStartingServices; the assertion below makes sure there is one to save.
    Ref<PlayerData> first = PlayerData::Instance();
    const Ref<Game::Missions::DailyMission> saved = first->get_CurrentDailyMission();
    ASSERT_NE(nullptr, saved.Get());
    // Copied as a number, so the later comparison does not depend on what happens to the saved
    // object.
    const int64_t assignedAt = saved->AssignedAt;
    first->Save();
    // Dropping the data and clearing the manager's flag imitates a new start of the game: the
    // loader has to make the player data again, from the save.
    PlayerData::ResetStatics();
    m_Manager->initialised = false;
    RunLoader();
    const Ref<Game::Missions::DailyMission> kept = PlayerData::Instance()->get_CurrentDailyMission();
    ASSERT_NE(nullptr, kept.Get());
    EXPECT_EQ(saved->Id, kept->Id);
    EXPECT_EQ(assignedAt, kept->AssignedAt) << "not drawn again";
    EXPECT_EQ(std::vector<std::string>{StartupLoader::kFirstScene}, m_Loaded);
}

TEST_F(StartupLoaderTest, ShapedTextsPassTheirTwoOptionsToTheShaping)
{
    // Arabic with a vowel mark and Western digits: the first option keeps the mark, the
    // second writes the digits in Eastern Arabic.
    const std::string arabic = "\xd8\xb3\xd9\x8e\xd9\x84\xd8\xa7\xd9\x85 123";
    // All four combinations of the two options, so each is tried on and off with the other held
    // still.
    struct Case
    {
        bool optionA;
        bool optionB;
    } cases[] = {{true, true}, {false, false}, {true, false}, {false, true}};
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("text"));
    Ref<Game::Missions::Daily::ShapedTextMesh> mesh = host->AddComponent<Game::Missions::Daily::ShapedTextMesh>();
    Ref<Game::Missions::Daily::ShapedGuiText> gui = host->AddComponent<Game::Missions::Daily::ShapedGuiText>();
    EXPECT_TRUE(mesh->optionA && mesh->optionB && gui->optionA && gui->optionB) << "both on by default";
    // Collects the distinct results: if one option had no effect, the cases would fall into two
    // equal pairs and the set would hold 2 texts, not 4.
    std::set<std::string> shapes;
    for (const Case& c : cases)
    {
        mesh->optionA = gui->optionA = c.optionA;
        mesh->optionB = gui->optionB = c.optionB;
        mesh->text = gui->text = System::String::New(arabic);
        const std::string expected = ArabicShaping::Fix(arabic, c.optionA, c.optionB);
        EXPECT_EQ(expected, System::String::Utf8Of(mesh->ShapedText())) << c.optionA << c.optionB;
        EXPECT_EQ(expected, System::String::Utf8Of(gui->ShapedText())) << c.optionA << c.optionB;
        shapes.insert(expected);
    }
    EXPECT_EQ(4u, shapes.size()) << "each option changes the text";
}
} // namespace
