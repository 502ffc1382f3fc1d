#pragma once
// The script handle of an engine game object: a named, layered, tagged holder of
// components whose first one is its transform. Every member that needs the engine calls
// one internal call; a handle without a live game object raises NullReferenceException
// there.

#include <cstdint>

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
enum class PrimitiveType : int32_t
{
    Sphere = 0,
    Capsule = 1,
    Cylinder = 2,
    Cube = 3,
    Plane = 4,
    Quad = 5,
};

class GameObject : public Object
{
public:
    // The constructors create the engine game object (named "New Game Object" without a
    // name) and bind this handle to it; the type list is added in order, and a null
    // list raises NullReferenceException once the game object exists.
    void ctor();
    void ctor(Ref<System::String> name);
    void ctor(Ref<System::String> name, Ref<ScriptRuntime::Array<Ref<System::Type>>> components);

    static Ref<GameObject> CreatePrimitive(PrimitiveType type);
    static Ref<GameObject> Find(Ref<System::String> name);
    static Ref<GameObject> FindGameObjectWithTag(Ref<System::String> tag);

    Ref<Transform> transform();
    Ref<GameObject> gameObject() { return Ref<GameObject>(this); }
    int32_t layer();
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool activeSelf();
    bool activeInHierarchy();
    // The engine's count of changes to which components events reach (parents,
    // activation, enabled states, components added or removed, objects destroyed). It
    // only grows, so what was found under one value holds while the count stays.
    static uint64_t Internal_GetStructureChangeCount();
    Ref<System::String> tag();
    bool CompareTag(Ref<System::String> tag);

    Ref<Component> GetComponent(Ref<System::Type> type);
    template<typename T>
    Ref<T> GetComponent()
    {
        Ref<ScriptRuntime::Object> found;
        FastPathByTypeObject(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<T>()), &found);
        return Ref<T>::Adopt(static_cast<T*>(found.Detach()));
    }
    Ref<Component> GetComponentInChildren(Ref<System::Type> type, bool includeInactive);
    Ref<Component> GetComponentInParent(Ref<System::Type> type);
    // Writes the first component of the type into *result, null when there is none.
    void GetComponentFastPath(Ref<System::Type> type, Ref<ScriptRuntime::Object>* result);
    // The same with the type object held by its class, without counting a reference.
    void FastPathByTypeObject(ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result);
    // All matches as a new array (typed by the search type or by Component), or, with a
    // result list, into that list and null.
    Ref<ScriptRuntime::Object> GetComponentsInternal(Ref<System::Type> type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive,
                                                     bool reverse, Ref<ScriptRuntime::Object> resultList);
    // The new component, or null when the engine refuses (the refusal is logged).
    Ref<Component> AddComponent(Ref<System::Type> componentType);
    // Null also for a component that is no T.
    template<typename T>
    Ref<T> AddComponent()
    {
        return AsCast<T>(AddComponent(TypeObjectOf<T>()).Get());
    }
    template<typename T>
    Ref<T> GetComponentInChildren(bool includeInactive = false)
    {
        return CastTo<T>(GetComponentInChildren(TypeObjectOf<T>(), includeInactive).Get());
    }
    template<typename T>
    Ref<T> GetComponentInParent()
    {
        return CastTo<T>(GetComponentInParent(TypeObjectOf<T>()).Get());
    }
    template<typename T>
    Ref<ScriptRuntime::Array<Ref<T>>> GetComponents()
    {
        return ToTypedArray<T>(GetComponentsInternal(TypeObjectOf<T>(), true, false, true, false, nullptr).Get());
    }
    // The list is left holding exactly the components found.
    template<typename T>
    void GetComponents(Ref<System::Collections::Generic::List<Ref<T>>> results)
    {
        GetComponentsInternal(TypeObjectOf<T>(), false, false, true, false, Ref<ScriptRuntime::Object>(results.Get()));
    }
    template<typename T>
    Ref<ScriptRuntime::Array<Ref<T>>> GetComponentsInChildren(bool includeInactive = false)
    {
        return ToTypedArray<T>(GetComponentsInternal(TypeObjectOf<T>(), true, true, includeInactive, false, nullptr).Get());
    }
    template<typename T>
    void GetComponentsInChildren(bool includeInactive, Ref<System::Collections::Generic::List<Ref<T>>> results)
    {
        GetComponentsInternal(TypeObjectOf<T>(), true, true, includeInactive, false, Ref<ScriptRuntime::Object>(results.Get()));
    }
    template<typename T>
    void GetComponentsInParent(bool includeInactive, Ref<System::Collections::Generic::List<Ref<T>>> results)
    {
        GetComponentsInternal(TypeObjectOf<T>(), true, true, includeInactive, true, Ref<ScriptRuntime::Object>(results.Get()));
    }

    void SendMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> value, SendMessageOptions options);
    void SendMessage(Ref<System::String> methodName, SendMessageOptions options) { SendMessage(methodName, nullptr, options); }
    void SendMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> value) { SendMessage(methodName, value, SendMessageOptions::RequireReceiver); }
    void SendMessage(Ref<System::String> methodName) { SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver); }
    void BroadcastMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> parameter, SendMessageOptions options);
    void BroadcastMessage(Ref<System::String> methodName, SendMessageOptions options) { BroadcastMessage(methodName, nullptr, options); }
    void BroadcastMessage(Ref<System::String> methodName) { BroadcastMessage(methodName, nullptr, SendMessageOptions::RequireReceiver); }
};

template<typename T>
Ref<ScriptRuntime::Array<Ref<T>>> Component::GetComponents()
{
    return gameObject()->template GetComponents<T>();
}
template<typename T>
Ref<ScriptRuntime::Array<Ref<T>>> Component::GetComponentsInChildren(bool includeInactive)
{
    return gameObject()->template GetComponentsInChildren<T>(includeInactive);
}
template<typename T>
void Component::GetComponentsInChildren(bool includeInactive, Ref<System::Collections::Generic::List<Ref<T>>> results)
{
    gameObject()->template GetComponentsInChildren<T>(includeInactive, std::move(results));
}
template<typename T>
void Component::GetComponentsInParent(bool includeInactive, Ref<System::Collections::Generic::List<Ref<T>>> results)
{
    gameObject()->template GetComponentsInParent<T>(includeInactive, std::move(results));
}
} // namespace NuvroEngine
