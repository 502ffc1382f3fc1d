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

Ref<AbilityDefinition> AbilityCatalog::GetAbility(int32_t id)
{
    if (m_Abilities.Get() == nullptr)
        return nullptr;
    for (Ref<AbilityDefinition>& definition : *m_Abilities.Get())
        if (definition.Get() != nullptr && definition->m_Id == id)
            return definition;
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
