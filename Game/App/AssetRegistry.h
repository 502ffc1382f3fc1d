#pragma once
// The one place the game's scripts reach their configuration assets through. Each asset
// loads from the resources on first use and stays for the run; a missing resource gives
// none and is tried again on the next read, and an asset the engine destroyed loads
// again. PreloadAll moves the loads of most assets to the start of the game; the arena
// catalog is left to the first battle, the battle mode and team
// bonus catalogs to their first reads.

#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/App/CpuOpponentConfig.h"
#include "Game/App/GameSettings.h"
#include "Game/App/RegistryAssetClasses.h"
#include "Game/Figures/BattleModeCatalog.h"
#include "Game/Figures/PrizeCatalog.h"
#include "Game/Figures/TeamBonusCatalog.h"
#include "Game/Missions/Model/StoryMissionPaths.h"
#include "Game/Figures/VersusSettings.h"
#include "Game/Map/TicketHuntSettings.h"
#include "Game/Map/ZoneMusicTable.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
class AssetRegistry : public ScriptRuntime::Object
{
public:
    // Resource paths of the assets, in the order of the fields.
    static constexpr const char* kFigureCatalogPath = "Config/FigureCatalog";
    static constexpr const char* kMissionListPath = "Config/MissionList";
    static constexpr const char* kShopCatalogPath = "Config/ShopCatalog";
    static constexpr const char* kAbilityCatalogPath = "Config/AbilityCatalog";
    static constexpr const char* kItemCatalogPath = "Config/ItemCatalog";
    static constexpr const char* kSharedConfigPath = "Config/SharedConfig";
    static constexpr const char* kVersusRandomListPath = "Config/VersusRandomList";
    static constexpr const char* kGameSettingsPath = "Config/GameSettings";
    static constexpr const char* kMapObjectSettingsPath = "Config/MapObjectSettings";
    static constexpr const char* kAchievementConfigPath = "Config/AchievementConfig";
    static constexpr const char* kBlindBoxListPath = "Config/BlindBoxList";
    static constexpr const char* kBlindBoxSettingsPath = "Config/BlindBoxSettings";
    static constexpr const char* kTeamSelectionConfigPath = "Config/TeamSelectionConfig";
    static constexpr const char* kSkinCatalogPath = "Config/SkinCatalog";
    static constexpr const char* kDailyMissionPoolPath = "Config/DailyMissionPool";
    static constexpr const char* kDailyRewardConfigPath = "Config/DailyRewardConfig";
    static constexpr const char* kMapPieceSettingsPath = "Config/MapPieceSettings";
    static constexpr const char* kMapConfigPath = "Config/MapConfig";
    static constexpr const char* kCpuOpponentConfigPath = "Config/CpuOpponentConfig";
    static constexpr const char* kStatusEffectCatalogPath = "Config/StatusEffectCatalog";
    static constexpr const char* kRankTablePath = "Config/RankTable";
    static constexpr const char* kRandomChoiceAssetPath = "Config/RandomChoiceAsset";
    static constexpr const char* kOnlineSettingsPath = "Config/OnlineSettings";
    static constexpr const char* kArenaCatalogPath = "Config/ArenaCatalog";
    static constexpr const char* kPickupConfigPath = "Config/PickupConfig";
    static constexpr const char* kTicketHuntSettingsPath = "Config/TicketHuntSettings";
    static constexpr const char* kZoneMusicTablePath = "Config/ZoneMusicTable";
    static constexpr const char* kVersusSettingsPath = "Config/VersusSettings";
    static constexpr const char* kVersusLevelTablePath = "Config/VersusLevels";
    static constexpr const char* kBattleModeCatalogPath = "Config/BattleModeCatalog";
    static constexpr const char* kTeamBonusCatalogPath = "Config/TeamBonusCatalog";
    static constexpr const char* kStoryMissionPathsPath = "Config/StoryMissionPaths";
    static constexpr const char* kPrizeCatalogPath = "Config/PrizeCatalog";

    // The registry, made (empty) on first use and kept for the run.
    static ScriptRuntime::Ref<AssetRegistry> Instance();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    void PreloadAll();

