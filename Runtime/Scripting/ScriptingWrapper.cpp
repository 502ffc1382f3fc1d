// Wrappers of engine objects: the script object whose m_CachedPtr points back at its
// native object. A native object holds its wrapper through its script wrapper
// reference; binding happens under the object registry's lock so that two threads
// binding one object end with one wrapper.

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace Scripting
{
ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr wrapper, ::Object* native)
{
    if (wrapper == nullptr || native == nullptr)
        return wrapper;
    // Objects made before the object model starts (tests) have no registry to lock.
    const bool locked = IsObjectModelInitialized();
    if (locked)
        InstanceIDMap::Lock();
    ScriptingObjectPtr existing = native->GetScriptObjectHandle().Resolve();
    if (existing == nullptr)
    {
        SetCachedPtr(wrapper, native);
        native->SetScriptWrapper(wrapper);
        existing = wrapper;
    }
    if (locked)
        InstanceIDMap::Unlock();
    return existing;
}

int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    const ::Object* native = static_cast<const ::Object*>(GetCachedPtr(wrapper));
    return native != nullptr ? native->GetInstanceID() : 0;
}

ScriptingObjectPtr GetScriptingWrapper(::Object* native)
{
    if (native == nullptr)
        return nullptr;
    if (ScriptingObjectPtr live = native->GetScriptObjectHandle().Resolve())
        return live;
    // Script behaviours get their instance from their script reference, never here.
    if (native->QueryFlag8())
        return nullptr;
    const ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return nullptr;
    ScriptingClassPtr klass = nullptr;
    for (const TypeRecord* type = native->GetType(); type != nullptr && type != ::Object::GetTypeStatic() && klass == nullptr; type = type->base)
        klass = manager->GetClassForNativeType(type);
    if (klass == nullptr)
        return nullptr;
    return NewObjectForNative(klass, native);
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetScriptingWrapper(PPtr<::Object>::Dereference(instanceID));
}

namespace
{
bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && ClassHasParent(klass, base);
}
}

const TypeRecord* GetNativeTypeForScriptClass(ScriptingClassPtr klass)
{
    const CoreModuleHostEntries entries = GetCoreModuleHostEntries();
    if (entries.objectClass == nullptr)
        return nullptr;
    const TypeRecord* behaviourFamily = FindTypeByName("NovaBehaviour");
    const bool isBehaviourClass = DerivesFrom(klass, entries.novaBehaviourClass) || DerivesFrom(klass, entries.scriptableObjectClass);
    for (ScriptingClassPtr current = klass; DerivesFrom(current, entries.objectClass); current = GetClassParent(current))
    {
        const char* name = GetClassName(current);
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(GetClassNamespace(current), "NuvroEngine") == 0)
            name = "NovaBehaviour";
        const TypeRecord* type = FindTypeByName(name);
        if (type == nullptr)
            continue;
        const bool inBehaviourFamily = behaviourFamily != nullptr && type->IsDerivedFrom(behaviourFamily);
        if (inBehaviourFamily == isBehaviourClass)
            return type;
    }
    return nullptr;
}
} // namespace Scripting
