// The daily missions' configuration and the achievements. The daily configuration holds
// the character keys, tags and templates the manifest lists; a template line is "<kind>
// <difficulty> <count min> <count max> <level min> <level max> <coins> <second currency>",
// its reward options the two currency amounts (an amount of 0 gives none). The achievement
// configuration at the registry's path lists "<id> <incremental 0 or 1> <target> <icon>".
// The achievement banner's prefab: the banner behaviour on the root, its panel below with
// the picture, the title and the description.

#include <sstream>
#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Missions/Achievements/AchievementBanner.h"
#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Missions/Daily/DailyMissionConfig.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

void AddKeys(ContentManifest& manifest, const std::string& key, Game::Missions::Daily::DailyMissionConfig::StringList& into)
{
    std::istringstream words(manifest.Text(key));
    for (std::string word; words >> word;)
        into.Add(System::String::New(word));
}

Ref<Game::Missions::DailyRewardOption> Currency(int32_t currency, int32_t amount)
{
    Ref<Game::Missions::DailyRewardOption> option = ScriptRuntime::New<Game::Missions::DailyRewardOption>();
    option->rewardType = Game::Missions::DailyRewardOption::kCurrency;
    option->currency = currency;
    option->amount = amount;
    option->itemId = -1;
    return option;
}

void WriteDailyMissionConfig(GameContentWriter& writer)
{
    using Game::Missions::Daily::DailyMissionConfig;
    ContentManifest& manifest = writer.Manifest();
    Ref<DailyMissionConfig> config = writer.NewAsset<DailyMissionConfig>(Game::Missions::Daily::DailyMissionManager::kConfigPath);
    if (config.Get() == nullptr)
        return;
    AddKeys(manifest, "missions.daily-characters", *config->characterPool0.Get());
    AddKeys(manifest, "missions.daily-figure-tags", *config->figureTags.Get());
    AddKeys(manifest, "missions.daily-opponent-tags", *config->opponentTags.Get());
    config->excludedFigureIds = ScriptRuntime::New<DailyMissionConfig::IntList>();
    for (const std::string& line : manifest.List("missions.daily-template"))
    {
        std::istringstream fields(line);
        Ref<Game::Missions::DailyMissionTemplate> made = ScriptRuntime::New<Game::Missions::DailyMissionTemplate>();
        made->opponentSettings = ScriptRuntime::New<Game::Missions::DailyOpponentSettings>();
        int32_t coins = 0;
        int32_t second = 0;
        if (!(fields >> made->kind >> made->difficulty >> made->countRange.Min >> made->countRange.Max >> made->opponentSettings->levelRange.Min >>
              made->opponentSettings->levelRange.Max >> coins >> second) ||
            !(fields >> std::ws).eof())
        {
            writer.Fail("missions.daily-template \"" + line + "\" is not \"<kind> <difficulty> <count min> <count max> <level min> <level max> <coins> <second currency>\"");
            continue;
        }
        made->rewardOptions = ScriptRuntime::NewArray<Ref<Game::Missions::DailyRewardOption>>(2);
        (*made->rewardOptions)[0] = Currency(0, coins);
        (*made->rewardOptions)[1] = Currency(1, second);
        config->templates->Add(made);
    }
}

void WriteAchievementConfig(GameContentWriter& writer)
{
    using Game::Missions::AchievementDefinition;
    ContentManifest& manifest = writer.Manifest();
    Ref<Game::Missions::AchievementConfig> config = writer.NewAsset<Game::Missions::AchievementConfig>(Game::Core::AssetRegistry::kAchievementConfigPath);
    if (config.Get() == nullptr)
        return;
    for (const std::string& line : manifest.List("missions.achievement"))
    {
        std::istringstream fields(line);
        std::string id, icon;
        int32_t incremental = 0;
        int32_t target = 0;
        if (!(fields >> id >> incremental >> target >> icon) || !(fields >> std::ws).eof() || (incremental != 0 && incremental != 1))
        {
            writer.Fail("missions.achievement \"" + line + "\" is not \"<id> <incremental 0 or 1> <target> <icon>\"");
            continue;
        }
        Ref<AchievementDefinition> definition = ScriptRuntime::New<AchievementDefinition>();
        definition->id = System::String::New(id);
        definition->icon = System::String::New(icon);
        definition->incremental = incremental == 1;
        definition->target = target;
        config->entries->Add(definition);
    }
}
void WriteAchievementBannerPrefab(GameContentWriter& writer)
{
    using Game::Missions::AchievementBanner;
    Ref<NuvroEngine::GameObject> root = writer.NewPrefab(AchievementBanner::kPrefabPath);
    if (root == nullptr)
        return;
    Ref<AchievementBanner> banner = root->AddComponent<AchievementBanner>();
    if (banner == nullptr)
    {
        writer.Fail(std::string("the prefab ") + AchievementBanner::kPrefabPath + " lacks its banner behaviour");
        return;
    }
    banner->panel = GameContentWriter::NewChild(root, "Panel");
    banner->iconSprite = GameContentWriter::NewChild(banner->panel, "Icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
    banner->titleText = GameContentWriter::NewChild(banner->panel, "Title")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
    banner->descriptionText = GameContentWriter::NewChild(banner->panel, "Description")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
    if (banner->iconSprite == nullptr || banner->titleText == nullptr || banner->descriptionText == nullptr)
        writer.Fail(std::string("the prefab ") + AchievementBanner::kPrefabPath + " lacks a component");
}
} // namespace

void WriteMissionsContent(GameContentWriter& writer)
{
    WriteDailyMissionConfig(writer);
    WriteAchievementConfig(writer);
    WriteAchievementBannerPrefab(writer);
}
