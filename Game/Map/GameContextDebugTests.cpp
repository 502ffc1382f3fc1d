// The scene controller's developer commands, in development builds.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#if NUVRO_DEVELOPMENT_TOOLS

#include <algorithm>
#include <vector>

#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Items/ItemCatalog.h"
#include "Game/Map/MapTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::GameContext;
using ScriptRuntime::Ref;

class GameContextDebugTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // No configuration assets: the player data starts with its defaults.
        Game::Core::TestResourceTable::Install();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; }).Static();
        m_Tuning = std::make_unique<Game::Map::TestMapTuning>();
        m_Progress = std::make_unique<Game::Map::TestMapPlayerProgress>();
        m_Tuning->figureCatalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::FigureCatalog>();
        m_Tuning->figureCatalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        // The six starter ids, one of them disabled, among others.
        for (const auto& [id, enabled] : std::vector<std::pair<int32_t, bool>>{{3, true}, {0, true}, {85, true}, {78, true}, {8, false}, {90, true}, {26, true}, {91, true}})
        {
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
        NuvroEngine::Object::DestroyImmediate(m_Tuning->figureCatalog.Get());
        if (m_Tuning->itemCatalog != nullptr)
        {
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
    EXPECT_EQ(coins + 3000, player->get_Coins());
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Figures())) << "in the catalogue's order, the disabled one left out";
    for (int32_t i = 0; i < player->get_Figures()->Count(); ++i)
        EXPECT_EQ(5, (*player->get_Figures())[i]->Level);
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Team()));

    GameContext::DebugGrantStarterFigures();
    EXPECT_EQ(coins + 6000, player->get_Coins());
    EXPECT_EQ(10, player->get_Figures()->Count()) << "two copies of each";
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Team())) << "each once in the team";
}

TEST_F(GameContextDebugTest, TheFullGrantAddsEveryEnabledFigureAtLevelTenAndOnlyTheStartersToTheTeamOnce)
{
    Ref<PlayerData> player = PlayerData::Instance();
    const int32_t coins = player->get_Coins();
    GameContext::DebugGrantAllFigures();
    EXPECT_EQ(coins, player->get_Coins()) << "no coins with it";
    EXPECT_EQ((std::vector<int32_t>{3, 0, 85, 78, 90, 26, 91}), IdsOf(player->get_Figures())) << "in the catalogue's order, the disabled one left out";
    for (int32_t i = 0; i < player->get_Figures()->Count(); ++i)
        EXPECT_EQ(10, (*player->get_Figures())[i]->Level);
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Team()));

    GameContext::DebugGrantStarterFigures();
    EXPECT_EQ(12, player->get_Figures()->Count());
    EXPECT_EQ((std::vector<int32_t>{0, 85, 78, 90, 26}), IdsOf(player->get_Team())) << "the starters already there stay alone";
}

TEST_F(GameContextDebugTest, WithoutACatalogueNeitherGrantAddsFiguresOrCoins)
{
    Ref<PlayerData> player = PlayerData::Instance();
    const int32_t coins = player->get_Coins();
    Ref<Game::Core::FigureCatalog> catalogue = m_Tuning->figureCatalog;
    m_Tuning->figureCatalog = nullptr;
    GameContext::DebugGrantStarterFigures();
    GameContext::DebugGrantAllFigures();
    m_Tuning->figureCatalog = catalogue;
    EXPECT_EQ(coins, player->get_Coins());
    EXPECT_EQ(0, player->get_Figures()->Count());
}

TEST_F(GameContextDebugTest, ResettingTheStoryKeysOfANewPlayerRemovesThemAndAddsNoneBack)
{
    Ref<PlayerData> player = PlayerData::Instance();
    for (const char* key : GameContext::kStoryKeys)
        player->AddUnlock(key);
    player->AddUnlock("OtherKey");
    GameContext::DebugResetStoryKeys();
    EXPECT_EQ(std::vector<std::string>{"OtherKey"}, player->UnlockedKeyTexts());
    EXPECT_EQ(1, m_Progress->profileBuilds);

    GameContext::DebugGrantStarterFigures();
    GameContext::DebugResetStoryKeys();
    EXPECT_TRUE(player->IsUnlocked(GameContext::kStoryKeys[3])) << "a figure of level five earns the fourth key";
    EXPECT_FALSE(player->IsUnlocked(GameContext::kStoryKeys[9])) << "a team of five earns no tenth key";
}
TEST_F(GameContextDebugTest, TheItemGrantAddsOneOfEveryCatalogueItemEachTime)
{
    Ref<PlayerData> player = PlayerData::Instance();
    GameContext::DebugGrantAllItems();
    EXPECT_EQ(0, player->CountItems(4)) << "no catalogue";
    UseItems({4, 9});
    GameContext::DebugGrantAllItems();
    EXPECT_EQ(1, player->CountItems(4));
    EXPECT_EQ(1, player->CountItems(9));
    GameContext::DebugGrantAllItems();
    EXPECT_EQ(2, player->CountItems(4));
    EXPECT_EQ(0, m_Progress->profileBuilds) << "the item grant alone saves no profile";
}

TEST_F(GameContextDebugTest, UnlockingAllGrantsEveryFigureAndItemAndRebuildsTheProfileOnce)
{
    Ref<PlayerData> player = PlayerData::Instance();
    UseItems({4});
    GameContext::DebugUnlockAll();
    EXPECT_EQ((std::vector<int32_t>{3, 0, 85, 78, 90, 26, 91}), IdsOf(player->get_Figures()));
    EXPECT_EQ(1, player->CountItems(4));
    EXPECT_EQ(1, m_Progress->profileBuilds);
}
} // namespace

#endif
