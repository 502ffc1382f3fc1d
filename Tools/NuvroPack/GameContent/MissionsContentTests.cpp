// The daily missions' configuration and the achievements read back from the default
// bundle: a template of every kind at every difficulty, the pools and tags, the five
// achievements through the registry, found in any letter case, and the banner a
// completion brings up, made from its prefab.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "Game/App/AssetRegistry.h"
#include "Game/Missions/Achievements/AchievementBanner.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Missions/Daily/DailyMissionConfig.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using ScriptRuntime::Ref;

class MissionsContentTest : public DefaultBundleTest
{
protected:
    void ResetGameStatics() override
    {
        Game::Core::AssetRegistry::ResetStatics();
        Game::Missions::AchievementBanner::ResetStatics();
    }
};

TEST_F(MissionsContentTest, TheDailyConfigurationHasATemplateOfEveryKindAtEveryDifficulty)
{
    using Game::Missions::Daily::DailyMissionConfig;
    const Ref<DailyMissionConfig> config =
        NuvroEngine::Resources::Load<DailyMissionConfig>(System::String::New(Game::Missions::Daily::DailyMissionManager::kConfigPath));
    ASSERT_NE(nullptr, config.Get());
    std::set<std::pair<int32_t, int32_t>> shapes;
    for (const Ref<Game::Missions::DailyMissionTemplate>& made : *config->templates.Get())
    {
        shapes.insert({made->kind, made->difficulty});
        ASSERT_EQ(2, made->rewardOptions->Length());
        EXPECT_GT((*made->rewardOptions)[0]->amount, 0);
        EXPECT_LE(made->countRange.Min, made->countRange.Max);
    }
    EXPECT_EQ(9u, shapes.size());
    for (int32_t kind = 0; kind < 3; ++kind)
        for (int32_t difficulty = 1; difficulty <= 3; ++difficulty)
            EXPECT_NE(nullptr, config->FindTemplate(kind, difficulty).Get()) << kind << "/" << difficulty;
    EXPECT_EQ(3, config->AllCharacterKeys()->Count());
    EXPECT_EQ(3, config->figureTags->Count());
    EXPECT_EQ(2, config->opponentTags->Count());
}

TEST_F(MissionsContentTest, TheRegistryHandsOutTheFiveAchievements)
{
    const Ref<Game::Missions::AchievementConfig> config = Game::Core::AssetRegistry::Instance()->AchievementConfig();
    ASSERT_NE(nullptr, config.Get());
    ASSERT_EQ(5, config->entries->Count());
    const Ref<Game::Missions::AchievementDefinition> collection = config->Find("collectioncount");
    ASSERT_NE(nullptr, collection.Get());
    EXPECT_TRUE(collection->incremental);
    EXPECT_EQ(10, collection->target);
    EXPECT_FALSE(config->Find("OnlineWin")->incremental);
    EXPECT_EQ(0, config->Find("MissionCollection")->target);
}
TEST_F(MissionsContentTest, ACompletionBringsUpTheBannerFromItsPrefab)
{
    const Ref<Game::Missions::AchievementBanner> banner = Game::Missions::AchievementBanner::Instance();
    ASSERT_NE(nullptr, banner.Get());
    ASSERT_NE(nullptr, banner->panel.Get());
    EXPECT_NE(nullptr, banner->iconSprite.Get());
    EXPECT_NE(nullptr, banner->titleText.Get());
    EXPECT_NE(nullptr, banner->descriptionText.Get());
    EXPECT_EQ((NuvroEngine::Vector3{0.0f, 200.0f, 0.0f}), banner->hiddenPosition);
    NuvroEngine::Object::DestroyImmediate(banner->gameObject().Get());
}
} // namespace
