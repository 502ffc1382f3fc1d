// The asset registry's placeholders: an asset of the registry's class at each registry
// path that no area before this one wrote, so that every registry read finds its asset.
// An area that fills a registry asset in writes it itself and this one leaves its path.

#include "Game/App/AssetRegistry.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
struct RegistryEntry
{
    const char* path;
    ScriptRuntime::Class* (*klass)();
};

template<typename T>
ScriptRuntime::Class* RegistryClass()
{
    return ScriptRuntime::ClassOf<T>();
}
} // namespace

void WriteRegistryPlaceholdersContent(GameContentWriter& writer)
{
    using namespace Game::Core;
    const RegistryEntry entries[] = {
        {AssetRegistry::kFigureCatalogPath, &RegistryClass<FigureCatalog>},
        {AssetRegistry::kMissionListPath, &RegistryClass<MissionList>},
        {AssetRegistry::kShopCatalogPath, &RegistryClass<ShopCatalog>},
        {AssetRegistry::kAbilityCatalogPath, &RegistryClass<AbilityCatalog>},
        {AssetRegistry::kItemCatalogPath, &RegistryClass<ItemCatalog>},
        {AssetRegistry::kSharedConfigPath, &RegistryClass<SharedConfig>},
        {AssetRegistry::kVersusRandomListPath, &RegistryClass<VersusRandomList>},
        {AssetRegistry::kGameSettingsPath, &RegistryClass<GameSettings>},
        {AssetRegistry::kMapObjectSettingsPath, &RegistryClass<MapObjectSettings>},
        {AssetRegistry::kAchievementConfigPath, &RegistryClass<AchievementConfig>},
        {AssetRegistry::kBlindBoxListPath, &RegistryClass<BlindBoxList>},
        {AssetRegistry::kBlindBoxSettingsPath, &RegistryClass<BlindBoxSettings>},
        {AssetRegistry::kTeamSelectionConfigPath, &RegistryClass<TeamSelectionConfig>},
        {AssetRegistry::kSkinCatalogPath, &RegistryClass<SkinCatalog>},
        {AssetRegistry::kDailyMissionPoolPath, &RegistryClass<NamedTextPairTable>},
        {AssetRegistry::kDailyRewardConfigPath, &RegistryClass<DailyRewardConfig>},
        {AssetRegistry::kMapPieceSettingsPath, &RegistryClass<MapPieceSettings>},
        {AssetRegistry::kMapConfigPath, &RegistryClass<MapConfig>},
        {AssetRegistry::kCpuOpponentConfigPath, &RegistryClass<CpuOpponentConfig>},
        {AssetRegistry::kStatusEffectCatalogPath, &RegistryClass<StatusEffectCatalog>},
        {AssetRegistry::kRankTablePath, &RegistryClass<RangeTable>},
        {AssetRegistry::kRandomChoiceAssetPath, &RegistryClass<RandomChoiceAsset>},
        {AssetRegistry::kOnlineSettingsPath, &RegistryClass<OnlineSettings>},
        {AssetRegistry::kArenaCatalogPath, &RegistryClass<Game::Battle::ArenaCatalog>},
    };
    for (const RegistryEntry& entry : entries)
        if (!writer.HasAsset(entry.path))
            writer.NewAssetOfClass(entry.klass(), entry.path);
}
