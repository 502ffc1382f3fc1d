/*
 * Gives the game one shared registry whose accessors hand out configuration assets, loading each
 * from its resource path when it is asked for. The accessors all go through one helper that tests
 * the asset's field, loads into it if needed and returns it, so the fields are the whole cache.
 * Callers start from Instance(), which holds the registry until ResetStatics drops it. PreloadAll
 * is only a fixed run of accessor calls, so preloaded and lazily read assets end up in the same
 * state. The script class registration at the end ties the same fields to their script names.
 */
#include "Game/App/AssetRegistry.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

namespace
{
// Holds the single registry for the process. It starts empty; GetOrMake fills it and Clear empties
// it, and nothing else here touches it.
ScriptRuntime::RunObject<AssetRegistry> s_AssetRegistryInstance;

// Loads the asset into its field when the field holds none or a destroyed object.
template<typename T>
Ref<T> LoadIfMissing(Ref<T>& field, const char* path)
{
    // The engine's own conversion is asked instead of comparing the pointer with null, because a
    // destroyed object can still be referenced by the field and must count as absent.
    if (!NuvroEngine::Object::op_Implicit(field.Get()))
        field = NuvroEngine::Resources::Load<T>(System::String::New(path));
    // After a failed load the field holds none, so this returns none and the next call tries the
    // resource again. No failure is remembered or logged here, so callers have to test the result.
    return field;
}
} // namespace

// The lambda runs only when no registry is held, so repeated calls return the same object. Making
// it loads no asset; the fields fill as their accessors are called.
Ref<AssetRegistry> AssetRegistry::Instance()
{
    return s_AssetRegistryInstance.GetOrMake([] { return ScriptRuntime::New<AssetRegistry>(); });
}

// The cached assets go with the registry: the next Instance() makes a new one with empty fields,
// and each asset is loaded again on its next read. A caller still holding the old reference keeps
// using the old registry and its fields.
void AssetRegistry::ResetStatics()
{
    s_AssetRegistryInstance.Clear();
}

// Calls the accessors for their side effect and drops the results. Running it twice is cheap,
// since a held asset is not loaded again, but an asset that was missing the first time is looked
// up once more.
void AssetRegistry::PreloadAll()
{
    // The order of these nineteen calls is the order of the loads, and the registry's tests
    // compare it exactly; a call added, removed or moved here needs the same change in the list
    // there.
    FigureCatalog();
    AbilityCatalog();
    ItemCatalog();
    VersusRandomList();
    GameSettings();
    MissionList();
    ShopCatalog();
    SharedConfig();
    AchievementConfig();
    SkinCatalog();
    DailyMissionPool();
    DailyRewardConfig();
    MapPieceSettings();
    MapConfig();
    CpuOpponentConfig();
    StatusEffectCatalog();
    RankTable();
    RandomChoiceAsset();
    OnlineSettings();
}

// The bare return type is looked up in the namespace and so means the asset class. Inside the
// class the method of the same name hides that type, which is why the header spells it out in
// full. The helper needs no type argument, as it takes it from the field. The accessors below
// follow the same pattern.
Ref<FigureCatalog> AssetRegistry::FigureCatalog()
{
    return LoadIfMissing(m_FigureCatalog, kFigureCatalogPath);
}

Ref<MissionList> AssetRegistry::MissionList()
{
    return LoadIfMissing(m_MissionList, kMissionListPath);
}

Ref<ShopCatalog> AssetRegistry::ShopCatalog()
{
    return LoadIfMissing(m_ShopCatalog, kShopCatalogPath);
}

Ref<AbilityCatalog> AssetRegistry::AbilityCatalog()
{
    return LoadIfMissing(m_AbilityCatalog, kAbilityCatalogPath);
}

Ref<ItemCatalog> AssetRegistry::ItemCatalog()
{
    return LoadIfMissing(m_ItemCatalog, kItemCatalogPath);
}

Ref<SharedConfig> AssetRegistry::SharedConfig()
{
    return LoadIfMissing(m_SharedConfig, kSharedConfigPath);
}

Ref<VersusRandomList> AssetRegistry::VersusRandomList()
{
    return LoadIfMissing(m_VersusRandomList, kVersusRandomListPath);
}

Ref<GameSettings> AssetRegistry::GameSettings()
{
    return LoadIfMissing(m_GameSettings, kGameSettingsPath);
}

