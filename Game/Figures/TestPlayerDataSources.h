/*
 * Lets a test steer code that reads player data through PlayerDataSources by filling public fields
 * directly. The overrides read those fields at the time of the call, so a change made in the
 * middle of a test shows in the next answer. Figures and abilities are searched in list order and
 * items by map key, and an unknown id gives null.
 */
#pragma once
// Test support: player data sources that install themselves for their lifetime and answer
// from what the test sets: the starting balances and starter ids, a prepared profile, the
// figure definitions, abilities and items by id, the versus settings and level table, the health cap
// switch and the damage range.

#include <cstdint>
#include <map>
#include <vector>

#include "Game/Figures/PlayerDataSources.h"

namespace Game::Figures
{
class TestPlayerDataSources final : public PlayerDataSources
{
public:
    TestPlayerDataSources() { Install(this); }
    ~TestPlayerDataSources() override
    {
        // Uninstalls only if this object is still the current one. If A is built, then B, and A is
        // destroyed first, B stays installed.
        if (&Current() == this)
            Install(nullptr);
    }
    // What is installed is this object's address, and a copy would not run the constructor that
    // installs it.
    TestPlayerDataSources(const TestPlayerDataSources&) = delete;
    TestPlayerDataSources& operator=(const TestPlayerDataSources&) = delete;

    int32_t StartingCoins() const override { return startingCoins; }
    int32_t StartingSecondCurrency() const override { return startingSecondCurrency; }
    std::vector<int32_t> StarterFigureIds() const override { return starterIds; }
    // Derived from preset, so setting or clearing that one field is enough; there is no second
    // switch to keep in step.
    bool UsePresetProfile() const override { return preset.Get() != nullptr; }
    ScriptRuntime::Ref<PresetProfile> Preset() const override { return preset; }
    ScriptRuntime::Ref<FigureDefinition> GetFigure(int32_t id) const override
    {
        // The first match wins when two entries share an id. The entries are dereferenced
        // unchecked, so the list must hold no null.
        for (const ScriptRuntime::Ref<FigureDefinition>& figure : figures)
            if (figure->Id == id)
                return figure;
        return nullptr;
    }
    std::vector<ScriptRuntime::Ref<FigureDefinition>> AllFigures() const override { return figures; }
    ScriptRuntime::Ref<Game::Items::ItemDefinition> GetItem(int32_t id) const override
    {
        // Uses find because operator[] would insert an empty entry for an unknown id and cannot be
        // called in a const method.
        const auto found = items.find(id);
        return found != items.end() ? found->second : nullptr;
    }
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> GetAbility(int32_t id) const override
    {
        for (const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability : abilities)
            if (ability->Id() == id)
                return ability;
        return nullptr;
    }
    ScriptRuntime::Ref<VersusSettings> Versus() const override { return versus; }
    ScriptRuntime::Ref<VersusLevelTable> VersusLevels() const override { return levels; }
    bool CapsHealth() const override { return capsHealth; }
    DamageRange AbilityDamageRange() const override { return damageRange; }

    int32_t startingCoins = kDefaultStartingCoins;
    int32_t startingSecondCurrency = 0;
    std::vector<int32_t> starterIds;
    ScriptRuntime::Ref<PresetProfile> preset;
    std::vector<ScriptRuntime::Ref<FigureDefinition>> figures;
    std::map<int32_t, ScriptRuntime::Ref<Game::Items::ItemDefinition>> items;
    std::vector<ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>> abilities;
    ScriptRuntime::Ref<VersusSettings> versus;
    ScriptRuntime::Ref<VersusLevelTable> levels;
    bool capsHealth = true;
    DamageRange damageRange{1.0f, 4.0f};
};
} // namespace Game::Figures
