#pragma once
// The script classes that stand for engine objects and that the script host creates
// and binds: Object (whose first field is the native object's address), the component
// and behaviour bases, NovaBehaviour, ScriptableObject and TextAsset, with the calls
// behaviours make into the engine. The script API fills in the rest of what these
// classes offer scripts.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

class Coroutine;
class GameObject;

// The System.Type of a script class, as `typeof(T)` gives it.
template<typename T>
Ref<System::Type> TypeObjectOf()
{
    return Ref<System::Type>(static_cast<System::Type*>(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<T>())));
}
class Transform;
struct Quaternion;
struct Vector3;

// Raises InvalidCastException naming the value's class and the target class.
[[noreturn]] void RaiseInvalidCast(ScriptRuntime::Object* value, ScriptRuntime::Class* target);

// The cast of script code: null stays null, an object that is no T raises
// InvalidCastException.
template<typename T>
Ref<T> CastTo(ScriptRuntime::Object* value)
{
    if (value == nullptr)
        return nullptr;
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(value);
    if (klass != ScriptRuntime::ClassOf<T>() && !ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<T>()))
        RaiseInvalidCast(value, ScriptRuntime::ClassOf<T>());
    return Ref<T>(static_cast<T*>(value));
}
// The as-cast: an object that is no T becomes null.
template<typename T>
Ref<T> AsCast(ScriptRuntime::Object* value)
{
    if (value == nullptr)
        return nullptr;
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(value);
    if (klass != ScriptRuntime::ClassOf<T>() && !ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<T>()))
        return nullptr;
    return Ref<T>(static_cast<T*>(value));
}
// A new array of T with each element of the array cast; null stays null.
template<typename T>
Ref<ScriptRuntime::Array<Ref<T>>> ToTypedArray(ScriptRuntime::Object* array)
{
    if (array == nullptr)
        return nullptr;
    auto* source = static_cast<ScriptRuntime::ArrayObject*>(array);
    ScriptRuntime::Object* const* elements = static_cast<ScriptRuntime::Object* const*>(source->Data());
    Ref<ScriptRuntime::Array<Ref<T>>> typed = ScriptRuntime::NewArray<Ref<T>>(source->Length());
    for (int32_t i = 0; i < source->Length(); ++i)
        (*typed.Get())[i] = CastTo<T>(elements[i]);
    return typed;
}

// The script handle of an engine object. It compares equal to null once its native
// object is destroyed or when it was never bound (m_CachedPtr null); two distinct
// handles are never equal, whatever state their native objects are in.
class Object : public ScriptRuntime::Object
{
public:
    // 0 once the native object is gone.
    int32_t GetInstanceID();
    // The handle's own identity, not the instance ID.
    int32_t GetHashCode();
    // False for any other kind of object; else the comparison of CompareBaseObjects.
    bool Equals(ScriptRuntime::Object* other);
    // CompareBaseObjects(exists, nullptr)'s answer, inverted, without the call: game code
    // asks it of nearly every engine reference it touches.
    [[gnu::always_inline]] static bool op_Implicit(Object* exists) { return exists != nullptr && exists->m_CachedPtr != nullptr; }
    static bool CompareBaseObjects(Object* lhs, Object* rhs);
    // Raises NullReferenceException for a null argument.
    static bool HasNativeObject(Object* object);
    void* GetCachedPointer() const { return m_CachedPtr; }
    Ref<System::String> name();
    void set_name(Ref<System::String> value);

    // A null source raises ArgumentException (a reference test: a source whose native
    // object is gone reaches the engine, which raises NullReferenceException); no clone
    // raises NuvroException.
    static Ref<Object> Instantiate(Object* original, const Vector3& position, const Quaternion& rotation);
    static Ref<Object> Instantiate(Object* original);
    // A parent equal to null (also a destroyed one) makes this the form above.
    static Ref<Object> Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace);
    static void Destroy(Object* object, float delay);
    static void Destroy(Object* object) { Destroy(object, 0.0f); }
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets);
    static void DestroyImmediate(Object* object) { DestroyImmediate(object, false); }
    [[deprecated("use Object.Destroy instead.")]] static void DestroyObject(Object* object) { Destroy(object, 0.0f); }
    static Ref<ScriptRuntime::Object> FindObjectsOfType(System::Type* type);
    static Ref<Object> FindObjectOfType(System::Type* type);
    template<typename T>
    static Ref<T> Instantiate(const Ref<T>& original)
    {
        return CastTo<T>(Instantiate(static_cast<Object*>(original.Get())).Get());
    }
    template<typename T>
    static Ref<T> Instantiate(const Ref<T>& original, Transform* parent, bool worldPositionStays = false)
    {
        return CastTo<T>(Instantiate(static_cast<Object*>(original.Get()), parent, worldPositionStays).Get());
    }
    template<typename T>
    static Ref<T> Instantiate(const Ref<T>& original, const Vector3& position, const Quaternion& rotation)
    {
        return CastTo<T>(Instantiate(static_cast<Object*>(original.Get()), position, rotation).Get());
    }
    template<typename T>
    static Ref<T> FindObjectOfType()
    {
        return CastTo<T>(FindObjectOfType(TypeObjectOf<T>().Get()).Get());
    }
    template<typename T>
    static Ref<ScriptRuntime::Array<Ref<T>>> FindObjectsOfType()
    {
        return ToTypedArray<T>(FindObjectsOfType(TypeObjectOf<T>().Get()).Get());
    }
    static void DontDestroyOnLoad(Object* target);
    int32_t hideFlags();
    void set_hideFlags(int32_t value);
    static void CheckNullArgument(ScriptRuntime::Object* argument, const char* message);
    Ref<System::String> ToString();
    static bool op_Equality(Object* lhs, Object* rhs) { return CompareBaseObjects(lhs, rhs); }
    static bool op_Inequality(Object* lhs, Object* rhs) { return !CompareBaseObjects(lhs, rhs); }
    static Ref<Object> FindObjectFromInstanceID(int32_t instanceID);
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();

    void* m_CachedPtr;
    // The engine's offset of the instance ID in its native object; -1 until first asked.
    static int32_t s_InstanceIDOffset;
};

