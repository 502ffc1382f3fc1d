#pragma once
// Test support: figure definitions, level tables and owned figures made in code, and
// destroyed again with the builder. The test registers the engine's scriptable object
// calls (RegisterScriptableObjectInternalCalls) before it builds anything.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Game/Figures/FigureInstance.h"

namespace Game::Figures
{
class TestFigures
{
public:
    TestFigures() = default;
    TestFigures(const TestFigures&) = delete;
    TestFigures& operator=(const TestFigures&) = delete;
    ~TestFigures() { Clear(); }

    // A level table from the experience bounds of its levels, from level 1.
    ScriptRuntime::Ref<LootTable> Levels(std::initializer_list<std::pair<int32_t, int32_t>> bounds);
    // A definition of that id and card sprite with a three-level table (0-100, 100-300,
    // 300-600) and otherwise the defaults.
    ScriptRuntime::Ref<FigureDefinition> Definition(int32_t id, int32_t spriteId = 100);
    // An owned figure of the definition at the level with the experience (the level's
    // start when negative).
    ScriptRuntime::Ref<FigureInstance> Owned(ScriptRuntime::Ref<FigureDefinition> definition, int32_t uid, int32_t level = 1, int32_t xp = -1);
    // A figure in a fight without a definition: its strength and health totals and its
    // current health (the total when negative), with neutral battle terms.
    static ScriptRuntime::Ref<FigureInstance> Fighter(int32_t uid, int32_t strength, int32_t maxHealth = 100, int32_t health = -1);
    // An ability definition of that id (kind 0, no icon), and a catalog of abilities.
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> Ability(int32_t id, int32_t iconSpriteId = 0);
    ScriptRuntime::Ref<Game::Abilities::AbilityCatalog> Catalog(std::initializer_list<ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>> abilities);
    static ScriptRuntime::Ref<FigureAbilityEntry> Entry(int32_t abilityId, int32_t power);
    static ScriptRuntime::Ref<FigurePaint> Skin(int32_t id, const char* iconName, int32_t spriteId = 0);
    // An upgrade of the level table: kind 0 raises the stat type by the amount.
    static ScriptRuntime::Ref<FigureUpgrade> Upgrade(int32_t id, int32_t kind, int32_t statType = 0, int32_t amount = 0, bool enabled = true);
    // A definition whose table has levelCount levels without upgrades that roll random
    // stats, and per stat type a list of entriesPerType upgrades of the amount (ids
    // 1000 + 100 * type + position); base stats 10, caps 100, display bases 0.
    ScriptRuntime::Ref<FigureDefinition> RollingDefinition(int32_t id, int32_t levelCount, int32_t entriesPerType = 30, int32_t amount = 1);

    // A new asset of the class, destroyed with the others.
    template<typename T>
    ScriptRuntime::Ref<T> Asset()
    {
        ScriptRuntime::Ref<T> asset = NuvroEngine::ScriptableObject::CreateInstance<T>();
        m_Assets.push_back(asset);
        return asset;
    }

    // Destroys every asset made so far.
    void Clear();

private:
    std::vector<ScriptRuntime::Ref<NuvroEngine::ScriptableObject>> m_Assets;
};
} // namespace Game::Figures
