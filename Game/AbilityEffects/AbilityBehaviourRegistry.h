#pragma once
// Finds the behaviour class that plays an ability by the name its definition gives: a
// script class derived from AbilityBehaviour, first among the ability effects' own
// classes, then by its bare name in any script library, so that later behaviour families
// need only register their classes. A name that matches no behaviour class logs an error
// and gets the default behaviour; a use short of an ability's use limit gets the charge
// behaviour.

#include <string>

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace Game::AbilityEffects
{
class AbilityBehaviourRegistry
{
public:
    static constexpr const char* kImage = "Game.AbilityEffects.dll";
    static constexpr const char* kNamespace = "Game.AbilityEffects";
    // The classes that play a use no named class can, and the uses that charge an
    // ability with a use limit.
    static constexpr const char* kDefaultBehaviour = "HitBehaviour";
    static constexpr const char* kChargeBehaviour = "ChargeStateBehaviour";
    static constexpr const char* kUnknownBehaviourError = "AbilityBehaviour: no behaviour class named ";
    static constexpr const char* kNoDefaultError = "AbilityBehaviour: the default behaviour class is missing: ";

    // The behaviour class of the name, or none when no concrete behaviour class has it.
    static ScriptRuntime::Class* Find(const std::string& name);
    // A new behaviour of the named class, or of the default one (with an error) when the
    // name matches none; none when the default is missing too.
    static ScriptRuntime::Ref<AbilityBehaviour> Create(const std::string& name);
    // The behaviour of one use: the charge behaviour while the use count (this use counted)
    // is short of the definition's use limit, else the class the definition names.
    static ScriptRuntime::Ref<AbilityBehaviour> ForUse(const Game::Abilities::AbilityDefinition& definition, int32_t useCount);

private:
    static ScriptRuntime::Ref<AbilityBehaviour> Instantiate(ScriptRuntime::Class* klass);
};
} // namespace Game::AbilityEffects
