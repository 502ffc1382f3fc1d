#pragma once
// Exact-type lookups over the game's lists of script objects (status timers, items,
// entries) and the typed access to the objects a spawner has made. A type matches only
// when the object's own type is T: a subclass of T does not. The tests compare type
// identities only, so a lookup allocates nothing but the list a caller asks for.

#include <cstdint>
#include <typeinfo>

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
template<typename T>
struct ExactType
{
    // A null object raises the null-reference error.
    static bool Matches(const ScriptRuntime::Object* object)
    {
        if (object == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return typeid(*object) == typeid(T);
    }
    // Null stays null; an object of another type raises the invalid-cast error.
    static ScriptRuntime::Ref<T> Cast(const ScriptRuntime::Ref<ScriptRuntime::Object>& object)
    {
        if (object.Get() == nullptr)
            return nullptr;
        if (!Matches(object.Get()))
            ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
        return ScriptRuntime::Ref<T>(static_cast<T*>(object.Get()));
    }
};

class TypedLookups
{
public:
    template<typename T>
    using ListRef = ScriptRuntime::Ref<System::Collections::Generic::List<T>>;

    // The first element of exactly type T, or null. A null list raises null-reference.
    template<typename T, typename E>
    static ScriptRuntime::Ref<T> FirstOfType(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        for (const ScriptRuntime::Ref<E>& element : Checked(list))
            if (ExactType<T>::Matches(element.Get()))
                return ScriptRuntime::Ref<T>(static_cast<T*>(element.Get()));
        return nullptr;
    }
    template<typename T, typename E>
    static bool HasOfType(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        return FirstOfType<T>(list) != nullptr;
    }
    // Ends the first element of exactly type T (its End); false when there is none.
    template<typename T, typename E>
    static bool EndFirstOfType(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        ScriptRuntime::Ref<T> found = FirstOfType<T>(list);
        if (found == nullptr)
            return false;
        found->End();
        return true;
    }
    // A new list of every element of exactly type T, in list order; empty, never null.
    template<typename T, typename E>
    static ListRef<ScriptRuntime::Ref<T>> AllOfType(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        ListRef<ScriptRuntime::Ref<T>> result = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<T>>>();
        for (const ScriptRuntime::Ref<E>& element : Checked(list))
            if (ExactType<T>::Matches(element.Get()))
                result->Add(ScriptRuntime::Ref<T>(static_cast<T*>(element.Get())));
        return result;
    }
    // The same, kept as the list's own element type (item lists hand out their base).
    template<typename T, typename E>
    static ListRef<ScriptRuntime::Ref<E>> AllOfTypeAsBase(const ListRef<ScriptRuntime::Ref<E>>& list)
    {
        ListRef<ScriptRuntime::Ref<E>> result = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<E>>>();
        for (const ScriptRuntime::Ref<E>& element : Checked(list))
            if (ExactType<T>::Matches(element.Get()))
                result->Add(element);
        return result;
    }

private:
    template<typename L>
    static L& Checked(const ScriptRuntime::Ref<L>& list)
    {
        if (list.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return *list.Get();
    }
};

// What a spawner of battle widgets does with the objects it makes: each is spawned from
// the pool inactive in front of the battle layers, told its side, then activated and
// kept in the spawner's list in spawn order.
class SpawnedObjects
{
public:
    using GameObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;
    static constexpr float kSpawnDepth = -175.0f;

    // T has set_Side(bool). A spawn that gives nothing raises the null-reference error.
    template<typename T>
    static ScriptRuntime::Ref<T> Spawn(GameObjectList& spawned, ScriptRuntime::Ref<System::String> name, int32_t side, float x, float y)
    {
        ScriptRuntime::Ref<T> widget = ObjectPool::Spawn<T>(std::move(name), NuvroEngine::Vector3{x, y, kSpawnDepth}, false);
        widget->set_Side(side != 0);
        ScriptRuntime::Ref<NuvroEngine::GameObject> gameObject = widget->gameObject();
        gameObject->SetActive(true);
        spawned.Add(gameObject);
        return widget;
    }
    // Every component T the spawned objects have, in spawn order (a new list).
    template<typename T>
    static TypedLookups::ListRef<ScriptRuntime::Ref<T>> GetAll(GameObjectList& spawned)
    {
        auto result = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<T>>>();
        for (const ScriptRuntime::Ref<NuvroEngine::GameObject>& gameObject : spawned)
            if (ScriptRuntime::Ref<T> component = gameObject->template GetComponent<T>(); component != nullptr)
                result->Add(component);
        return result;
    }
    // The first component T of the spawned objects, or null.
    template<typename T>
    static ScriptRuntime::Ref<T> GetFirst(GameObjectList& spawned)
    {
        for (const ScriptRuntime::Ref<NuvroEngine::GameObject>& gameObject : spawned)
            if (ScriptRuntime::Ref<T> component = gameObject->template GetComponent<T>(); component != nullptr)
                return component;
        return nullptr;
    }
};
} // namespace Game::Core
