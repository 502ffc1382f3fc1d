/*
 * Looks for an active object first and searches all loaded objects of the type only when that
 * fails.
 */
#include "Game/Core/Helpers/SingletonLookup.h"

#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

Ref<NuvroEngine::Object> SingletonLookup::FindSingle(Ref<System::Type> type)
{
    Ref<NuvroEngine::Object> active = NuvroEngine::Object::FindObjectOfType(type.Get());
    // This tests for a live engine object, which is more than a non-null reference.
    if (NuvroEngine::Object::op_Implicit(active.Get()))
        return active;
    Ref<ScriptRuntime::Array<Ref<NuvroEngine::Object>>> all =
        NuvroEngine::ToTypedArray<NuvroEngine::Object>(NuvroEngine::Resources::FindObjectsOfTypeAll(type).Get());
    if (all == nullptr || all->Length() == 0)
        return nullptr;
    // Duplicates are reported but do not stop the look-up: with two objects, the one at index 0 is
    // still returned.
    if (all->Length() > 1)
        NuvroEngine::Debug::LogError(System::String::New(std::string(kMoreThanOneText) + type->m_Class->name));
    return (*all.Get())[0];
}
} // namespace Game::Core
