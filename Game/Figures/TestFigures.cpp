/*
 * Builds figure definitions, level tables, figures, upgrades and abilities for tests. Each
 * scriptable object made here is also put into m_Assets, which Clear walks to destroy them;
 * figures, upgrades, ability entries and skins are plain script objects and are not tracked. The
 * builders stack: RollingDefinition starts from Definition, which takes its table from Levels, and
 * Owned wraps a finished definition. The builder has to outlive the figures that use its assets,
 * since its destructor calls Clear.
 */
#include "Game/Figures/TestFigures.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

Ref<LootTable> TestFigures::Levels(std::initializer_list<std::pair<int32_t, int32_t>> bounds)
{
    Ref<LootTable> table = NuvroEngine::ScriptableObject::CreateInstance<LootTable>();
    m_Assets.push_back(table);
    // Clearing first makes the given bounds the table's whole content, whatever a new table starts
    // with.
    table->Levels->Clear();
    for (const auto& [minXp, maxXp] : bounds)
        table->Levels->Add(ScriptRuntime::New<LevelEntry>(minXp, maxXp));
    return table;
}

Ref<FigureDefinition> TestFigures::Definition(int32_t id, int32_t spriteId)
{
    Ref<FigureDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<FigureDefinition>();
    m_Assets.push_back(definition);
    definition->Id = id;
    definition->IconSpriteId = spriteId;
    // Each level starts where the one before it ends, so a figure made by Owned at level 2 without
    // an experience value starts at 100.
    definition->Progression = Levels({{0, 100}, {100, 300}, {300, 600}});
    return definition;
}

Ref<FigureUpgrade> TestFigures::Upgrade(int32_t id, int32_t kind, int32_t statType, int32_t amount, bool enabled)
{
    Ref<FigureUpgrade> upgrade = ScriptRuntime::New<FigureUpgrade>(id, kind);
    upgrade->StatType = statType;
    upgrade->Amount = amount;
    upgrade->Enabled = enabled;
    return upgrade;
}

Ref<FigureDefinition> TestFigures::RollingDefinition(int32_t id, int32_t levelCount, int32_t entriesPerType, int32_t amount)
{
    Ref<FigureDefinition> definition = Definition(id);
    definition->BaseHealth = definition->BaseStrength = definition->BaseSpeed = definition->BaseCritical = definition->BaseDodge = 10;
    definition->StatMaxHealth = definition->StatMaxStrength = definition->StatMaxSpeed = definition->StatMaxCritical = definition->StatMaxDodge = 100;
    definition->StatBonusHealth = definition->StatBonusStrength = definition->StatBonusSpeed = definition->StatBonusCritical = definition->StatBonusDodge = 0;
    // This is the table Definition has already made and tracked; it is emptied and refilled in
    // place, so no second asset is needed.
    Ref<LootTable> table = definition->Progression;
    table->Levels->Clear();
    for (int32_t level = 1; level <= levelCount; ++level)
    {
        // Level 1 runs from 100 to 200 and level 2 from 200 to 300, so the experience here starts
        // at 100 and not at 0 as in Definition's table.
        Ref<LevelEntry> entry = ScriptRuntime::New<LevelEntry>(level * 100, level * 100 + 100);
        entry->Level = level;
        entry->Enabled = true;
        table->Levels->Add(entry);
    }
    for (int32_t type = 0; type < kStatTypeCount; ++type)
    {
        Ref<LootTable::UnlockList> list = table->StatUpgrades(type);
        list->Clear();
        // The second entry of type 3 gets id 1000 + 300 + 1 = 1301. The ids stay distinct across
        // types while entriesPerType is at most 100.
        for (int32_t i = 0; i < entriesPerType; ++i)
            list->Add(Upgrade(1000 + 100 * type + i, FigureUpgrade::kStatUpgrade, type, amount));
    }
    return definition;
}

Ref<FigureInstance> TestFigures::Owned(Ref<FigureDefinition> definition, int32_t uid, int32_t level, int32_t xp)
{
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(uid, definition);
    figure->Level = level;
    Ref<LevelEntry> entry = figure->Progression != nullptr ? figure->Progression->GetLevel(level) : nullptr;
    // Only a negative xp asks for the level's start; 0 is taken as given. Without a table or an
    // entry for the level the figure falls back to 0.
    figure->Xp = xp >= 0 ? xp : (entry != nullptr ? entry->MinXp : 0);
    return figure;
}

Ref<FigureInstance> TestFigures::Fighter(int32_t uid, int32_t strength, int32_t maxHealth, int32_t health)
{
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(uid);
    (*figure->Stats.Get())[kStatStrength] = strength;
    (*figure->Stats.Get())[kStatHealth] = maxHealth;
    // Has to follow the writes to Stats, because a negative health takes the total computed from
    // them. A health of 0 is kept, which allows a figure with none left.
    figure->CurrentHealth = health >= 0 ? health : figure->ComputeTotal();
    return figure;
}

Ref<Game::Abilities::AbilityDefinition> TestFigures::Ability(int32_t id, int32_t iconSpriteId)
{
    Ref<Game::Abilities::AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
    m_Assets.push_back(ability);
    ability->SetId(id);
    ability->m_IconSpriteId = iconSpriteId;
    return ability;
}

Ref<Game::Abilities::AbilityCatalog> TestFigures::Catalog(std::initializer_list<Ref<Game::Abilities::AbilityDefinition>> abilities)
{
    Ref<Game::Abilities::AbilityCatalog> catalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityCatalog>();
    m_Assets.push_back(catalog);
    // A list the new catalog already has is kept and added to; one is made only when it is null.
    if (catalog->m_Abilities.Get() == nullptr)
        catalog->m_Abilities = ScriptRuntime::New<Game::Abilities::AbilityCatalog::DefinitionList>();
    for (const Ref<Game::Abilities::AbilityDefinition>& ability : abilities)
        catalog->m_Abilities->Add(ability);
    return catalog;
}

Ref<FigureAbilityEntry> TestFigures::Entry(int32_t abilityId, int32_t power)
{
    return ScriptRuntime::New<FigureAbilityEntry>(abilityId, power);
}

Ref<FigurePaint> TestFigures::Skin(int32_t id, const char* iconName, int32_t spriteId)
{
    Ref<FigurePaint> skin = ScriptRuntime::New<FigurePaint>();
    skin->PaintId = id;
    skin->IconSpriteName = System::String::New(iconName);
    skin->IconSpriteId = spriteId;
    return skin;
}

void TestFigures::Clear()
{
    for (Ref<NuvroEngine::ScriptableObject>& asset : m_Assets)
        NuvroEngine::Object::DestroyImmediate(asset.Get(), true);
    // Emptying the list keeps a second Clear, such as the destructor's after an explicit call,
    // from destroying the same assets again.
    m_Assets.clear();
}
} // namespace Game::Figures
