#pragma once
// An alternative form of a figure definition: while an owned figure wears it, its display
// data, ability entries and battle camera framing stand in for the definition's. Variants come with the
// definition's data and are found by key.

#include <cstdint>

#include "Game/Figures/FigureRecords.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Figures
{
class FigureDefinition;

// The display position and rotation vectors of a figure's presentation.
class FigurePlacement : public ScriptRuntime::Object
{
public:
    NuvroEngine::Vector3 Position;
    NuvroEngine::Vector3 Rotation;
};

class FigureVariant : public ScriptRuntime::Object
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureAbilityEntry>>;

    static constexpr const char* kKeyFormat = "Variant {0}";
    static constexpr const char* kNameSuffix = "_Variant";

    void ctor();
    void ctor(ScriptRuntime::Ref<System::String> key);
    // A new variant for the definition: numbered after its existing variants, named after
    // it, with its icon, sprite and lookup key.
    void ctor(ScriptRuntime::Ref<FigureDefinition> definition);

    ScriptRuntime::Ref<System::String> Key() const { return m_Key; }
    ScriptRuntime::Ref<System::String> InternalName() const { return m_InternalName; }
    ScriptRuntime::Ref<System::String> IconSpriteName() const { return m_IconSpriteName; }
    int32_t SpriteId() const { return m_SpriteId; }
    int32_t LookupKey() const { return m_LookupKey; }
    int32_t Counter() const { return m_Counter; }
    void SetCounter(int32_t value) { m_Counter = value; }
    ScriptRuntime::Ref<EntryList> AbilityEntries() const { return m_AbilityEntries; }
    ScriptRuntime::Ref<FigurePlacement> Placement() const { return m_Placement; }
    ScriptRuntime::Ref<System::String> BattleModelPath() const { return m_BattleModelPath; }
    ScriptRuntime::Ref<System::String> SecondSideModelPath() const { return m_SecondSideModelPath; }
    // The model the battle spawns for a side (0 first, 1 second): the second side has its
    // own model only when its path is set.
    ScriptRuntime::Ref<System::String> ModelPathForSide(int32_t side) const;

    // The ability entries by ascending power, in one list reused (and rebuilt) by every
    // call; equal powers keep no particular order.
    const ScriptRuntime::Ref<EntryList>& GetSortedAbilities();

    ScriptRuntime::Ref<System::String> m_Key;
    ScriptRuntime::Ref<System::String> m_InternalName;
    ScriptRuntime::Ref<System::String> m_IconSpriteName;
    int32_t m_SpriteId;
    int32_t m_LookupKey;
    int32_t m_Counter;
    ScriptRuntime::Ref<EntryList> m_AbilityEntries;
    ScriptRuntime::Ref<FigurePlacement> m_Placement;
    ScriptRuntime::Ref<System::String> m_BattleModelPath;
    ScriptRuntime::Ref<System::String> m_SecondSideModelPath;
    ScriptRuntime::Ref<EntryList> m_SortedEntries;
    // The camera framing the battle uses while a figure wears the variant (the battle's
    // framing set); none, as in content stored before variants had one, keeps the
    // definition's.
    ScriptRuntime::Ref<ScriptRuntime::Object> m_BattleFraming;
};

// Refills the list with the entries and orders it by ascending power.
void SortAbilityEntries(System::Collections::Generic::List<ScriptRuntime::Ref<FigureAbilityEntry>>& sorted,
                        System::Collections::Generic::List<ScriptRuntime::Ref<FigureAbilityEntry>>* entries);
} // namespace Game::Figures
