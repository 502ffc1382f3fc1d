/*
 * Holds a target and an ability as one pair, with a flag that stands while an ability is bound.
 * SetPair replaces the pair, OnDisable drops it, and Awake and Reset look up the cached component,
 * Awake just when none is set yet.
 */
#include "Game/Abilities/Arrangement/AbilityCardHook.h"

#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Abilities
{
void AbilityCardHook::Awake()
{
    if (CachedComponent == nullptr)
        CachedComponent = GetComponent<NuvroEngine::Component>();
}

void AbilityCardHook::Reset()
{
    CachedComponent = GetComponent<NuvroEngine::Component>();
}

void AbilityCardHook::SetPair(ScriptRuntime::Ref<ScriptRuntime::Object> target, ScriptRuntime::Ref<AbilityDefinition> ability)
{
    // Compared by identity, so setting the same two objects again changes nothing.
    if (target.Get() == BoundObject.Get() && ability.Get() == BoundAbility.Get())
        return;
    // The flag falls before the references change and rises after them, so it does not stand over
    // a half-replaced pair. A null ability leaves it down.
    Bound = false;
    BoundObject = std::move(target);
    BoundAbility = std::move(ability);
    Bound = BoundAbility != nullptr;
}

void AbilityCardHook::OnDisable()
{
    if (BoundObject == nullptr || BoundAbility == nullptr)
        return;
    Bound = false;
    BoundObject = nullptr;
    BoundAbility = nullptr;
}
} // namespace Game::Abilities

NUVRO_SCRIPT_CLASS(Game::Abilities::AbilityCardHook, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "AbilityCardHook")
{
    using Game::Abilities::AbilityCardHook;
    c.Field("CachedComponent", &AbilityCardHook::CachedComponent);
    c.Field("BoundObject", &AbilityCardHook::BoundObject);
    c.Field("BoundAbility", &AbilityCardHook::BoundAbility);
    c.Field("Bound", &AbilityCardHook::Bound);
    c.Method("Awake", &AbilityCardHook::Awake);
    c.Method("Reset", &AbilityCardHook::Reset);
    c.Method("OnDisable", &AbilityCardHook::OnDisable);
    c.Method("SetPair", &AbilityCardHook::SetPair);
}
