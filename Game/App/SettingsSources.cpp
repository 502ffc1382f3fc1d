// The sources the battle, the district map and the player data read the game's settings
// through, over the assets the asset registry hands out, and the tower's link to the
// figure catalog and the player's team; installed when the game's library loads.

#include <cstdint>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Battle/Drops/DropSettings.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Figures/FigureCatalog.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/FrontEnd/Input/TouchTrailSetting.h"
#include "Game/Map/MapTuning.h"
#include "Game/Tower/TowerGameLink.h"

namespace Game::Core
{
namespace
{
using ScriptRuntime::Ref;

// Asks the registry anew on each call and throws a null reference exception when there is no
// settings asset, so the getters below can dereference the result at once. Sources that have a
// fallback must not use it; they ask the registry themselves and test the result.
Ref<GameSettings> PresentSettings()
{
    Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
    if (settings.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return settings;
}

// Keeps no copy of a value, so a changed field shows at the next read. The getters fail in two
// ways: those over the settings or the computer's configuration throw without their asset, while
// the two catalog getters pass on what the registry returns, so their callers have to check for
// null.
class SettingsBattleTuning final : public Battle::BattleTuning
{
public:
    int32_t AbilityTierCount() override { return PresentSettings()->AbilityTierCount(); }
    Abilities::FloatRange PositionFactorRange() override { return PresentSettings()->PositionFactorRange(); }
    PenaltyStepList RepeatPenaltySteps() override { return PresentSettings()->RepeatPenaltySteps(); }
    Ref<System::String> ClassPhrase(int32_t figureClass) override { return PresentSettings()->GetClassPhrase(figureClass); }
    Ref<System::String> ClassSound(int32_t figureClass) override { return PresentSettings()->RandomClassSound(figureClass); }
    bool ShowBattleTexts() override { return PresentSettings()->ShowBattleTexts(); }
    bool ShowOpponentAccessory() override { return PresentSettings()->ShowOpponentAccessory(); }
    float LongPressDuration() override { return PresentSettings()->LongPressDuration(); }
    int32_t DropMinActions() override { return PresentSettings()->DropMinActions(); }
    float DropChance() override { return PresentSettings()->DropChance(); }
    float DiminishStep() override { return PresentSettings()->DiminishStep(); }
    float DiminishFloor() override { return PresentSettings()->DiminishFloor(); }
    float BatteryPerPosition() override { return PresentSettings()->BatteryPerPosition(); }
    float BatteryCharge() override { return PresentSettings()->BatteryCharge(); }
    float BatteryChargeActive() override { return PresentSettings()->BatteryChargeActive(); }
    // This factor and the next read two settings with nearly the same name: the critical bonus
    // takes BonusDamageMultiplier, the advantage bonus BonusDamageFactor. Both are floats, so
    // swapping them would still compile.
    float CriticalBonusFactor() override { return PresentSettings()->BonusDamageMultiplier(); }
    float AdvantageBonusFactor() override { return PresentSettings()->BonusDamageFactor(); }
    // The settings tell the three drop chances apart by letter alone: B is the bonus drop, A the
    // coin drop and C the extra drop. The order here is not alphabetical, so check the letter when
    // moving a line.
    float BonusDropChance() override { return PresentSettings()->DropChanceB(); }
    float CoinDropChance() override { return PresentSettings()->DropChanceA(); }
    float ExtraDropChance() override { return PresentSettings()->DropChanceC(); }
    // The cap on extra drops is stored under the name MaxBatteries.
    int32_t MaxExtraDrops() override { return PresentSettings()->MaxBatteries(); }
    int32_t KnockoutBatteryCount() override { return PresentSettings()->KnockoutBatteryCount(); }
    int32_t VictoryCoins() override { return PresentSettings()->VictoryRewardAmount(); }
    // The cost is stored under the name AbilityBarLimit: an asset holding 650 there makes a
    // rearrangement cost 650.
    int32_t AbilityRearrangeCost() override { return PresentSettings()->AbilityBarLimit(); }
    bool SwapEmptiesMeter() override { return PresentSettings()->SwapEmptiesMeter(); }
    bool OneHealthOpponents() override { return PresentSettings()->OneHealthOpponents(); }
    float OpeningMeterFill() override { return PresentSettings()->OpeningMeterFill(); }
    Ref<Battle::AnnouncerVoiceSet> AnnouncerVoice(int32_t index) override { return PresentSettings()->AnnouncerVoice(index); }
    Ref<Battle::AnnouncerVoiceSet> DefaultAnnouncerVoice() override { return PresentSettings()->DefaultAnnouncerVoice(); }
    Ref<Abilities::AbilityCatalog> AbilityCatalog() override { return AssetRegistry::Instance()->AbilityCatalog(); }
    Ref<Battle::ArenaCatalog> Arenas() override { return AssetRegistry::Instance()->ArenaCatalog(); }
    // The computer's tuning is read anew on every call, so a changed asset takes effect
    // at the next decision.
    int32_t ComputerRepeatLimit() override { return PresentComputerConfig()->MaxConsecutiveUses(); }
    float ComputerDecisionInterval() override { return PresentComputerConfig()->DecisionInterval(); }
    float ComputerNoDecisionChance() override { return PresentComputerConfig()->NoDecisionChance(); }
    Abilities::FloatRange ComputerPostAbilityDelay() override { return PresentComputerConfig()->PostAbilityDelay(); }
    float ComputerHealThreshold() override { return PresentComputerConfig()->HealThreshold(); }
    // Despite the name of the setting, it holds a range with two ends and not a single minimum.
    Abilities::IntRange ComputerAbilitiesBeforeSwap() override { return PresentComputerConfig()->MinAbilitiesBeforeSwap(); }
    float ComputerSwapChance() override { return PresentComputerConfig()->SwapChance(); }

private:
    // The counterpart of PresentSettings for the computer's own asset. The two assets are
    // independent, so these reads work without a settings asset and throw only when the computer's
    // configuration is absent.
    static Ref<CpuOpponentConfig> PresentComputerConfig()
    {
        Ref<CpuOpponentConfig> config = AssetRegistry::Instance()->CpuOpponentConfig();
        if (config.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return config;
    }
};

// Unlike the battle's tuning, this one mostly answers a missing asset with a default, false, an
// empty list or null, so the map can go on without it. Only DefaultMapSceneName throws, as it goes
// through PresentSettings.
class SettingsMapTuning final : public Map::MapTuning
{
public:
    Ref<System::String> DefaultMapSceneName() override { return PresentSettings()->DefaultMapSceneName(); }
    bool PickupBonusAmount(float& amount) override
    {
        Ref<PickupConfig> config = AssetRegistry::Instance()->PickupConfig();
        // On false the amount is left as the caller set it, so the caller has to look at the
        // result before using it.
        if (config == nullptr)
            return false;
        amount = config->BonusAmount;
        return true;
    }
    Ref<Map::TicketHuntSettings> HuntSettings() override { return AssetRegistry::Instance()->TicketHuntSettings(); }
    Ref<DailyRewardConfig> DailyRewards() override { return AssetRegistry::Instance()->DailyRewardConfig(); }
    Ref<Map::ZoneMusicTable> ZoneMusic() override { return AssetRegistry::Instance()->ZoneMusicTable(); }
    Ref<Game::Core::RandomChoiceAsset> ScoreTiers() override { return AssetRegistry::Instance()->RandomChoiceAsset(); }
    Ref<Game::Core::FigureCatalog> FigureCatalog() override { return AssetRegistry::Instance()->FigureCatalog(); }
    Ref<Game::Core::ItemCatalog> ItemCatalog() override { return AssetRegistry::Instance()->ItemCatalog(); }
    float VoiceLineChance() override
    {
        Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
        // Without an asset the chance is 1, so that no voice line is held back.
        return settings.Get() != nullptr ? settings->VoiceChance() : 1.0f;
    }
    std::vector<std::string> SwipeSounds() override
    {
        std::vector<std::string> names;
        Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
        // The list is checked apart from the asset because an asset can be stored without it.
        // Either one missing gives an empty result; otherwise the names keep the list's order and
        // any repeats.
        if (settings.Get() != nullptr && settings->SwipeSounds().Get() != nullptr)
            for (const Ref<System::String>& name : *settings->SwipeSounds().Get())
                names.push_back(System::String::Utf8Of(name));
        return names;
    }
    bool LocationPrefabPath(int32_t locationId, std::string& path) override
    {
        Ref<SharedConfigEntry> entry = LocationEntry(locationId);
        // The result tells whether the place has an entry, not whether it names a prefab: an entry
        // without a path gives true and an empty string. Without an entry the caller's path stays
        // untouched.
        if (entry.Get() == nullptr)
            return false;
        path = System::String::Utf8Of(entry->prefabPath);
        return true;
    }
    float TaskPauseSeconds() override
    {
        Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
        return settings.Get() != nullptr ? settings->get_TaskPause() : 0.0f;
    }
    // The place's entry names it by its display key's text, or by its name without a key.
    bool PlaceName(int32_t placeId, std::string& name) override
    {
        Ref<SharedConfigEntry> entry = LocationEntry(placeId);
        if (entry.Get() == nullptr)
            return false;
        const std::string key = System::String::Utf8Of(entry->displayNameKey);
        // Only an empty key leads to the plain name. With the name "Harbour" and no key the result
        // is "Harbour"; once a key is set, the text GetText returns for it is used, whatever the
        // plain name says.
        name = key.empty() ? System::String::Utf8Of(entry->name) : LocalizationService::GetText(key);
        return true;
    }
    Ref<Map::MapLocationStage> LocationStage(int32_t locationId) override
    {
        Ref<SharedConfigEntry> entry = LocationEntry(locationId);
        // The tests run from the outside in and stop at the first that holds, so Count is asked
        // only of a list that exists and element 0 is read only when there is one.
        if (entry.Get() == nullptr || entry->locationPresets.Get() == nullptr || entry->locationPresets->Count() == 0)
            return nullptr;
        // The first preset alone decides. If its slot is empty the result is null, even when a
        // later preset has a stage.
        const Ref<Map::MapLocationPreset>& first = (*entry->locationPresets.Get())[0];
        return first.Get() != nullptr ? first->Stage : nullptr;
    }

private:
    // The shared configuration's entry of the place; none without the asset or its list.
    static Ref<SharedConfigEntry> LocationEntry(int32_t locationId)
    {
        Ref<SharedConfig> config = AssetRegistry::Instance()->SharedConfig();
        // GetEntry throws on a missing list, so the list is tested here to turn that case into "no
        // entry" for the three callers.
        if (config.Get() == nullptr || config->entries.Get() == nullptr)
            return nullptr;
        return config->GetEntry(locationId);
    }
};

// The player data's sources: the settings' starting balances, the figures of the starter
// collection (a figure catalog) as the starter ids, the settings' flag and prepared
// profile, the figure and item catalogs, and the versus tuning and level table. Without a
// settings asset the defaults stand.
class RegistryPlayerDataSources final : public Figures::PlayerDataSources
{
public:
    int32_t StartingCoins() const override
    {
        Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
        // The default stands in for a missing asset only; a stored balance of 0 is returned as 0.
        return settings.Get() != nullptr ? settings->StartingCurrencyA() : kDefaultStartingCoins;
    }
    int32_t StartingSecondCurrency() const override
    {
        Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
        return settings.Get() != nullptr ? settings->StartingCurrencyB() : 0;
    }
    std::vector<int32_t> StarterFigureIds() const override
    {
        std::vector<int32_t> ids;
        Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
        NuvroEngine::Object* collection = settings.Get() != nullptr ? settings->StarterCollection().Get() : nullptr;
        // The collection is held as a general engine object, so its class is compared before the
        // cast below. The comparison is exact: an object of a class derived from FigureCatalog is
        // refused too and gives no starter ids.
        if (collection == nullptr || ScriptRuntime::GetObjectClass(collection) != ScriptRuntime::ClassOf<FigureCatalog>())
            return ids;
        // Empty slots are skipped and the catalog's order is kept, so slots holding the ids 4,
        // none and 7 give 4 and 7.
        const Ref<FigureCatalog::FigureList>& figures = static_cast<FigureCatalog*>(collection)->Figures;
        if (figures.Get() != nullptr)
            for (const Ref<Figures::FigureDefinition>& figure : *figures.Get())
                if (figure.Get() != nullptr)
                    ids.push_back(figure->Id);
        return ids;
    }
    bool UsePresetProfile() const override
    {
        Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
        // The flag alone is not enough. Preset also has to find a profile of the right class, so a
        // flag set beside a missing or unsuitable preset gives false.
        return settings.Get() != nullptr && settings->StarterFlag() && Preset().Get() != nullptr;
    }
    Ref<Figures::PresetProfile> Preset() const override
    {
        Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
        NuvroEngine::Object* preset = settings.Get() != nullptr ? settings->StarterPreset().Get() : nullptr;
        // The same exact class test as for the starter collection guards the cast below; another
        // class counts as no preset.
        if (preset == nullptr || ScriptRuntime::GetObjectClass(preset) != ScriptRuntime::ClassOf<Figures::PresetProfile>())
            return nullptr;
        return Ref<Figures::PresetProfile>(static_cast<Figures::PresetProfile*>(preset));
    }
    Ref<Figures::FigureDefinition> GetFigure(int32_t id) const override
    {
        Ref<FigureCatalog> catalog = AssetRegistry::Instance()->FigureCatalog();
        return catalog.Get() != nullptr ? catalog->GetFigure(id) : nullptr;
    }
    std::vector<Ref<Figures::FigureDefinition>> AllFigures() const override
    {
        std::vector<Ref<Figures::FigureDefinition>> all;
        Ref<FigureCatalog> catalog = AssetRegistry::Instance()->FigureCatalog();
        // Slots are copied as they are, empty ones included, so callers have to check each figure,
        // unlike with StarterFigureIds.
        if (catalog.Get() != nullptr && catalog->Figures.Get() != nullptr)
            for (const Ref<Figures::FigureDefinition>& figure : *catalog->Figures.Get())
                all.push_back(figure);
        return all;
    }
    Ref<Items::ItemDefinition> GetItem(int32_t id) const override
    {
        Ref<ItemCatalog> catalog = AssetRegistry::Instance()->ItemCatalog();
        return catalog.Get() != nullptr ? catalog->GetItem(id) : nullptr;
    }
    Ref<Abilities::AbilityDefinition> GetAbility(int32_t id) const override
    {
        Ref<Abilities::AbilityCatalog> catalog = AssetRegistry::Instance()->AbilityCatalog();
        return catalog.Get() != nullptr ? catalog->GetAbility(id) : nullptr;
    }
    // Has no fallback, unlike the balances above: it throws without a settings asset.
    int32_t AbilityTierCount() const override { return PresentSettings()->AbilityTierCount(); }
    Ref<Figures::VersusSettings> Versus() const override { return AssetRegistry::Instance()->VersusSettings(); }
    Ref<Figures::VersusLevelTable> VersusLevels() const override { return AssetRegistry::Instance()->VersusLevelTable(); }
};

class SettingsTouchTrails final : public FrontEnd::TouchTrailSetting
{
public:
    bool ShowTouchTrails() override { return PresentSettings()->showTouchTrails(); }
};

// The drops read the settings' drop block; none without a settings asset.
Ref<Battle::DropSettings> SettingsDropBlock()
{
    Ref<GameSettings> settings = AssetRegistry::Instance()->GameSettings();
    return settings.Get() != nullptr ? settings->DropSettings() : nullptr;
}

class RegistryTowerGameLink final : public Tower::TowerGameLink
{
public:
    Ref<System::String> FigureName(int32_t figureId) override
    {
        Ref<FigureCatalog> catalog = AssetRegistry::Instance()->FigureCatalog();
        // A missing catalog and an unknown id both end in a null figure, and so in a null name.
        Ref<Figures::FigureDefinition> figure = catalog.Get() != nullptr ? catalog->GetFigure(figureId) : nullptr;
        return figure.Get() != nullptr ? figure->Name : nullptr;
    }
    void HealTeam() override { Figures::PlayerData::Instance()->HealTeam(); }
};

// The installer hands out the bare addresses of these five objects. They are defined before it
// because objects in one source file are initialized in order of definition, and they have static
// storage, so the addresses stay valid while the program runs.
SettingsBattleTuning s_SettingsBattleTuning;
RegistryTowerGameLink s_RegistryTowerGameLink;
SettingsTouchTrails s_SettingsTouchTrails;
RegistryPlayerDataSources s_RegistryPlayerDataSources;
SettingsMapTuning s_SettingsMapTuning;

struct SettingsSourcesInstaller
{
    // Only stores addresses and asks the registry for nothing, so no asset has to be loaded yet
    // when this runs during static initialization.
    SettingsSourcesInstaller()
    {
        Battle::BattleTuning::Install(&s_SettingsBattleTuning);
        // The drops take a function rather than an object, so the address of SettingsDropBlock is
        // passed.
        Battle::DropSettings::InstallSource(&SettingsDropBlock);
        Map::MapTuning::Install(&s_SettingsMapTuning);
        Figures::PlayerDataSources::Install(&s_RegistryPlayerDataSources);
        FrontEnd::TouchTrailSetting::Install(&s_SettingsTouchTrails);
        Tower::TowerGameLink::Install(&s_RegistryTowerGameLink);
    }
};
// Initializing this object is what runs the installation. Nothing refers to it by name, so it
// looks unused, but without it none of the sources would be installed. Keep it after the objects
// above.
const SettingsSourcesInstaller s_SettingsSourcesInstaller;
} // namespace
} // namespace Game::Core