// Not part of PreloadAll, so the first caller pays for the load. The same holds for the blind box
// and team selection accessors below.
Ref<MapObjectSettings> AssetRegistry::MapObjectSettings()
{
    return LoadIfMissing(m_MapObjectSettings, kMapObjectSettingsPath);
}

Ref<AchievementConfig> AssetRegistry::AchievementConfig()
{
    return LoadIfMissing(m_AchievementConfig, kAchievementConfigPath);
}

Ref<BlindBoxList> AssetRegistry::BlindBoxList()
{
    return LoadIfMissing(m_BlindBoxList, kBlindBoxListPath);
}

Ref<BlindBoxSettings> AssetRegistry::BlindBoxSettings()
{
    return LoadIfMissing(m_BlindBoxSettings, kBlindBoxSettingsPath);
}

Ref<TeamSelectionConfig> AssetRegistry::TeamSelectionConfig()
{
    return LoadIfMissing(m_TeamSelectionConfig, kTeamSelectionConfigPath);
}

Ref<SkinCatalog> AssetRegistry::SkinCatalog()
{
    return LoadIfMissing(m_SkinCatalog, kSkinCatalogPath);
}

// The pool has no class of its own: it is a general table of named text pairs, told apart from
// other such tables only by its path.
Ref<NamedTextPairTable> AssetRegistry::DailyMissionPool()
{
    return LoadIfMissing(m_DailyMissionPool, kDailyMissionPoolPath);
}

Ref<DailyRewardConfig> AssetRegistry::DailyRewardConfig()
{
    return LoadIfMissing(m_DailyRewardConfig, kDailyRewardConfigPath);
}

Ref<MapPieceSettings> AssetRegistry::MapPieceSettings()
{
    return LoadIfMissing(m_MapPieceSettings, kMapPieceSettingsPath);
}

Ref<MapConfig> AssetRegistry::MapConfig()
{
    return LoadIfMissing(m_MapConfig, kMapConfigPath);
}

Ref<CpuOpponentConfig> AssetRegistry::CpuOpponentConfig()
{
    return LoadIfMissing(m_CpuOpponentConfig, kCpuOpponentConfigPath);
}

Ref<StatusEffectCatalog> AssetRegistry::StatusEffectCatalog()
{
    return LoadIfMissing(m_StatusEffectCatalog, kStatusEffectCatalogPath);
}

// Another general table type, here a range table, bound to the rank data by its path alone.
Ref<RangeTable> AssetRegistry::RankTable()
{
    return LoadIfMissing(m_RankTable, kRankTablePath);
}

Ref<RandomChoiceAsset> AssetRegistry::RandomChoiceAsset()
{
    return LoadIfMissing(m_RandomChoiceAsset, kRandomChoiceAssetPath);
}

Ref<OnlineSettings> AssetRegistry::OnlineSettings()
{
    return LoadIfMissing(m_OnlineSettings, kOnlineSettingsPath);
}

// From here to the last accessor, no asset is preloaded, so each of these loads at its first read.
Ref<Game::Battle::ArenaCatalog> AssetRegistry::ArenaCatalog()
{
    return LoadIfMissing(m_ArenaCatalog, kArenaCatalogPath);
}

Ref<Game::Figures::BattleModeCatalog> AssetRegistry::BattleModeCatalog()
{
    return LoadIfMissing(m_BattleModeCatalog, kBattleModeCatalogPath);
}

Ref<Game::Figures::TeamBonusCatalog> AssetRegistry::TeamBonusCatalog()
{
    return LoadIfMissing(m_TeamBonusCatalog, kTeamBonusCatalogPath);
}

Ref<Game::Figures::PrizeCatalog> AssetRegistry::PrizeCatalog()
{
    return LoadIfMissing(m_PrizeCatalog, kPrizeCatalogPath);
}

Ref<Game::Missions::StoryMissionPaths> AssetRegistry::StoryMissionPaths()
{
    return LoadIfMissing(m_StoryMissionPaths, kStoryMissionPathsPath);
}

Ref<Game::Map::TicketHuntSettings> AssetRegistry::TicketHuntSettings()
{
    return LoadIfMissing(m_TicketHuntSettings, kTicketHuntSettingsPath);
}

Ref<PickupConfig> AssetRegistry::PickupConfig()
{
    return LoadIfMissing(m_PickupConfig, kPickupConfigPath);
}

Ref<Game::Map::ZoneMusicTable> AssetRegistry::ZoneMusicTable()
{
    return LoadIfMissing(m_ZoneMusicTable, kZoneMusicTablePath);
}

