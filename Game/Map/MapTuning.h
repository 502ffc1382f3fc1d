#pragma once
// What the district map reads of the game's configuration: the map scene's default name,
// the bonus a ticket pickup adds, the daily reward calendar's configuration, the zones'
// music, the avatar's swipe sounds and the places' prefabs and stages. The game's application layer installs the source
// when it loads (it reads the assets the asset registry hands out).

#include "Game/Map/DailyRewardConfig.h"
#include "Game/Map/MapLocation.h"
#include "Game/Map/TicketHuntSettings.h"
#include "Game/Core/Services/SharedListAssets.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Items/ItemCatalog.h"
#include "Game/Map/ZoneMusicTable.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

#include <string>
#include <vector>

namespace Game::Map
{
class MapTuning
{
public:
    virtual ~MapTuning() = default;

    // Raises a null reference when the settings asset is missing.
    virtual ScriptRuntime::Ref<System::String> DefaultMapSceneName() = 0;
    // False, leaving the amount, when the pickups' settings asset is missing.
    virtual bool PickupBonusAmount(float& amount) = 0;
    // None when the asset is missing.
    virtual ScriptRuntime::Ref<Game::Core::DailyRewardConfig> DailyRewards() = 0;
    // The chance (0 to 1) that the avatar speaks a voice line it is asked for; 1 when the
    // settings asset is missing.
    virtual float VoiceLineChance() { return 1.0f; }
    // The map's music of each zone by day and night; none when the asset is missing.
    virtual ScriptRuntime::Ref<ZoneMusicTable> ZoneMusic() { return nullptr; }
    // The names of the sounds a swipe of the avatar plays one of; none when the settings
    // asset is missing or lists none.
    virtual std::vector<std::string> SwipeSounds() { return {}; }
    // The catalogue of the figures; none when the asset is missing.
    virtual ScriptRuntime::Ref<Game::Core::FigureCatalog> FigureCatalog() { return nullptr; }
    // The catalogue of the items; none when the asset is missing.
    virtual ScriptRuntime::Ref<Game::Core::ItemCatalog> ItemCatalog() { return nullptr; }
    // The prefab path of the place's entry in the configuration; false, leaving the path,
    // when the configuration has no entry of the id.
    virtual bool LocationPrefabPath(int32_t locationId, std::string& path)
    {
        (void)locationId;
        (void)path;
        return false;
    }
    // The seen key of the place's entry in the configuration; false, leaving the key, when
    // the configuration has no entry of the id.
    virtual bool LocationSeenKey(int32_t locationId, std::string& key)
    {
        (void)locationId;
        (void)key;
        return false;
    }
    // The stage of the first preset of the place's entry; none when the configuration,
    // the entry or its presets are missing.
    virtual ScriptRuntime::Ref<MapLocationStage> LocationStage(int32_t locationId)
    {
        (void)locationId;
        return nullptr;
    }
    // The real seconds a queued timed task waits after the last task finished; 0 when the
    // settings asset is missing.
    virtual float TaskPauseSeconds() { return 0.0f; }
    // The coins a rest costs; false, leaving the cost, when the configuration has none.
    virtual bool RestCost(int32_t& cost)
    {
        (void)cost;
        return false;
    }
    // The place's name as shown (its name key's text, its plain name without a key); false,
    // leaving the name, when the configuration has no place of the id.
    virtual bool PlaceName(int32_t placeId, std::string& name)
    {
        (void)placeId;
        (void)name;
        return false;
    }
    // The sprite that stands for a mission requirement's item; false, leaving the name,
    // for an item the table lacks.
    virtual bool RequirementSprite(int32_t itemId, std::string& sprite)
    {
        (void)itemId;
        (void)sprite;
        return false;
    }

    // The ticket hunt's settings; none when the asset is missing.
    virtual ScriptRuntime::Ref<TicketHuntSettings> HuntSettings() { return nullptr; }

    // The score tiers of the lobby's player cards: each tier's badge sprite by the
    // lowest score that reaches it, and its frame; none when the asset is missing.
    virtual ScriptRuntime::Ref<Game::Core::RandomChoiceAsset> ScoreTiers() { return nullptr; }

    // The installed source, or none.
    static MapTuning* Installed();
    // Installs the source (none uninstalls it); it must outlive its use.
    static void Install(MapTuning* source);
};
} // namespace Game::Map