// The options of the message calls; carried to the engine, which does not act on them.
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};

// What is attached to a game object. The look-ups and the tag members forward to the
// game object (a component without one raises NullReferenceException there).
class Component : public Object
{
public:
    Ref<Transform> transform();
    Ref<GameObject> gameObject();
    Ref<Component> GetComponent(Ref<System::Type> type);
    // The first component of T on the game object, without a search for engine types.
    template<typename T>
    Ref<T> GetComponent()
    {
        Ref<ScriptRuntime::Object> found;
        FastPathByTypeObject(ScriptRuntime::GetTypeObject(ScriptRuntime::ClassOf<T>()), &found);
        return Ref<T>::Adopt(static_cast<T*>(found.Detach()));
    }
    Ref<Component> GetComponentInChildren(Ref<System::Type> type, bool includeInactive);
    Ref<Component> GetComponentInParent(Ref<System::Type> type);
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
    void GetComponents(Ref<System::Collections::Generic::List<Ref<T>>> results)
    {
        GetComponentsForListInternal(TypeObjectOf<T>(), Ref<ScriptRuntime::Object>(results.Get()));
    }
    // The forms below ask the game object (GameObject.h defines them).
    template<typename T>
    Ref<ScriptRuntime::Array<Ref<T>>> GetComponents();
    template<typename T>
    Ref<ScriptRuntime::Array<Ref<T>>> GetComponentsInChildren(bool includeInactive = false);
    template<typename T>
    void GetComponentsInChildren(bool includeInactive, Ref<System::Collections::Generic::List<Ref<T>>> results);
    template<typename T>
    void GetComponentsInChildren(Ref<System::Collections::Generic::List<Ref<T>>> results)
    {
        GetComponentsInChildren<T>(false, std::move(results));
    }
    template<typename T>
    void GetComponentsInParent(bool includeInactive, Ref<System::Collections::Generic::List<Ref<T>>> results);
    // Writes the first component of the type into *result (null when none); a
    // component without a game object writes null and raises NullReferenceException.
    void GetComponentFastPath(Ref<System::Type> type, Ref<ScriptRuntime::Object>* result);
    // The same with the type object held by its class, without counting a reference.
    void FastPathByTypeObject(ScriptRuntime::Object* type, Ref<ScriptRuntime::Object>* result);
    // Replaces the list's contents with the game object's own components of the type.
    void GetComponentsForListInternal(Ref<System::Type> searchType, Ref<ScriptRuntime::Object> resultList);
    void GetComponents(Ref<System::Type> type, Ref<ScriptRuntime::Object> results) { GetComponentsForListInternal(type, results); }
    Ref<System::String> tag();
    bool CompareTag(Ref<System::String> tag);
    void SendMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> value, SendMessageOptions options);
    void SendMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> value) { SendMessage(methodName, value, SendMessageOptions::RequireReceiver); }
    void SendMessage(Ref<System::String> methodName) { SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver); }
    void BroadcastMessage(Ref<System::String> methodName, Ref<ScriptRuntime::Object> parameter, SendMessageOptions options);
    void BroadcastMessage(Ref<System::String> methodName, SendMessageOptions options) { BroadcastMessage(methodName, nullptr, options); }
};

class Behaviour : public Component
{
public:
    bool enabled();
    void set_enabled(bool value);
    // True while enabled on a game object that is active in the hierarchy.
    bool isActiveAndEnabled();
};

// A data object outside game objects, made through CreateInstance. Made through new it
// still works: the engine warns and gives it its native object then.
class ScriptableObject : public Object
{
public:
    void ctor();
    // Null, with the engine's error logged, for a type it cannot instantiate (an
    // abstract class, one not derived from ScriptableObject).
    static Ref<ScriptableObject> CreateInstance(Ref<System::Type> type);
    template<typename T>
    static Ref<T> CreateInstance()
    {
        Ref<ScriptableObject> made = CreateInstance(TypeObjectOf<T>());
        if (made.Get() != nullptr && !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(made.Get()), ScriptRuntime::ClassOf<T>()))
            ScriptRuntime::RaiseCorlibException("System", "InvalidCastException",
                                                "Specified cast is not valid: " + ScriptRuntime::GetObjectClass(made.Get())->FullName() + " is not " + ScriptRuntime::ClassOf<T>()->FullName());
        return ScriptRuntime::StaticRefCast<T>(made);
    }
};

class TextAsset : public Object
{
public:
    Ref<System::String> text();
    Ref<ScriptRuntime::Array<uint8_t>> bytes();
};
} // namespace NuvroEngine

// NovaBehaviour, Transform and RectTransform complete the engine-object classes in their own headers.
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
