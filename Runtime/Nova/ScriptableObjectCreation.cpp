/*
 * Gives script objects a native "NovaBehaviour" host, from two directions. Starting from a type,
 * the host is produced first and its managed reference then constructs the instance; starting from
 * an instance made with new, a host is produced afterwards and adopts it. Both paths get the host
 * from NewScriptHost and hand over to SetScriptByClass, whose last argument decides between
 * constructing and adopting. The script-side calls only forward to these two functions, and a
 * static registrar announces them during static initialization.
 */
#include "Runtime/Nova/ScriptableObjectCreation.h"

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Utilities/Word.h"
#include "ScriptApi/Calls/CoreModule/ScriptableObjectCalls.h"

namespace
{
constexpr int32_t kScriptingWarningMode = 0x200;

// A new registered host of the native "NovaBehaviour" type; null when that type has
// no factory or its objects host no script.
Object* NewScriptHost(IManagedObjectHost*& hostInterface)
{
    hostInterface = nullptr;
    const TypeRecord* type = FindTypeByName("NovaBehaviour");
    Object* host = type != nullptr ? Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault) : nullptr;
    hostInterface = dynamic_cast<IManagedObjectHost*>(host);
    // The cast of a null host is null too, so both tests are needed to tell "nothing produced"
    // from "produced, but hosts no script". Only the second has an object to destroy.
    if (host != nullptr && hostInterface == nullptr)
    {
        Object::DestroyPersistentAware(host);
        return nullptr;
    }
    return host;
}

// Defaults go in before OnLoaded, so the awake code doesn't run on fields that were never set.
void ResetAndAwake(Object& host)
{
    host.ResetToDefaults();
    host.OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

bool IsScriptableObjectClass(ScriptingClassPtr klass)
{
    const ScriptingClassPtr scriptableObject = GetCoreModuleHostEntries().scriptableObjectClass;
    // While the ScriptableObject class itself is not known, every class is refused.
    return klass != nullptr && scriptableObject != nullptr && Scripting::ClassHasParent(klass, scriptableObject);
}

void ScriptableObject_CUSTOM_CreateScriptableObject(ScriptingObjectPtr self)
{
    Scripting::CreateScriptableObject(self);
}

ScriptRuntime::Ref<ScriptRuntime::Object> ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromType(ScriptingSystemTypeObjectPtr type)
{
    return ScriptRuntime::Ref<ScriptRuntime::Object>(Scripting::CreateScriptableObjectWithType(type, true));
}

struct ScriptableObjectCallsRegistrar
{
    ScriptableObjectCallsRegistrar() { AddInternalCallRegistrar(&RegisterScriptableObjectInternalCalls); }
} s_ScriptableObjectCallsRegistrar;
} // namespace

namespace Scripting
{
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr type, bool resetAndAwake)
{
    ScriptingClassPtr klass = ClassFromSystemType(type);
    if (klass == nullptr)
        return nullptr;
    // Checked before the host exists, so a refused class leaves nothing behind.
    if (!IsScriptableObjectClass(klass))
    {
        ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", GetClassName(klass)).c_str());
        return nullptr;
    }
    IManagedObjectHost* hostInterface = nullptr;
    Object* host = NewScriptHost(hostInterface);
    if (host == nullptr)
        return nullptr;
    SerializableManagedRef& reference = hostInterface->GetManagedReference();
    reference.SetScriptByClass(*host, klass, nullptr);
    // SetScriptByClass returns nothing, so a missing instance is the only sign of failure, for
    // example when the class's status was not acceptable.
    ScriptingObjectPtr instance = reference.GetInstance(*host);
    if (instance == nullptr)
    {
        Object::DestroyPersistentAware(host);
        return nullptr;
    }
    if (resetAndAwake)
        ResetAndAwake(*host);
    // Resolved again through the host, so the result is what the host holds after awakening.
    return reference.GetInstance(*host);
}

void CreateScriptableObject(ScriptingObjectPtr instance)
{
    // A native pointer means a host exists already, so a second call neither warns nor makes
    // another host.
    if (instance == nullptr || GetCachedPtr(instance) != nullptr)
        return;
    ScriptingClassPtr klass = GetObjectClass(instance);
    const char* nameSpace = GetClassNamespace(klass);
    const char* name = GetClassName(klass);
    LogRecord record;
    // Namespace "Game" and class "Settings" give "Game.Settings must be ... instead of new
    // Settings."; with an empty namespace the dot is dropped as well.
    const core::string message = FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.", nameSpace,
                                              nameSpace[0] != '\0' ? "." : "", name, name);
    // The record gets a pointer into the local string, which therefore has to live until
    // LogMessage returns.
    record.message = message.c_str();
    record.file = __FILE__;
    record.line = __LINE__;
    record.mode = kScriptingWarningMode;
    LogMessage(record);

    IManagedObjectHost* hostInterface = nullptr;
    Object* host = NewScriptHost(hostInterface);
    if (host == nullptr)
        return;
    hostInterface->GetManagedReference().SetScriptByClass(*host, klass, instance);
    ResetAndAwake(*host);
}
} // namespace Scripting

void RegisterScriptableObjectInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(ScriptableObjectCalls, NUVRO_SCRIPTABLE_OBJECT_CALLS);
}
