/*
 * Turns an ability definition and a use count into a constructed behaviour object. Loading the
 * library installs a factory with the battle code, and each call of it runs from ForUse, which
 * picks a class name, through Create and Find to Instantiate. Nothing is cached, so a use gets an
 * object of its own. The result can be null, and it still needs its Setup before it can run.
 */
#include "Game/AbilityEffects/AbilityBehaviourRegistry.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

namespace
{
Ref<Game::Battle::ActionBehaviour> MakeForUse(const Game::Abilities::AbilityDefinition& definition, int32_t useCount)
{
    return AbilityBehaviourRegistry::ForUse(definition, useCount);
}

// The side's action managers make their uses' behaviours here once this library is loaded.
const bool s_FactoryInstalled = (Game::Battle::ActionBehaviour::InstallFactory(&MakeForUse), true);

// The base class is refused as well as abstract subclasses, so a definition that names it falls
// through to the default.
bool IsConcreteBehaviour(const ScriptRuntime::Class* klass)
{
    const ScriptRuntime::Class* base = ScriptRuntime::ClassOf<AbilityBehaviour>();
    return klass != nullptr && base != nullptr && klass != base && (klass->flags & ScriptRuntime::kClassAbstract) == 0 &&
           ScriptRuntime::ClassHasParent(klass, base);
}
} // namespace

ScriptRuntime::Class* AbilityBehaviourRegistry::Find(const std::string& name)
{
    if (name.empty())
        return nullptr;
    // Looking here first keeps a class of the same bare name in another library from taking the
    // place of one of these.
    if (const ScriptRuntime::Image* own = ScriptRuntime::FindImage(kImage))
        if (ScriptRuntime::Class* klass = ScriptRuntime::FindClass(own, kNamespace, name.c_str()); IsConcreteBehaviour(klass))
            return klass;
    for (const ScriptRuntime::Image* image : ScriptRuntime::GetOpenableImages())
        for (const auto& klass : image->classes)
            if (klass->name == name && IsConcreteBehaviour(klass.get()))
                return klass.get();
    return nullptr;
}

Ref<AbilityBehaviour> AbilityBehaviourRegistry::Instantiate(ScriptRuntime::Class* klass)
{
    Ref<ScriptRuntime::Object> made(ScriptRuntime::AllocateObject(klass));
    // An exception in the script constructor ends as a null result, so no half-built behaviour is
    // handed out.
    ScriptRuntime::Object* exception = nullptr;
    ScriptRuntime::RunConstructor(made.Get(), &exception);
    if (exception != nullptr)
        return nullptr;
    return Ref<AbilityBehaviour>(static_cast<AbilityBehaviour*>(made.Get()));
}

Ref<AbilityBehaviour> AbilityBehaviourRegistry::Create(const std::string& name)
{
    if (ScriptRuntime::Class* klass = Find(name))
        return Instantiate(klass);
    NuvroEngine::Debug::LogError(System::String::New(kUnknownBehaviourError + name));
    // Calls Find and not Create again, since a missing default would then recurse without end.
    if (ScriptRuntime::Class* fallback = Find(kDefaultBehaviour))
        return Instantiate(fallback);
    NuvroEngine::Debug::LogError(System::String::New(std::string(kNoDefaultError) + kDefaultBehaviour));
    return nullptr;
}

Ref<AbilityBehaviour> AbilityBehaviourRegistry::ForUse(const Game::Abilities::AbilityDefinition& definition, int32_t useCount)
{
    // The test is for equality: with a limit of 3, counts 1 and 2 charge, 3 plays the named class
    // and 4 would charge again, so the count must be reset after the full use.
    if (definition.UseLimit() > 0 && useCount != definition.UseLimit())
        return Create(kChargeBehaviour);
    const Ref<System::String>& name = definition.BehaviourTypeName();
    return Create(System::String::Utf8Of(name));
}
} // namespace Game::AbilityEffects
