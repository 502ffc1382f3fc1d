#pragma once
// The base of the package's scene-wide helper behaviours: one live instance per behaviour
// type T, found among the loaded objects or made on demand on a game object named after
// the type. The stored instance is read through the engine's null test, so a destroyed one
// counts as none. A behaviour's script class names the behaviour base as its parent.

#include "Platform/ScriptRuntime/RunObject.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Nuvro::MeshBuilding
{
template<typename T>
class SingletonBehaviour : public NuvroEngine::NovaBehaviour
{
public:
    // The live instance; a new object with a T is made when there is none.
    static ScriptRuntime::Ref<T> instance()
    {
        ScriptRuntime::Ref<T> found = nullableInstance();
        if (!NuvroEngine::Object::op_Equality(found.Get(), nullptr))
            return found;
        ScriptRuntime::Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(ScriptRuntime::ClassOf<T>()->FullName()));
        ScriptRuntime::Ref<T> made = holder->template AddComponent<T>();
        Stored().Set(ScriptRuntime::Ref<NuvroEngine::Object>(made.Get()));
        return made;
    }
    // The live instance or null: with none stored, the first loaded T is kept and every
    // further one destroyed at once.
    static ScriptRuntime::Ref<T> nullableInstance()
    {
        if (StoredIsEmpty())
        {
            auto loaded = NuvroEngine::Object::FindObjectsOfType<T>();
            if (loaded.Get() != nullptr && loaded->Length() > 0)
            {
                Stored().Set(ScriptRuntime::Ref<NuvroEngine::Object>((*loaded.Get())[0].Get()));
                for (int32_t i = 1; i < loaded->Length(); ++i)
                    NuvroEngine::Object::DestroyImmediate((*loaded.Get())[i].Get());
            }
        }
        return StoredIsEmpty() ? nullptr : ScriptRuntime::Ref<T>(static_cast<T*>(Stored().Get()));
    }
    static bool Valid() { return nullableInstance().Get() != nullptr; }

    // Keeps the first instance: a later one destroys itself at the end of the frame. The
    // stored instance claiming again keeps itself.
    void ClaimInstance()
    {
        if (!StoredIsEmpty() && Stored().Get() != this)
        {
            NuvroEngine::Object::Destroy(this);
            return;
        }
        SetInstance();
    }
    void SetInstance() { Stored().Set(ScriptRuntime::Ref<NuvroEngine::Object>(this)); }

private:
    static ScriptRuntime::RunObject<NuvroEngine::Object>& Stored()
    {
        static ScriptRuntime::RunObject<NuvroEngine::Object> stored;
        return stored;
    }
    static bool StoredIsEmpty() { return NuvroEngine::Object::op_Equality(Stored().Get(), nullptr); }
};
} // namespace Nuvro::MeshBuilding
