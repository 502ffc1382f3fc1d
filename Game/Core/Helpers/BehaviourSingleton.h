#pragma once
// A base for scene behaviours that exist once and are found on demand: Instance keeps
// the object it found (looked up again once destroyed), tells it once through
// OnInstanceFound, and warns on every access while the scene has none. InstanceOrLookup
// and Validate fall back on the look-up of the one live object of the type, which also
// finds an inactive object and reports a second one.

#include <string>
#include <utility>

#include "Game/Core/Helpers/SingletonLookup.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
template<typename T>
class BehaviourSingleton : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kMissingText = " is not in the scene";
    static constexpr const char* kValidateText = "A behaviour singleton has no instance and none is in the scene";

    static ScriptRuntime::Ref<T> Instance()
    {
        if (!NuvroEngine::Object::op_Implicit(Stored()))
        {
            Store(NuvroEngine::Object::FindObjectOfType<T>());
            if (!NuvroEngine::Object::op_Implicit(Stored()))
            {
                NuvroEngine::Debug::LogWarning(System::String::New(ScriptRuntime::ClassOf<T>()->FullName() + kMissingText));
                return nullptr;
            }
            Stored()->OnInstanceFound();
        }
        return ScriptRuntime::Ref<T>(Stored());
    }
    static bool Exists() { return NuvroEngine::Object::op_Implicit(Stored()); }
    static ScriptRuntime::Ref<T> InstanceOrLookup()
    {
        return Exists() ? ScriptRuntime::Ref<T>(Stored()) : SingletonLookup::FindSingle<T>();
    }
    static void Validate()
    {
        if (!Exists() && SingletonLookup::FindSingle<T>().Get() == nullptr)
            NuvroEngine::Debug::LogError(System::String::New(kValidateText));
    }
    static void ClearInstance() { Store(nullptr); }
    static void ResetInstance() { Store(nullptr); }

    virtual void OnInstanceFound() {}

private:
    // Held by a count of its own, given back when replaced within one run of the script
    // runtime.
    static T* Stored() { return s_Instance.Get(); }
    static void Store(ScriptRuntime::Ref<T> value) { s_Instance.Set(std::move(value)); }

    static inline ScriptRuntime::RunObject<T> s_Instance;
};
} // namespace Game::Core
