/*
 * Carries out the script-side engine object classes by forwarding to the engine: a method hands
 * its handle or arguments to a file-level ScriptCall, and untyped references that come back are
 * cast to the script type. What this side decides itself is whether a handle counts as null, which
 * rests on m_CachedPtr, and which arguments are refused before the engine is asked. The
 * Instantiate overloads meet in CheckedClone, so a clone that died while being made raises instead
 * of being returned. The registration blocks at the end publish classes and methods under the
 * names used for lookups by name.
 */
#include "ScriptApi/CoreModule/EngineObjects.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/ObjectCalls.h"
#include "ScriptApi/Calls/CoreModule/ScriptableObjectCalls.h"
#include "ScriptApi/Calls/CoreModule/TextAssetCalls.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/ScriptHostClasses.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using ObjectPointer = ScriptRuntime::Object*;

ScriptCall<TextAssetCalls::get_text> s_GetText;
ScriptCall<ObjectCalls::GetOffsetOfInstanceIDInCPlusPlusObject> s_GetOffsetOfInstanceID;
ScriptCall<ObjectCalls::GetInstanceIDOfNative> s_GetInstanceIDOfNative;
ScriptCall<ObjectCalls::GetName> s_GetName;
ScriptCall<ObjectCalls::SetName> s_SetName;
ScriptCall<ObjectCalls::Internal_CloneSingle> s_CloneSingle;
ScriptCall<ObjectCalls::Internal_CloneSingleWithParent> s_CloneSingleWithParent;
ScriptCall<ObjectCalls::Internal_InstantiateSingle_Injected> s_InstantiateSingle;
ScriptCall<ObjectCalls::Destroy> s_Destroy;
ScriptCall<ObjectCalls::DestroyImmediate> s_DestroyImmediate;
ScriptCall<ObjectCalls::FindObjectsOfType> s_FindObjectsOfType;
ScriptCall<ObjectCalls::DontDestroyOnLoad> s_DontDestroyOnLoad;
ScriptCall<ObjectCalls::get_hideFlags> s_GetHideFlags;
ScriptCall<ObjectCalls::set_hideFlags> s_SetHideFlags;
ScriptCall<ObjectCalls::ToString> s_ToString;
ScriptCall<ObjectCalls::FindObjectFromInstanceID> s_FindObjectFromInstanceID;

// The clone, unless the engine made none.
Ref<Object> CheckedClone(Ref<ScriptRuntime::Object> clone)
{
    Ref<Object> result = ScriptRuntime::StaticRefCast<Object>(std::move(clone));
    // The comparison catches two outcomes: no reference at all, and a handle whose native object
    // is already gone. A plain pointer test would let the second through to the caller.
    if (Object::CompareBaseObjects(result.Get(), nullptr))
        ScriptRuntime::Raise(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<NuvroException>(), "Instantiate failed because the clone was destroyed during creation.").Get());
    return result;
}

constexpr const char* kNullOriginal = "The Object you want to instantiate is null.";
ScriptCall<TextAssetCalls::get_bytes> s_GetBytes;
ScriptCall<ScriptableObjectCalls::CreateScriptableObject> s_CreateScriptableObject;
ScriptCall<ScriptableObjectCalls::CreateScriptableObjectInstanceFromType> s_CreateScriptableObjectFromType;
}

int32_t Object::s_InstanceIDOffset = -1;

int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return s_GetOffsetOfInstanceID();
}

int32_t Object::GetInstanceID()
{
    // An unbound or destroyed handle answers 0 here, before any engine call is made with it.
    if (m_CachedPtr == nullptr)
        return 0;
    if (s_InstanceIDOffset == -1)
        s_InstanceIDOffset = GetOffsetOfInstanceIDInCPlusPlusObject();
    // Read through the native object's own accessor, not at an address computed here.
    return s_GetInstanceIDOfNative(this);
}

int32_t Object::GetHashCode()
{
    // Hashes the address of the handle, not the native object, so the value does not change when
    // the native object is destroyed and the handle can still be found in a hash table.
    const uintptr_t identity = reinterpret_cast<uintptr_t>(this);
    // Drops the low four address bits and folds the high part in. For address 0x1234567890 the
    // first term is 0x23456789 after the cut to 32 bits, the second is 0x1, and the result is
    // 0x23456788. The shift by 36 needs a 64-bit uintptr_t.
    return static_cast<int32_t>(static_cast<uint32_t>(identity >> 4) ^ static_cast<uint32_t>(identity >> 36));
}

// Null equality for handles, used by the script operators, Equals and the clone check. It is not
// transitive: two different destroyed handles each equal null, yet do not equal each other.
bool Object::CompareBaseObjects(Object* lhs, Object* rhs)
{
    if (lhs == nullptr && rhs == nullptr)
        return true;
    // Two present handles are compared by identity alone; m_CachedPtr plays no part, so a
    // destroyed handle still equals itself.
    if (lhs != nullptr && rhs != nullptr)
        return lhs == rhs;
    // Exactly one side is present at this point, so the question becomes whether that handle has
    // lost its native object or never had one.
    const Object* present = lhs != nullptr ? lhs : rhs;
    return present->m_CachedPtr == nullptr;
}