    ScriptRuntime::Ref<Game::Core::FigureCatalog> FigureCatalog();
    ScriptRuntime::Ref<Game::Core::MissionList> MissionList();
    ScriptRuntime::Ref<Game::Core::ShopCatalog> ShopCatalog();
    ScriptRuntime::Ref<Game::Core::AbilityCatalog> AbilityCatalog();
    ScriptRuntime::Ref<Game::Core::ItemCatalog> ItemCatalog();
    ScriptRuntime::Ref<Game::Core::SharedConfig> SharedConfig();
    ScriptRuntime::Ref<Game::Core::VersusRandomList> VersusRandomList();
    ScriptRuntime::Ref<Game::Core::GameSettings> GameSettings();
    ScriptRuntime::Ref<Game::Core::MapObjectSettings> MapObjectSettings();
    ScriptRuntime::Ref<Game::Core::AchievementConfig> AchievementConfig();
    ScriptRuntime::Ref<Game::Core::BlindBoxList> BlindBoxList();
    ScriptRuntime::Ref<Game::Core::BlindBoxSettings> BlindBoxSettings();
    ScriptRuntime::Ref<Game::Core::TeamSelectionConfig> TeamSelectionConfig();
    ScriptRuntime::Ref<Game::Core::SkinCatalog> SkinCatalog();
    ScriptRuntime::Ref<Game::Core::NamedTextPairTable> DailyMissionPool();
    ScriptRuntime::Ref<Game::Core::DailyRewardConfig> DailyRewardConfig();
    ScriptRuntime::Ref<Game::Core::MapPieceSettings> MapPieceSettings();
    ScriptRuntime::Ref<Game::Core::MapConfig> MapConfig();
    ScriptRuntime::Ref<Game::Core::CpuOpponentConfig> CpuOpponentConfig();
    ScriptRuntime::Ref<Game::Core::StatusEffectCatalog> StatusEffectCatalog();
    ScriptRuntime::Ref<Game::Core::RangeTable> RankTable();
    ScriptRuntime::Ref<Game::Core::RandomChoiceAsset> RandomChoiceAsset();
    ScriptRuntime::Ref<Game::Core::OnlineSettings> OnlineSettings();
    // The battle arenas, loaded when the first battle asks for them (never by PreloadAll).
    ScriptRuntime::Ref<Game::Battle::ArenaCatalog> ArenaCatalog();
    // The versus settings and battle modes, loaded on their first read (never by PreloadAll).
    ScriptRuntime::Ref<Game::Figures::BattleModeCatalog> BattleModeCatalog();
    // The team combination bonuses, loaded on their first read (never by PreloadAll).
    ScriptRuntime::Ref<Game::Figures::TeamBonusCatalog> TeamBonusCatalog();
    ScriptRuntime::Ref<Game::Missions::StoryMissionPaths> StoryMissionPaths();
    // The map pickups' settings, loaded when the first pickup is collected.
    ScriptRuntime::Ref<Game::Core::PickupConfig> PickupConfig();
    ScriptRuntime::Ref<Game::Map::TicketHuntSettings> TicketHuntSettings();
    ScriptRuntime::Ref<Game::Map::ZoneMusicTable> ZoneMusicTable();
    // The versus tuning and level table, loaded when the player data first asks for them.
    ScriptRuntime::Ref<Game::Figures::VersusSettings> VersusSettings();
    ScriptRuntime::Ref<Game::Figures::VersusLevelTable> VersusLevelTable();
    // The prizes battles hand out, loaded on their first read (never by PreloadAll).
    ScriptRuntime::Ref<Game::Figures::PrizeCatalog> PrizeCatalog();

    ScriptRuntime::Ref<Game::Core::FigureCatalog> m_FigureCatalog;
    ScriptRuntime::Ref<Game::Core::MissionList> m_MissionList;
    ScriptRuntime::Ref<Game::Core::ShopCatalog> m_ShopCatalog;
    ScriptRuntime::Ref<Game::Core::AbilityCatalog> m_AbilityCatalog;
    ScriptRuntime::Ref<Game::Core::ItemCatalog> m_ItemCatalog;
    ScriptRuntime::Ref<Game::Core::SharedConfig> m_SharedConfig;
    ScriptRuntime::Ref<Game::Core::VersusRandomList> m_VersusRandomList;
    ScriptRuntime::Ref<Game::Core::GameSettings> m_GameSettings;
    ScriptRuntime::Ref<Game::Core::MapObjectSettings> m_MapObjectSettings;
    ScriptRuntime::Ref<Game::Core::AchievementConfig> m_AchievementConfig;
    ScriptRuntime::Ref<Game::Core::BlindBoxList> m_BlindBoxList;
    ScriptRuntime::Ref<Game::Core::BlindBoxSettings> m_BlindBoxSettings;
    ScriptRuntime::Ref<Game::Core::TeamSelectionConfig> m_TeamSelectionConfig;
    ScriptRuntime::Ref<Game::Core::SkinCatalog> m_SkinCatalog;
    ScriptRuntime::Ref<Game::Core::NamedTextPairTable> m_DailyMissionPool;
    ScriptRuntime::Ref<Game::Core::DailyRewardConfig> m_DailyRewardConfig;
    ScriptRuntime::Ref<Game::Core::MapPieceSettings> m_MapPieceSettings;
    ScriptRuntime::Ref<Game::Core::MapConfig> m_MapConfig;
    ScriptRuntime::Ref<Game::Core::CpuOpponentConfig> m_CpuOpponentConfig;
    ScriptRuntime::Ref<Game::Core::StatusEffectCatalog> m_StatusEffectCatalog;
    ScriptRuntime::Ref<Game::Core::RangeTable> m_RankTable;
    ScriptRuntime::Ref<Game::Core::RandomChoiceAsset> m_RandomChoiceAsset;
    ScriptRuntime::Ref<Game::Core::OnlineSettings> m_OnlineSettings;
    ScriptRuntime::Ref<Game::Battle::ArenaCatalog> m_ArenaCatalog;
    ScriptRuntime::Ref<Game::Figures::BattleModeCatalog> m_BattleModeCatalog;
    ScriptRuntime::Ref<Game::Figures::TeamBonusCatalog> m_TeamBonusCatalog;
    ScriptRuntime::Ref<Game::Missions::StoryMissionPaths> m_StoryMissionPaths;
    ScriptRuntime::Ref<Game::Core::PickupConfig> m_PickupConfig;
    ScriptRuntime::Ref<Game::Map::TicketHuntSettings> m_TicketHuntSettings;
    ScriptRuntime::Ref<Game::Map::ZoneMusicTable> m_ZoneMusicTable;
    ScriptRuntime::Ref<Game::Figures::VersusSettings> m_VersusSettings;
    ScriptRuntime::Ref<Game::Figures::VersusLevelTable> m_VersusLevelTable;
    ScriptRuntime::Ref<Game::Figures::PrizeCatalog> m_PrizeCatalog;
};
} // namespace Game::Core
