// The asset registry's placeholders: an asset of the registry's class at each registry
// path that no area before this one wrote, so that every registry read finds its asset.
// An area that fills a registry asset in writes it itself and this one leaves its path.
//
// The shared configuration written here holds one entry, the map encounter's place (entry
// 8, the place every encounter shows): its visual's prefab (the manifest's
// map.encounter-prefab, which the map's content writes) and one preset, the place's only
// stage. Without that manifest line the configuration has no place at all. After it come
// the map's places, one per map.place line "<id> <name> <name key>": the entry of the id
// with its name, the key of the name shown, the encounter's visual and one stage of its
// name.

#include <sstream>
#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Map/GameContext.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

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

namespace
{
constexpr const char* kEncounterEntryPath = "Config/SharedConfigEntries/Encounter";
constexpr const char* kEncounterEntryName = "Encounter";
constexpr const char* kPlaceEntryFolder = "Config/SharedConfigEntries/Places/";

void WriteEncounterLocationEntry(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    if (!manifest.Has("map.encounter-prefab"))
        return;
    Ref<Game::Core::SharedConfig> config = writer.AssetAt<Game::Core::SharedConfig>(Game::Core::AssetRegistry::kSharedConfigPath);
    Ref<Game::Core::SharedConfigEntry> entry = writer.NewAsset<Game::Core::SharedConfigEntry>(kEncounterEntryPath);
    if (config == nullptr || entry == nullptr)
        return writer.Fail("the shared configuration's encounter entry cannot be written");
    entry->number = Game::Map::GameContext::kEncounterLocationId;
    entry->name = System::String::New(kEncounterEntryName);
    entry->prefabPath = System::String::New(manifest.Text("map.encounter-prefab"));
    Ref<Game::Map::MapLocationPreset> preset = ScriptRuntime::New<Game::Map::MapLocationPreset>();
    preset->Name = System::String::New(kEncounterEntryName);
    preset->Stage = ScriptRuntime::New<Game::Map::MapLocationStage>();
    preset->Stage->Name = System::String::New(kEncounterEntryName);
    entry->locationPresets->Add(preset);
    if (config->entries == nullptr)
        config->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::SharedConfigEntry>>>();
    config->entries->Add(entry);
    writer.LoadFirst(config.Get(), entry.Get());
}

void WritePlaceEntries(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::vector<std::string> lines = manifest.List("map.place");
    if (lines.empty())
        return;
    Ref<Game::Core::SharedConfig> config = writer.AssetAt<Game::Core::SharedConfig>(Game::Core::AssetRegistry::kSharedConfigPath);
    if (config == nullptr || config->entries == nullptr)
        return writer.Fail("the map's places need the shared configuration with its encounter entry (map.encounter-prefab)");
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        int32_t id = 0;
        std::string name, key;
        if (!(fields >> id >> name >> key) || !(fields >> std::ws).eof() || config->GetEntry(id).Get() != nullptr)
        {
            writer.Fail("the manifest's map.place \"" + line + "\" is not \"<id> <name> <name key>\" of an id of its own");
            continue;
        }
        Ref<Game::Core::SharedConfigEntry> entry = writer.NewAsset<Game::Core::SharedConfigEntry>(std::string(kPlaceEntryFolder) + name);
        if (entry == nullptr)
            continue;
        entry->number = id;
        entry->name = System::String::New(name);
        entry->displayNameKey = System::String::New(key);
        entry->prefabPath = System::String::New(manifest.Text("map.encounter-prefab"));
        Ref<Game::Map::MapLocationPreset> preset = ScriptRuntime::New<Game::Map::MapLocationPreset>();
        preset->Name = entry->name;
        preset->Stage = ScriptRuntime::New<Game::Map::MapLocationStage>();
        preset->Stage->Name = entry->name;
        entry->locationPresets->Add(preset);
        config->entries->Add(entry);
        writer.LoadFirst(config.Get(), entry.Get());
    }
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
    const bool writesSharedConfig = !writer.HasAsset(AssetRegistry::kSharedConfigPath);
    for (const RegistryEntry& entry : entries)
        if (!writer.HasAsset(entry.path))
            writer.NewAssetOfClass(entry.klass(), entry.path);
    if (!writesSharedConfig)
        return;
    WriteEncounterLocationEntry(writer);
    WritePlaceEntries(writer);
}
