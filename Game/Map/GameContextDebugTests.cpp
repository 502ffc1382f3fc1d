// The scene controller's developer commands, in development builds.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#if NUVRO_DEVELOPMENT_TOOLS

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Items/ItemCatalog.h"
#include "Game/Items/TraitItem.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/SaveData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Map/TestMapScene.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::GameContext;
using ScriptRuntime::Ref;

// Runs the developer commands on a small figure catalogue and a new player, then reads the outcome
// from the player data, the count of profile rebuilds and the recorded scene loads. The commands
// mostly take no arguments and find the player, tuning, progress and story through installed
// instances, so the fixtures must set these up first and take them down afterwards. The first
// fixture serves the grants, unlocks, story keys and stop flags. The second adds folders on disk
// and a recording scene loader, because the data reset copies a save file and reloads the scene.
class GameContextDebugTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        // Has to come before the catalogue is made, since CreateInstance goes through these
        // internal calls.
        RegisterScriptableObjectInternalCalls();
        // No configuration assets: the player data starts with its defaults.
        Game::Core::TestResourceTable::Install();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; }).Static();
        // The tuning and the progress are created here because the commands reach them only
        // through Installed(). Without a tuning the grants return before doing anything.
        m_Tuning = std::make_unique<Game::Map::TestMapTuning>();
        m_Progress = std::make_unique<Game::Map::TestMapPlayerProgress>();
        m_Tuning->figureCatalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::FigureCatalog>();
        m_Tuning->figureCatalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        // The six starter ids, one of them disabled, among others.
        for (const auto& [id, enabled] : std::vector<std::pair<int32_t, bool>>{{3, true}, {0, true}, {85, true}, {78, true}, {8, false}, {90, true}, {26, true}, {91, true}})
        {
            // Ids 3 and 91 are the two that are no starters, and 8 is the disabled starter. From
            // eight entries the starter grant therefore gives five figures and the full grant
            // seven.
            Ref<Game::Figures::FigureDefinition> definition = ScriptRuntime::New<Game::Figures::FigureDefinition>();
            definition->Id = id;
            definition->IsEnabled = enabled;
            m_Tuning->figureCatalog->Figures->Add(definition);
        }
        PlayerData::SetInstance(ScriptRuntime::New<PlayerData>());
    }
    void TearDown() override
    {
        PlayerData::SetInstance(nullptr);
        // The catalogues are engine objects and are destroyed explicitly, while the tuning that
        // holds them still exists.
        NuvroEngine::Object::DestroyImmediate(m_Tuning->figureCatalog.Get());
        // Only tests that call UseItems have an item catalogue.
        if (m_Tuning->itemCatalog != nullptr)
        {
            // The null check is needed because UseItems puts an empty entry at the front of the
            // list.
            for (int32_t i = 0; i < m_Tuning->itemCatalog->get_Items()->Count(); ++i)
                if (Ref<Game::Items::ItemDefinition> item = (*m_Tuning->itemCatalog->get_Items())[i]; item != nullptr)
                    NuvroEngine::Object::DestroyImmediate(item.Get());
            NuvroEngine::Object::DestroyImmediate(m_Tuning->itemCatalog.Get());
            m_Tuning->itemCatalog = nullptr;
        }
        m_Progress.reset();
        m_Tuning.reset();
        m_Fakes.reset();
        Game::Core::TestResourceTable::Clear();
        MapSceneTest::TearDown();
    }
    // Keeps the list's order and its duplicates, so comparing the result checks order and number
    // of copies as well as membership. Every figure must have a definition.
    std::vector<int32_t> IdsOf(const Ref<PlayerData::FigureList>& figures)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < figures->Count(); ++i)
            ids.push_back((*figures)[i]->Definition->Id);
        return ids;
    }

    // An item catalogue of the ids, with an empty entry among them.
    void UseItems(std::initializer_list<int32_t> ids)
    {
        m_Tuning->itemCatalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::ItemCatalog>();
        // Makes every item grant step over a gap before it reaches a real item.
        m_Tuning->itemCatalog->Items->Add(nullptr);
        for (int32_t id : ids)
        {
            Ref<Game::Items::ItemDefinition> item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
            item->Id = id;
            m_Tuning->itemCatalog->Items->Add(item);
        }
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<Game::Map::TestMapTuning> m_Tuning;
    std::unique_ptr<Game::Map::TestMapPlayerProgress> m_Progress;
};