bool Object::Equals(ScriptRuntime::Object* other)
{
    // Objects of foreign classes are turned away before the static_cast below, which does no check
    // of its own. Null is let through on purpose: Equals(nullptr) is true for a handle whose
    // native object is gone.
    if (other != nullptr && !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(other), ScriptRuntime::ClassOf<Object>()))
        return false;
    return CompareBaseObjects(this, static_cast<Object*>(other));
}

bool Object::HasNativeObject(Object* object)
{
    // Null and destroyed are kept apart here, unlike in CompareBaseObjects: a null argument
    // raises, while a destroyed handle returns false.
    if (object == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object.");
    return object->m_CachedPtr != nullptr;
}

Ref<System::String> Object::name()
{
    return ScriptRuntime::StaticRefCast<System::String>(s_GetName(this));
}

void Object::set_name(Ref<System::String> value)
{
    // Only the raw pointer goes to the engine; the by-value parameter holds the reference that
    // keeps the string alive during the call.
    s_SetName(this, value.Get());
}

// The value must not be null, because its class is read for the message; CastTo returns early for
// null and so keeps to this. A null target is tolerated and printed as "?".
void RaiseInvalidCast(ScriptRuntime::Object* value, ScriptRuntime::Class* target)
{
    ScriptRuntime::RaiseCorlibException("System", "InvalidCastException",
                                        "Unable to cast object of type '" + ScriptRuntime::GetObjectClass(value)->FullName() + "' to type '" +
                                            (target != nullptr ? target->FullName() : std::string("?")) + "'.");
}

void Object::CheckNullArgument(ScriptRuntime::Object* argument, const char* message)
{
    if (argument == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", message);
}

Ref<Object> Object::Instantiate(Object* original, const Vector3& position, const Quaternion& rotation)
{
    // Has to come before the class test, which reads the class of the original.
    CheckNullArgument(original, kNullOriginal);
    // A ScriptableObject lives outside game objects and has no place to put a position or
    // rotation. The overload that takes only the original does not refuse it.
    if (ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(original), ScriptRuntime::ClassOf<ScriptableObject>()))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Cannot instantiate a ScriptableObject with a position and rotation");
    // The engine call takes flat float arrays, three for the position and four for the rotation in
    // the order x, y, z, w. They are locals, valid until the call returns.
    const float at[3] = {position.x, position.y, position.z};
    const float turned[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    return CheckedClone(s_InstantiateSingle(original, at, turned));
}

Ref<Object> Object::Instantiate(Object* original)
{
    CheckNullArgument(original, kNullOriginal);
    return CheckedClone(s_CloneSingle(original));
}

Ref<Object> Object::Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace)
{
    // The parent is looked at first. A destroyed parent is no error: the clone is made without
    // one, and instantiateInWorldSpace is then ignored. The null check of the original still
    // happens, inside the overload called here.
    if (CompareBaseObjects(parent, nullptr))
        return Instantiate(original);
    CheckNullArgument(original, kNullOriginal);
    return CheckedClone(s_CloneSingleWithParent(original, parent, instantiateInWorldSpace));
}

void Object::Destroy(Object* object, float delay)
{
    s_Destroy(object, delay);
}

void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets)
{
    s_DestroyImmediate(object, allowDestroyingAssets);
}

// The result is left untyped because the array's element class is the one asked for; the template
// form in the header copies it into a typed array, casting each element.
Ref<ScriptRuntime::Object> Object::FindObjectsOfType(System::Type* type)
{
    return s_FindObjectsOfType(type);
}

Ref<Object> Object::FindObjectOfType(System::Type* type)
{
    // Asks for the full array of matches just to take the first, so it costs as much as
    // FindObjectsOfType; callers that need the object often should keep it. A null array raises,
    // while an empty one gives a null reference.
    Ref<ScriptRuntime::Object> found = FindObjectsOfType(type);
    if (found.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "NullReferenceException", "Object reference not set to an instance of an object.");
    // The array is built as the typed array of the class asked for, not of Object: its
    // first reference is read through the untyped view.
    auto* array = static_cast<ScriptRuntime::ArrayObject*>(found.Get());
    // Reading the elements as Ref<Object> relies on a Ref being stored as a single pointer;
    // ToTypedArray relies on the same layout when it reads them as raw pointers.
    return array->Length() > 0 ? static_cast<const Ref<Object>*>(array->Data())[0] : Ref<Object>();
}

void Object::DontDestroyOnLoad(Object* target)
{
    s_DontDestroyOnLoad(target);
}

int32_t Object::hideFlags()
{
    return s_GetHideFlags(this);
}

void Object::set_hideFlags(int32_t value)
{
    s_SetHideFlags(this, value);
}

Ref<System::String> Object::ToString()
{
    return ScriptRuntime::StaticRefCast<System::String>(s_ToString(this));
}

