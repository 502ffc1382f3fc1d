#include "Game/Abilities/AbilityCatalog.h"

#include <climits>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

void AbilityCatalog::ctor()
{
    m_LastId = -1;
}

void AbilityCatalog::EnsureList()
{
    if (m_Abilities.Get() == nullptr)
        m_Abilities = ScriptRuntime::New<DefinitionList>();
}

namespace
{
// The id a null entry is copied as; a look-up of this id walks the list instead.
constexpr int32_t kNoDefinition = INT32_MIN;
// Ids compared a step, four at a time in one wide register.
constexpr int32_t kIdsPerStep = 16;
constexpr int32_t kLanes = 4;
using IdLanes = int32_t __attribute__((vector_size(kLanes * sizeof(int32_t))));
static_assert(sizeof(IdLanes) == 2 * sizeof(uint64_t));

static_assert(sizeof(Ref<AbilityDefinition>) == sizeof(const AbilityDefinition*), "list entries are bare pointers");
} // namespace

int32_t AbilityCatalog::FindIndexed(int32_t id) const
{
    const int32_t count = static_cast<int32_t>(m_IndexedIds.size());
    const int32_t* ids = m_IndexedIds.data();
    const IdLanes wanted = IdLanes{} + id;
    int32_t index = 0;
    for (; count - index >= kIdsPerStep; index += kIdsPerStep)
    {
        IdLanes lanes[kIdsPerStep / kLanes];
        std::memcpy(lanes, ids + index, sizeof(lanes));
        IdLanes equal = lanes[0] == wanted;
        for (int32_t k = 1; k < kIdsPerStep / kLanes; ++k)
            equal |= lanes[k] == wanted;
        uint64_t halves[2];
        std::memcpy(halves, &equal, sizeof(halves));
        if ((halves[0] | halves[1]) != 0)
            break;
    }
    for (; index < count; ++index)
        if (ids[index] == id)
            return index;
    return count;
}

// The copy answers for the entries before `limit` when the list still holds exactly
// those entries there, at the count copied, and no id was written since.
bool AbilityCatalog::IndexCovers(int32_t count, int32_t limit) const
{
    if (count != static_cast<int32_t>(m_IndexedEntries.size()) || m_IndexedIdWrites != AbilityDefinition::IdWrites())
        return false;
    return limit == 0 || std::memcmp(m_Abilities->begin(), m_IndexedEntries.data(), sizeof(const AbilityDefinition*) * static_cast<size_t>(limit)) == 0;
}

void AbilityCatalog::RebuildIndex()
{
    const int32_t count = m_Abilities->Count();
    const Ref<AbilityDefinition>* entries = m_Abilities->begin();
    m_IndexedIds.resize(static_cast<size_t>(count));
    m_IndexedEntries.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const AbilityDefinition* definition = entries[i].Get();
        m_IndexedEntries[static_cast<size_t>(i)] = definition;
        m_IndexedIds[static_cast<size_t>(i)] = definition != nullptr ? definition->m_Id : kNoDefinition;
    }
    m_IndexedIdWrites = AbilityDefinition::IdWrites();
}

Ref<AbilityDefinition> AbilityCatalog::GetAbility(int32_t id)
{
    if (m_Abilities.Get() == nullptr)
        return nullptr;
    const int32_t count = m_Abilities->Count();
    const Ref<AbilityDefinition>* entries = m_Abilities->begin();
    if (id == kNoDefinition)
    {
        // The one id a null entry shares in the copy: walked on the list itself.
        for (int32_t i = 0; i < count; ++i)
            if (entries[i].Get() != nullptr && entries[i].Get()->m_Id == id)
                return entries[i];
        return nullptr;
    }
    int32_t index = FindIndexed(id);
    // A found entry needs the entries up to it unchanged (an earlier one may now hold the
    // id); a miss needs the whole list unchanged.
    if (!IndexCovers(count, index < count ? index + 1 : count))
    {
        RebuildIndex();
        index = FindIndexed(id);
    }
    return index < count ? entries[index] : nullptr;
}

Ref<AbilityCatalog::DefinitionList> AbilityCatalog::GetAbilities(Ref<IdList> ids)
{
    if (ids.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    Ref<DefinitionList> found = ScriptRuntime::New<DefinitionList>();
    for (int32_t i = 0; i < ids->Count(); ++i)
        found->Add(GetAbility((*ids.Get())[i]));
    return found;
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityCatalog, NuvroEngine::ScriptableObject, "Game.Abilities.dll", "Game.Abilities", "AbilityCatalog")
{
    using Game::Abilities::AbilityCatalog;
    c.Field("Abilities", &AbilityCatalog::m_Abilities);
    c.Field("LastId", &AbilityCatalog::m_LastId);
    c.Method("OnEnable", &AbilityCatalog::OnEnable);
    c.Method("EnsureList", &AbilityCatalog::EnsureList);
    c.Method("GetAbility", &AbilityCatalog::GetAbility);
    c.Method("GetAbilities", &AbilityCatalog::GetAbilities);
    c.Method("NextId", &AbilityCatalog::NextId);
}