TEST_F(GameContextDebugTest, TheStarterGrantAddsCoinsAndTheEnabledStartersAtLevelFiveEachOnceInTheTeam)
{
    Ref<PlayerData> player = PlayerData::Instance();
    const int32_t coins = player->get_Coins();
    GameContext::DebugGrantStarterFigures();
    // The starter grant pays 3000 coins per call, whether or not the figures are already owned, so
    // the second call below brings the total to 6000.
    EXPECT_EQ(coins + 3000, player->get_Coins());
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Figures())) << "in the catalogue's order, the disabled one left out";
    for (int32_t i = 0; i < player->get_Figures()->Count(); ++i)
        EXPECT_EQ(5, (*player->get_Figures())[i]->Level);
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Team()));

    GameContext::DebugGrantStarterFigures();
    EXPECT_EQ(coins + 6000, player->get_Coins());
    // Ownership takes copies, giving 5 + 5 = 10 figures, but the team is checked by definition id
    // before a figure joins, so the new copies stay out of it.
    EXPECT_EQ(10, player->get_Figures()->Count()) << "two copies of each";
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Team())) << "each once in the team";
}

TEST_F(GameContextDebugTest, TheFullGrantAddsEveryEnabledFigureAtLevelTenAndOnlyTheStartersToTheTeamOnce)
{
    Ref<PlayerData> player = PlayerData::Instance();
    const int32_t coins = player->get_Coins();
    GameContext::DebugGrantAllFigures();
    EXPECT_EQ(coins, player->get_Coins()) << "no coins with it";
    // Figures 3 and 91 are granted here but are missing from the team below, since only starter
    // ids join it.
    EXPECT_EQ((std::vector<int32_t>{3, 0, 85, 78, 90, 26, 91}), IdsOf(player->get_Figures())) << "in the catalogue's order, the disabled one left out";
    for (int32_t i = 0; i < player->get_Figures()->Count(); ++i)
        EXPECT_EQ(10, (*player->get_Figures())[i]->Level);
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Team()));

    GameContext::DebugGrantStarterFigures();
    // Seven figures from the full grant and five more copies from the starter grant. The level
    // five copies do not join the team, because the level ten ones already stand for the same
    // definitions.
    EXPECT_EQ(12, player->get_Figures()->Count());
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Team())) << "the starters already there stay alone";
}

TEST_F(GameContextDebugTest, WithoutACatalogueNeitherGrantAddsFiguresOrCoins)
{
    Ref<PlayerData> player = PlayerData::Instance();
    const int32_t coins = player->get_Coins();
    // Held here and put back before the checks, because TearDown destroys the catalogue through
    // the tuning and would otherwise not reach it.
    Ref<Game::Core::FigureCatalog> catalogue = m_Tuning->figureCatalog;
    m_Tuning->figureCatalog = nullptr;
    GameContext::DebugGrantStarterFigures();
    GameContext::DebugGrantAllFigures();
    m_Tuning->figureCatalog = catalogue;
    // The coins are paid only when there is a catalogue with a figure list, so the starter grant
    // must not pay first and then fail to grant.
    EXPECT_EQ(coins, player->get_Coins());
    EXPECT_EQ(0, player->get_Figures()->Count());
}