Ref<Object> Object::FindObjectFromInstanceID(int32_t instanceID)
{
    return ScriptRuntime::StaticRefCast<Object>(s_FindObjectFromInstanceID(instanceID));
}

void ScriptableObject::ctor()
{
    // The engine binds the objects it makes before their constructor runs; only one made
    // by new reaches the engine unbound.
    s_CreateScriptableObject(this);
}

Ref<ScriptableObject> ScriptableObject::CreateInstance(Ref<System::Type> type)
{
    // The class of the result is not examined here. The template form in the header does that
    // before it casts to T, and lets null pass.
    return ScriptRuntime::StaticRefCast<ScriptableObject>(s_CreateScriptableObjectFromType(type.Get()));
}

Ref<System::String> TextAsset::text()
{
    return s_GetText(this);
}

Ref<ScriptRuntime::Array<uint8_t>> TextAsset::bytes()
{
    return s_GetBytes(this);
}
} // namespace NuvroEngine

using NuvroEngine::Behaviour;
using NuvroEngine::Component;
using NuvroEngine::Ref;
using NuvroEngine::ScriptableObject;
using NuvroEngine::SendMessageOptions;
using NuvroEngine::TextAsset;

// The first assembly of the script manager's list: lookups there fall through to the
// module assemblies, so it holds no class of its own but must open.
NUVRO_SCRIPT_IMAGE("NuvroEngine.dll");

// The base registration for engine objects: the classes below name it as their parent, directly or
// through Component. The strings are what by-name lookups match, so renaming a C++ method is
// harmless while changing its string is not. Property accessors use the script form of the name,
// as with name(), registered as get_name.
NUVRO_SCRIPT_CLASS(NuvroEngine::Object, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Object")
{
    c.Field("m_CachedPtr", &NuvroEngine::Object::m_CachedPtr);
    c.Kind(ScriptRuntime::kKindEngineObjectWrapper);
    c.Method("GetInstanceID", &NuvroEngine::Object::GetInstanceID);
    c.Method("GetHashCode", &NuvroEngine::Object::GetHashCode);
    c.Method("get_name", &NuvroEngine::Object::name);
    c.Method("set_name", &NuvroEngine::Object::set_name);
    c.Method("get_hideFlags", &NuvroEngine::Object::hideFlags);
    c.Method("set_hideFlags", &NuvroEngine::Object::set_hideFlags);
    c.Method("ToString", &NuvroEngine::Object::ToString);
}
NUVRO_SCRIPT_CLASS(Component, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Component")
{
    using Text = Ref<System::String>;
    c.Method("get_transform", &Component::transform);
    c.Method("get_gameObject", &Component::gameObject);
    // The casts choose one overload by its signature; the header also declares template forms
    // under the same names, so the bare member address would be ambiguous.
    c.Method("GetComponent", static_cast<Ref<Component> (Component::*)(Ref<System::Type>)>(&Component::GetComponent));
    c.Method("GetComponentInChildren", static_cast<Ref<Component> (Component::*)(Ref<System::Type>, bool)>(&Component::GetComponentInChildren));
    c.Method("GetComponentInParent", static_cast<Ref<Component> (Component::*)(Ref<System::Type>)>(&Component::GetComponentInParent));
    c.Method("GetComponentsForListInternal", &Component::GetComponentsForListInternal);
    // Ends in the same code as the entry above, since GetComponents forwards its two arguments to
    // GetComponentsForListInternal.
    c.Method("GetComponents", static_cast<void (Component::*)(Ref<System::Type>, Ref<ScriptRuntime::Object>)>(&Component::GetComponents));
    c.Method("get_tag", &Component::tag);
    c.Method("CompareTag", &Component::CompareTag);
    // SendMessage is registered twice under one name, with three parameters and with one, so a
    // lookup has to give the parameter count to tell them apart. The short form sends a null value
    // with RequireReceiver.
    c.Method("SendMessage", static_cast<void (Component::*)(Text, Ref<ScriptRuntime::Object>, SendMessageOptions)>(&Component::SendMessage));
    c.Method("SendMessage", static_cast<void (Component::*)(Text)>(&Component::SendMessage));
    c.Method("BroadcastMessage", static_cast<void (Component::*)(Text, Ref<ScriptRuntime::Object>, SendMessageOptions)>(&Component::BroadcastMessage));
}
NUVRO_SCRIPT_CLASS(Behaviour, Component, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Behaviour")
{
    c.Method("get_enabled", &Behaviour::enabled);
    c.Method("set_enabled", &Behaviour::set_enabled);
    c.Method("get_isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
}
NUVRO_SCRIPT_CLASS(ScriptableObject, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "ScriptableObject")
{
    // A static method, so the cast is to a plain function pointer; it picks the form that takes a
    // type object, not the template.
    c.Method("CreateInstance", static_cast<Ref<ScriptableObject> (*)(Ref<System::Type>)>(&ScriptableObject::CreateInstance));
}
NUVRO_SCRIPT_CLASS(TextAsset, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "TextAsset")
{
    c.Method("get_text", &TextAsset::text);
    c.Method("get_bytes", &TextAsset::bytes);
}
