#pragma once
// The typed access to the objects a spawner has made, beside the exact-type lookups over
// lists that the owners of those lists carry.

#include <cstdint>

#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"
#include "Game/Core/Services/ObjectPool.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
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
