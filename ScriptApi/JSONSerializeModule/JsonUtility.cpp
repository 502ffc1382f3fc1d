/*
 * Turns script objects into JSON text and back by checking the arguments and handing the rest to
 * two native calls. Writing uses one of them; creating and overwriting share the other, told apart
 * by whether a target is passed. A null or empty text ends a read before any other check. Types
 * and objects that do not qualify raise a script exception before the native side is reached.
 */
#include "ScriptApi/JSONSerializeModule/JsonUtility.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/Calls/JSONSerializeModule/JsonUtilityCalls.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine
{
namespace
{
ScriptRuntime::ScriptCall<JsonUtilityCalls::ToJsonInternal> s_ToJsonInternal;
ScriptRuntime::ScriptCall<JsonUtilityCalls::FromJsonInternal> s_FromJsonInternal;

// Text made of blanks does not count as empty and goes on to the native side.
bool IsEmpty(const Ref<System::String>& json)
{
    return json.Get() == nullptr || json->Length() == 0;
}

// A class counts as deriving from itself, and null derives from nothing.
bool DerivesFrom(const ScriptRuntime::Class* klass, const ScriptRuntime::Class* base)
{
    return klass != nullptr && (klass == base || ScriptRuntime::IsSubclassOf(klass, base));
}

// Of the engine objects only behaviour scripts and scriptable objects carry script
// fields; every other object does.
bool CarriesScriptFields(const ScriptRuntime::Class* klass)
{
    // A plain script class passes the first test, since it is no engine object. A behaviour script
    // fails it but passes the second. A bare NuvroEngine::Object fails all three and is refused.
    return !DerivesFrom(klass, ScriptRuntime::ClassOf<NuvroEngine::Object>()) || DerivesFrom(klass, ScriptRuntime::ClassOf<NuvroEngine::NovaBehaviour>()) ||
           DerivesFrom(klass, ScriptRuntime::ClassOf<NuvroEngine::ScriptableObject>());
}
} // namespace

Ref<System::String> JsonUtility::ToJson(Ref<ScriptRuntime::Object> obj)
{
    return ToJson(obj, false);
}

Ref<System::String> JsonUtility::ToJson(Ref<ScriptRuntime::Object> obj, bool prettyPrint)
{
    // Answered before the class is asked for, because GetObjectClass needs an object.
    if (obj.Get() == nullptr)
        return System::String::New("");
    if (!CarriesScriptFields(ScriptRuntime::GetObjectClass(obj.Get())))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Of the engine objects only behaviour scripts and scriptable objects can be written as JSON");
    return Ref<System::String>(static_cast<System::String*>(s_ToJsonInternal(obj.Get(), prettyPrint)));
}

Ref<ScriptRuntime::Object> JsonUtility::FromJson(Ref<System::String> json, Ref<System::Type> type)
{
    if (IsEmpty(json))
        return nullptr;
    if (type.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "type");
    // A type object may have no class behind it; the null is refused below, with "?" in place of
    // the name.
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(type.Get());
    // Engine objects live with their native side and abstract classes have no
    // instances: text can make neither.
    if (klass == nullptr || (klass->flags & ScriptRuntime::kClassAbstract) != 0 || DerivesFrom(klass, ScriptRuntime::ClassOf<NuvroEngine::Object>()))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException",
                                            "JSON cannot create a new object of the type '" + (klass != nullptr ? klass->FullName() : std::string("?")) +
                                                "': it is abstract or an engine object");
    // The null target asks the native side for a new object of the type.
    return Ref<ScriptRuntime::Object>(s_FromJsonInternal(json.Get(), nullptr, type.Get()));
}

void JsonUtility::FromJsonOverwrite(Ref<System::String> json, Ref<ScriptRuntime::Object> objectToOverwrite)
{
    if (IsEmpty(json))
        return;
    if (objectToOverwrite.Get() == nullptr)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentNullException", "objectToOverwrite");
    ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(objectToOverwrite.Get());
    // Looser than FromJson: a scriptable object is accepted here because it already exists
    // together with its native side and only its fields are filled.
    if (!CarriesScriptFields(klass))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "JSON can overwrite only behaviour scripts and scriptable objects among engine objects");
    // The type is that of the object itself, so a derived object is read by its actual class. The
    // result is dropped because the target was filled in place.
    s_FromJsonInternal(json.Get(), objectToOverwrite.Get(), ScriptRuntime::GetTypeObject(klass));
}
} // namespace NuvroEngine

using NuvroEngine::JsonUtility;
using NuvroEngine::Ref;

NUVRO_SCRIPT_CLASS(JsonUtility, ScriptRuntime::Object, "NuvroEngine.JSONSerializeModule.dll", "NuvroEngine", "JsonUtility")
{
    c.Method("ToJson", static_cast<Ref<System::String> (*)(Ref<ScriptRuntime::Object>, bool)>(&JsonUtility::ToJson));
    // The cast selects the overload that takes a type object; the template of the same name is not
    // registered.
    c.Method("FromJson", static_cast<Ref<ScriptRuntime::Object> (*)(Ref<System::String>, Ref<System::Type>)>(&JsonUtility::FromJson));
    c.Method("FromJsonOverwrite", &JsonUtility::FromJsonOverwrite);
}
