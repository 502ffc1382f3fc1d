#pragma once
// The configuration asset of one collectible figure: identity and names, base stats with
// their caps and shown bonuses, the level table, ability entries, skin options and
// variants. Data only, apart from the look-ups below.

#include <cstdint>
#include <string>

#include "Game/Figures/FigureRecords.h"
#include "Game/Figures/FigureVariant.h"
#include "Game/Figures/LootTable.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
class FigureDefinition : public NuvroEngine::ScriptableObject
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureAbilityEntry>>;
    using SkinList = System::Collections::Generic::List<ScriptRuntime::Ref<SkinEntry>>;
    using VariantList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureVariant>>;
    using UnlockableList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureUnlockable>>;
    using TagList = System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>;

    void ctor();

    // Internal plain name, and the text key of the shown name.
    ScriptRuntime::Ref<System::String> ObjectA() const { return Name; }
    ScriptRuntime::Ref<System::String> ObjectB() const { return DisplayNameKey; }
    // The figure's type, 0-6.
    int32_t ValueA() const { return Element; }
    int32_t SpriteId() const { return IconSpriteId; }

    // Stat look-ups by stat type; a type outside the five answers the critical entry.
    int32_t GetBaseStat(int32_t type) const;
    int32_t GetStatMax(int32_t type) const;
    // The constant added to a figure's own stat value where the stat is shown.
    int32_t GetStatBonus(int32_t type) const;

    // The ability entries by ascending power, in one cached list rebuilt by every call.
    ScriptRuntime::Ref<EntryList> AbilityEntries();
    ScriptRuntime::Ref<SkinList> SkinOptions() const { return Skins; }
    // The skin option with that id, or none.
    ScriptRuntime::Ref<SkinEntry> FindAbilityByIndex(int32_t id) const;
    // The variant whose key is the same text (ordinal), or none.
    ScriptRuntime::Ref<FigureVariant> FindVariant(ScriptRuntime::Ref<System::String> key) const;

    ScriptRuntime::Ref<EntryList> SortedAbilityCache;
    int32_t Id;
    ScriptRuntime::Ref<System::String> Name;
    ScriptRuntime::Ref<System::String> DisplayNameKey;
    int32_t Element;
    int32_t BaseHealth;
    int32_t BaseStrength;
    int32_t BaseCritical;
    int32_t BaseDodge;
    int32_t StatMaxHealth;
    int32_t StatMaxStrength;
    int32_t StatMaxSpeed;
    int32_t StatMaxCritical;
    int32_t StatMaxDodge;
    int32_t StatBonusHealth;
    int32_t StatBonusStrength;
    int32_t StatBonusSpeed;
    int32_t StatBonusCritical;
    int32_t StatBonusDodge;
    int32_t BaseSpeed;
    ScriptRuntime::Ref<LootTable> Progression;
    // The value the battle looks up by this figure; a variant may replace it.
    int32_t BattleValue;
    ScriptRuntime::Ref<EntryList> Abilities;
    ScriptRuntime::Ref<System::String> IconSpriteName;
    int32_t IconSpriteId;
    ScriptRuntime::Ref<System::String> BattlePrefabName;
    ScriptRuntime::Ref<SkinList> Skins;
    ScriptRuntime::Ref<VariantList> Variants;
    // Whether the figure counts for the collection, and whether it is kept out of it.
    bool CountsForCollection;
    bool Excluded;
    // The items the figure unlocks, and its tags (a set's marker among them).
    ScriptRuntime::Ref<UnlockableList> Unlockables;
    ScriptRuntime::Ref<TagList> Tags;

    bool get_CountsForCollection() const { return CountsForCollection; }
    bool get_Excluded() const { return Excluded; }
    const ScriptRuntime::Ref<UnlockableList>& get_Unlockables() const { return Unlockables; }
    // True when the tags hold the text (ordinal).
    bool HasTag(const std::string& tag) const;
};
} // namespace Game::Figures