TEST_F(GameContextDebugTest, ResettingTheStoryKeysOfANewPlayerRemovesThemAndAddsNoneBack)
{
    Ref<PlayerData> player = PlayerData::Instance();
    for (const char* key : GameContext::kStoryKeys)
        player->AddUnlock(key);
    // A key outside the story's list shows that the reset removes only its own keys and does not
    // empty the whole set.
    player->AddUnlock("OtherKey");
    GameContext::DebugResetStoryKeys();
    EXPECT_EQ(std::vector<std::string>{"OtherKey"}, player->UnlockedKeyTexts());
    // One reset rebuilds the profile once, after the keys have been settled.
    EXPECT_EQ(1, m_Progress->profileBuilds);

    GameContext::DebugGrantStarterFigures();
    GameContext::DebugResetStoryKeys();
    EXPECT_TRUE(player->IsUnlocked(GameContext::kStoryKeys[3])) << "a figure of level five earns the fourth key";
    // The team limit is a strict comparison: five members are not enough, a sixth is.
    EXPECT_FALSE(player->IsUnlocked(GameContext::kStoryKeys[9])) << "a team of five earns no tenth key";
}
// What the player holds earns some of the story's keys back: a figure of level five the
// fourth, a loadout item among the items the seventh and the sixth, more than five
// figures in the team the tenth.
TEST_F(GameContextDebugTest, ResettingTheStoryKeysGivesBackWhatThePlayersFiguresItemsAndTeamEarn)
{
    struct Case
    {
        const char* name;
        // Gives the player what the case is about and puts every engine object it creates into
        // made, so that the loop can destroy them. The lambdas capture nothing, which lets them
        // convert to this plain function pointer.
        void (*hold)(PlayerData& player, std::vector<Ref<NuvroEngine::Object>>& made);
        // Compared in order. The reset adds the fourth key first, then the seventh, the sixth and
        // the tenth, which is why index 6 stands before index 5 in the loadout case.
        std::vector<std::string> keysBack;
    };
    const std::vector<Case> cases = {
        {"a plain item earns nothing",
         [](PlayerData& player, std::vector<Ref<NuvroEngine::Object>>& made) {
             Ref<Game::Items::ItemDefinition> plain = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
             plain->Id = 41;
             made.push_back(plain);
             player.AddOneItem(plain);
         },
         {}},
        {"a loadout item earns the seventh and the sixth",
         [](PlayerData& player, std::vector<Ref<NuvroEngine::Object>>& made) {
             Ref<Game::Items::LoadoutItem> loadout = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::LoadoutItem>();
             loadout->Id = 40;
             made.push_back(loadout);
             player.AddOneItem(loadout);
         },
         {GameContext::kStoryKeys[6], GameContext::kStoryKeys[5]}},
        {"six figures in the team earn the tenth",
         [](PlayerData& player, std::vector<Ref<NuvroEngine::Object>>&) {
             // The full grant leaves the five starters in the team; offering every owned figure
             // brings in others and takes it past five. The figures are of level ten, so the
             // fourth key is earned too and has to be in the expected list.
             GameContext::DebugGrantAllFigures();
             const Ref<PlayerData::FigureList>& owned = player.get_Figures();
             for (int32_t i = 0; i < owned->Count(); ++i)
                 player.AddToTeam((*owned)[i]);
         },
         {GameContext::kStoryKeys[3], GameContext::kStoryKeys[9]}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new player for each case, so that items, figures and team from one do not earn keys in
        // the next.
        PlayerData::SetInstance(ScriptRuntime::New<PlayerData>());
        Ref<PlayerData> player = PlayerData::Instance();
        std::vector<Ref<NuvroEngine::Object>> made;
        c.hold(*player.Get(), made);
        // Every story key is set beforehand, so a key that the reset failed to remove would show
        // up in the result.
        for (const char* key : GameContext::kStoryKeys)
            player->AddUnlock(key);
        GameContext::DebugResetStoryKeys();
        std::vector<std::string> back;
        // Keeps only the story's keys, so that unlocks gained in some other way do not disturb the
        // comparison.
        for (const std::string& key : player->UnlockedKeyTexts())
            if (std::find(std::begin(GameContext::kStoryKeys), std::end(GameContext::kStoryKeys), key) != std::end(GameContext::kStoryKeys))
                back.push_back(key);
        EXPECT_EQ(c.keysBack, back);
        for (const Ref<NuvroEngine::Object>& object : made)
            NuvroEngine::Object::DestroyImmediate(object.Get());
    }
}

// The marks belong to the story's objects in the scene: the command hands the completion to
// the story once, and does nothing without one.
TEST_F(GameContextDebugTest, CompletingTheTutorialMarksGoesToTheStoryOnceAndIsNothingWithoutIt)
{
    {
        // The story is installed for as long as this object lives; the inner braces end its life
        // before the second half.
        Game::Map::TestMapStoryLink story;
        GameContext::CompleteAllTutorialMarks();
        EXPECT_EQ(1, story.tutorialMarkCompletions);
    }
    // Checks the precondition: with a story still installed, the call below would not test the
    // case without one.
    ASSERT_EQ(nullptr, Game::Map::MapStoryLink::Installed());
    EXPECT_NO_THROW(GameContext::CompleteAllTutorialMarks());
}

TEST_F(GameContextDebugTest, TheItemGrantAddsOneOfEveryCatalogueItemEachTime)
{
    Ref<PlayerData> player = PlayerData::Instance();
    GameContext::DebugGrantAllItems();
    // The tuning starts without an item catalogue, so the first grant returns before adding
    // anything.
    EXPECT_EQ(0, player->CountItems(4)) << "no catalogue";
    UseItems({4, 9});
    GameContext::DebugGrantAllItems();
    EXPECT_EQ(1, player->CountItems(4));
    EXPECT_EQ(1, player->CountItems(9));
    GameContext::DebugGrantAllItems();
    // Items are counted up and not skipped when owned: two grants of the same catalogue give two
    // of item 4.
    EXPECT_EQ(2, player->CountItems(4));
    // The profile is rebuilt by DebugUnlockAll after both grants, not by the item grant itself.
    EXPECT_EQ(0, m_Progress->profileBuilds) << "the item grant alone saves no profile";
}

TEST_F(GameContextDebugTest, UnlockingAllGrantsEveryFigureAndItemAndRebuildsTheProfileOnce)
{
    Ref<PlayerData> player = PlayerData::Instance();
    UseItems({4});
    GameContext::DebugUnlockAll();
    EXPECT_EQ((std::vector<int32_t>{3, 0, 85, 78, 90, 26, 91}), IdsOf(player->get_Figures()));
    EXPECT_EQ(1, player->CountItems(4));
    // The figure grant and the item grant share a single rebuild at the end.
    EXPECT_EQ(1, m_Progress->profileBuilds);
}

// The stop flags go off for the listed nodes outside the node groups; a grouped node, a
// record without a node and a destroyed node are passed over.
TEST_F(GameContextDebugTest, ClearingStopFlagsSparesTheNodesOfTheNodeGroups)
{
    // The controller stays inactive, so the component can be added without the map starting up.
    // ClearStopFlags needs only its NodeGroups list.
    Ref<NuvroEngine::GameObject> controller = Make("Map Controller");
    controller->SetActive(false);
    Ref<GameContext> context = controller->AddComponent<GameContext>();
    auto node = [this](const char* name) { return Make(name)->AddComponent<Game::Map::TestMapNode>(); };
    auto record = [](const Ref<Game::Map::TestMapNode>& of) {
        Ref<Game::Map::MapNodeRecord> made = ScriptRuntime::New<Game::Map::MapNodeRecord>();
        made->Node = of;
        return made;
    };
    // The test nodes start with the stop flag on, so the unlisted node, which nothing touches,
    // still reads true at the end.
    Ref<Game::Map::TestMapNode> plain = node("Plain"), grouped = node("Grouped"), gone = node("Gone"), unlisted = node("Unlisted");
    context->NodeGroups = ScriptRuntime::New<GameContext::NodeRecordList>();
    // This record is a different object from the one added to the list below for the same node.
    // The match is made on the node, so the node is spared all the same.
    context->NodeGroups->Add(record(grouped));
    Ref<GameContext::NodeRecordList> records = ScriptRuntime::New<GameContext::NodeRecordList>();
    for (const Ref<Game::Map::TestMapNode>& each : {plain, grouped, gone})
        records->Add(record(each));
    records->Add(ScriptRuntime::New<Game::Map::MapNodeRecord>());
    records->Add(nullptr);
    // Destroyed only after it was listed, so its record still refers to a node that the engine's
    // own check reports as gone.
    NuvroEngine::Object::DestroyImmediate(gone->gameObject().Get());
    context->ClearStopFlags(records);
    EXPECT_FALSE(plain->isStop);
    EXPECT_TRUE(grouped->isStop);
    EXPECT_TRUE(unlisted->isStop);
    // Three records with nodes, one without and one null entry make five. The command walks its
    // own copy of the nodes and removes nothing from the list.
    EXPECT_EQ(5, records->Count()) << "the given list is left as it is";
    context->NodeGroups = nullptr;
    // Puts the flag on explicitly, so the second call has something to clear whatever the first
    // one did.
    grouped->isStop = true;
    context->ClearStopFlags(records);
    EXPECT_FALSE(grouped->isStop) << "without node groups every listed node";
    // A null list is accepted and returns at once.
    context->ClearStopFlags(nullptr);
}
// Kept at file level because the two functions below are registered as plain functions without
// arguments and cannot reach a fixture's members.
std::string s_DebugPersistentRoot;
std::string s_DebugStreamingRoot;
Ref<System::String> DebugPersistentPath()
{
    return System::String::New(s_DebugPersistentRoot);
}
Ref<System::String> DebugStreamingPath()
{
    return System::String::New(s_DebugStreamingRoot);
}

// The reset on the map's controller fixture, whose saves answer from memory while the
// save files lie in folders of the test's own.
class GameContextResetTest : public Game::Map::MapControllerTest
{
protected:
    // The folders are made before the path functions are registered, so a path asked for from then
    // on is that of this test. The statics are reset afterwards, so that nothing the save system
    // or the loader kept from an earlier test is used.
    void SetUp() override
    {
        MapControllerTest::SetUp();
        RegisterCoreBindingsInternalCalls();
        s_DebugPersistentRoot = TestEnvironment::MakeTempFolder("persistent");
        s_DebugStreamingRoot = TestEnvironment::MakeTempFolder("streaming");
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_persistentDataPath()", &DebugPersistentPath);
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_streamingAssetsPath()", &DebugStreamingPath);
        Game::Figures::SaveSystem::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        // Records the scene requests, so the reload at the end of the reset can be checked by its
        // arguments.
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();
    }
    // The reset command switches the static title flag on, so it is put back to false here and
    // does not leak into later tests.
    void TearDown() override
    {
        m_Loader.reset();
        Game::FrontEnd::SceneLoader::ResetStatics();
        Game::FrontEnd::ITitleTransitionManager::SetShowTitleFlag(false);
        Game::Figures::SaveSystem::ResetStatics();
        MapControllerTest::TearDown();
    }
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
};

TEST_F(GameContextResetTest, ResettingThePlayerDataInstallsTheDeveloperSaveResetsTheSavesAndReloadsTheSceneUnderTheTitle)
{
    namespace fs = std::filesystem;
    using Game::Figures::SaveSystem;
    // Writes the file that the command copies from the streaming folder into the save folder.
    SaveSystem::SaveTo(ScriptRuntime::New<Game::Core::SaveData>().Get(), s_DebugStreamingRoot + "/" + GameContext::kDebugSaveAsset);
    Ref<PlayerData> player = PlayerData::Instance();
    // Fixes the starting value at 0, so that the 7 seen later can only come from the player data
    // being initialised again.
    ASSERT_EQ(0, player->get_Currency());
    // What the saves hold now is what the player data starts from again.
    m_Saves->ints.push_back({PlayerData::kCurrencyKey, 7});

    const int savesBefore = m_Saves->saveCount;
    GameContext::DebugResetPlayerData();
    const std::string saves = s_DebugPersistentRoot + "/" + SaveSystem::kSaveFolderName + "/";
    EXPECT_TRUE(fs::exists(saves + GameContext::kDebugSaveAsset)) << "the developer save is installed";
    // Only a rise is asked for, so the test does not depend on how many times the reset saves.
    EXPECT_GT(m_Saves->saveCount, savesBefore) << "the reset saves";
    // The command initialises the same player object again and does not install a new one, so the
    // reference taken before the call sees the new value.
    EXPECT_EQ(7, player->get_Currency());
    EXPECT_TRUE(Game::FrontEnd::ITitleTransitionManager::ShowTitleFlag());
    ASSERT_EQ(1u, m_Loader->Requests().size());
    // The command asks for the scene that is active at the time, by name, and passes true for the
    // transition.
    EXPECT_EQ(GameContext::kMapSceneName, m_Loader->Last().sceneName);
    EXPECT_TRUE(m_Loader->Last().showTransition);
}
} // namespace

#endif