Ref<Game::Figures::VersusSettings> AssetRegistry::VersusSettings()
{
    return LoadIfMissing(m_VersusSettings, kVersusSettingsPath);
}

// The resource is named "Config/VersusLevels", unlike the others, whose path ends in the
// accessor's name, so a search for the accessor's name will not find the asset.
Ref<Game::Figures::VersusLevelTable> AssetRegistry::VersusLevelTable()
{
    return LoadIfMissing(m_VersusLevelTable, kVersusLevelTablePath);
}
} // namespace Game::Core

// Connects the C++ members to the script class of the same name. The quoted names are the script
// side's, so renaming a member here leaves them alone, while changing a string changes which
// script field is meant.
NUVRO_SCRIPT_CLASS(Game::Core::AssetRegistry, ScriptRuntime::Object, "Game.Core.dll", "Game.Core", "AssetRegistry")
{
    c.Field("figureCatalog", &Game::Core::AssetRegistry::m_FigureCatalog);
    c.Field("missionList", &Game::Core::AssetRegistry::m_MissionList);
    c.Field("shopCatalog", &Game::Core::AssetRegistry::m_ShopCatalog);
    c.Field("abilityCatalog", &Game::Core::AssetRegistry::m_AbilityCatalog);
    c.Field("itemCatalog", &Game::Core::AssetRegistry::m_ItemCatalog);
    c.Field("sharedConfig", &Game::Core::AssetRegistry::m_SharedConfig);
    c.Field("versusRandomList", &Game::Core::AssetRegistry::m_VersusRandomList);
    c.Field("gameSettings", &Game::Core::AssetRegistry::m_GameSettings);
    c.Field("mapObjectSettings", &Game::Core::AssetRegistry::m_MapObjectSettings);
    c.Field("achievementConfig", &Game::Core::AssetRegistry::m_AchievementConfig);
    c.Field("blindBoxList", &Game::Core::AssetRegistry::m_BlindBoxList);
    c.Field("blindBoxSettings", &Game::Core::AssetRegistry::m_BlindBoxSettings);
    c.Field("teamSelectionConfig", &Game::Core::AssetRegistry::m_TeamSelectionConfig);
    c.Field("skinCatalog", &Game::Core::AssetRegistry::m_SkinCatalog);
    c.Field("dailyMissionPool", &Game::Core::AssetRegistry::m_DailyMissionPool);
    c.Field("dailyRewardConfig", &Game::Core::AssetRegistry::m_DailyRewardConfig);
    c.Field("mapPieceSettings", &Game::Core::AssetRegistry::m_MapPieceSettings);
    c.Field("mapConfig", &Game::Core::AssetRegistry::m_MapConfig);
    c.Field("cpuOpponentConfig", &Game::Core::AssetRegistry::m_CpuOpponentConfig);
    c.Field("statusEffectCatalog", &Game::Core::AssetRegistry::m_StatusEffectCatalog);
    c.Field("rankTable", &Game::Core::AssetRegistry::m_RankTable);
    c.Field("randomChoiceAsset", &Game::Core::AssetRegistry::m_RandomChoiceAsset);
    c.Field("onlineSettings", &Game::Core::AssetRegistry::m_OnlineSettings);
    c.Field("arenaCatalog", &Game::Core::AssetRegistry::m_ArenaCatalog);
    c.Field("pickupConfig", &Game::Core::AssetRegistry::m_PickupConfig);
    c.Field("ticketHuntSettings", &Game::Core::AssetRegistry::m_TicketHuntSettings);
    c.Field("zoneMusicTable", &Game::Core::AssetRegistry::m_ZoneMusicTable);
    c.Field("versusSettings", &Game::Core::AssetRegistry::m_VersusSettings);
    c.Field("versusLevelTable", &Game::Core::AssetRegistry::m_VersusLevelTable);
    c.Field("battleModeCatalog", &Game::Core::AssetRegistry::m_BattleModeCatalog);
    c.Field("teamBonusCatalog", &Game::Core::AssetRegistry::m_TeamBonusCatalog);
    c.Field("storyMissionPaths", &Game::Core::AssetRegistry::m_StoryMissionPaths);
    c.Field("prizeCatalog", &Game::Core::AssetRegistry::m_PrizeCatalog);
    // The only method registered here; the accessors are reached from C++ code alone as far as
    // this registration goes.
    c.Method("PreloadAll", &Game::Core::AssetRegistry::PreloadAll);
}
