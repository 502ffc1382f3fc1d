#include "Game/Abilities/AbilityCatalog.h"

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
bool HasAbilityId(const Ref<AbilityDefinition>& definition, int32_t id)
{
    return definition.Get() != nullptr && definition.Get()->m_Id == id;
}
} // namespace

Ref<AbilityDefinition> AbilityCatalog::GetAbility(int32_t id)
{
    if (m_Abilities.Get() == nullptr)
        return nullptr;
    const Ref<AbilityDefinition>* entry = m_Abilities->begin();
    const Ref<AbilityDefinition>* const end = m_Abilities->end();
    // The walk is the whole cost of a look-up, so it takes four entries a step.
    for (; end - entry >= 4; entry += 4)
    {
        if (HasAbilityId(entry[0], id))
            return entry[0];
        if (HasAbilityId(entry[1], id))
            return entry[1];
        if (HasAbilityId(entry[2], id))
            return entry[2];
        if (HasAbilityId(entry[3], id))
            return entry[3];
    }
    for (; entry != end; ++entry)
        if (HasAbilityId(*entry, id))
            return *entry;
    return nullptr;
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
