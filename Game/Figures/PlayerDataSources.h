#pragma once
// What the player data reads of the game's configuration, which the application layer
// above it holds: the starting balances and starter figures, the prepared profile, the
// figure, ability and item catalogs, the versus tuning and level table. The application layer
// installs its sources (a test its own); while none is installed the settings' defaults
// answer (1000 starting coins, health capped, damage range 1-4, three ability tiers) and the catalogs are empty.

#include <cstdint>
#include <vector>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/PresetProfile.h"
#include "Game/Figures/VersusSettings.h"
#include "Game/Items/ItemDefinition.h"

namespace Game::Figures
{
class PlayerDataSources
{
public:
    static constexpr int32_t kDefaultStartingCoins = 1000;

    virtual ~PlayerDataSources() = default;

    virtual int32_t StartingCoins() const { return kDefaultStartingCoins; }
    virtual int32_t StartingSecondCurrency() const { return 0; }
    virtual std::vector<int32_t> StarterFigureIds() const { return {}; }
    virtual bool UsePresetProfile() const { return false; }
    virtual ScriptRuntime::Ref<PresetProfile> Preset() const { return nullptr; }
    virtual ScriptRuntime::Ref<FigureDefinition> GetFigure(int32_t id) const { return (void)id, nullptr; }
    virtual std::vector<ScriptRuntime::Ref<FigureDefinition>> AllFigures() const { return {}; }
    virtual ScriptRuntime::Ref<Game::Items::ItemDefinition> GetItem(int32_t id) const { return (void)id, nullptr; }
    virtual ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> GetAbility(int32_t id) const { return (void)id, nullptr; }
    virtual ScriptRuntime::Ref<VersusSettings> Versus() const { return nullptr; }
    virtual ScriptRuntime::Ref<VersusLevelTable> VersusLevels() const { return nullptr; }
    // The game settings a figure reads in a fight: whether health stops at the maximum,
    // and the damage range that an ability's power picks from.
    virtual bool CapsHealth() const { return true; }
    struct DamageRange
    {
        float Min;
        float Max;
    };
    virtual DamageRange AbilityDamageRange() const { return {1.0f, 4.0f}; }
    // How many tiers an ability's power falls into.
    virtual int32_t AbilityTierCount() const { return 3; }

    // The installed sources, or the defaults.
    static const PlayerDataSources& Current();
    // Installs the sources (null removes them); the caller keeps ownership.
    static void Install(const PlayerDataSources* sources);
};
} // namespace Game::Figures
