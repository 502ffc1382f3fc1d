#pragma once
// The one catalog of every ability definition, asked for a definition by its id. Of two
// definitions with one id the first in the list wins; a missing id gives none, without a
// log. Lookups scan a dense copy of the list's ids, taken again whenever the list's
// entries or any definition's id have changed since (the list is handed out and written
// in place, so every lookup checks its copy against the entries it answers from).

#include <cstdint>
#include <vector>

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

private:
    // The index of the first copied id equal to `id`, or the copy's count.
    int32_t FindIndexed(int32_t id) const;
    bool IndexCovers(int32_t count, int32_t limit) const;
    void RebuildIndex();

    // The ids and entries of the list as last copied, and the definitions' id-write count
    // then. A null entry is copied as the lowest int32 id.
    std::vector<int32_t> m_IndexedIds;
    std::vector<const AbilityDefinition*> m_IndexedEntries;
    uint64_t m_IndexedIdWrites = 0;
};
} // namespace Game::Abilities
