#pragma once
// The one catalog of every ability definition, asked for a definition by its id. Lookups
// walk the list from the first entry (nothing is indexed), so of two definitions with one
// id the first wins; a missing id gives none, without a log.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Abilities
{
class AbilityCatalog : public NuvroEngine::ScriptableObject
{
public:
    using DefinitionList = System::Collections::Generic::List<ScriptRuntime::Ref<AbilityDefinition>>;
    using IdList = System::Collections::Generic::List<int32_t>;

    void ctor();
    // The enable message: an asset loaded without a list gets an empty one.
    void OnEnable() { EnsureList(); }
    void EnsureList();

    ScriptRuntime::Ref<AbilityDefinition> GetAbility(int32_t id);
    // One entry per id, in the ids' order; none where an id is missing. A null list of
    // ids raises null-reference.
    ScriptRuntime::Ref<DefinitionList> GetAbilities(ScriptRuntime::Ref<IdList> ids);
    // The list itself, not a copy.
    const ScriptRuntime::Ref<DefinitionList>& Abilities() const { return m_Abilities; }
    // The next free id: 0 on the first call of a fresh catalog.
    int32_t NextId() { return ++m_LastId; }

    ScriptRuntime::Ref<DefinitionList> m_Abilities;
    int32_t m_LastId;
};
} // namespace Game::Abilities
