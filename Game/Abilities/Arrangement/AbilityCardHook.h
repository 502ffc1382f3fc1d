#pragma once
// An inert companion of the arrangement cards: it holds a component of its own object, a
// bound object and a bound ability with a flag. Setting another pair lets the old pair go
// and takes the new one when it has an ability; disabling lets a whole pair go. Binding
// does nothing further in this game, and nothing sets a pair.

#include "Game/Abilities/AbilityDefinition.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
class AbilityCardHook : public NuvroEngine::NovaBehaviour
{
public:
    void Awake();
    void Reset();
    void OnDisable();
    void SetPair(ScriptRuntime::Ref<ScriptRuntime::Object> target, ScriptRuntime::Ref<AbilityDefinition> ability);

    ScriptRuntime::Ref<NuvroEngine::Component> CachedComponent;
    ScriptRuntime::Ref<ScriptRuntime::Object> BoundObject;
    ScriptRuntime::Ref<AbilityDefinition> BoundAbility;
    bool Bound;
};
} // namespace Game::Abilities
