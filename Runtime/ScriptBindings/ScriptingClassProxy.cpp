/*
 * Resolves script classes for native code from description tables and enrols the table rows with
 * the proxy registry, passing each row as the argument of its init and clean-up callbacks.
 * Initialising fills a proxy with its class, an empty array of that class and its field handles
 * and offsets; clean-up resets all of these. A flag limits enrolment to once per static start-up.
 */
#include "Runtime/ScriptBindings/ScriptingClassProxy.h"

#include <string>

#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingProxyRegistry.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
void InitEntry(void* description)
{
    InitializeScriptingClassProxy(*static_cast<const ScriptingClassProxyDescription*>(description));
}

void CleanupEntry(void* description)
{
    CleanupScriptingClassProxy(*static_cast<const ScriptingClassProxyDescription*>(description));
}

void Enrol(const ScriptingClassProxyDescription* descriptions, int first, int last)
{
    ScriptingProxyRegistry& registry = GetScriptingProxyRegistry();
    for (int i = first; i < last; ++i)
        ScriptingProxyRegistry::Register(registry, descriptions[i].proxyName, &InitEntry, &CleanupEntry,
                                         const_cast<ScriptingClassProxyDescription*>(&descriptions[i]));
}

bool s_Registered = false;

void RegisterProxiesNode(void*)
{
    RegisterScriptingClassProxies();
}

// Enrolment runs when the engine runs its static start-up (order 0, after the
// registry's own node); the node leaves the list when the program ends.
StaticInitRegistration s_EnrolmentNode(&RegisterProxiesNode, nullptr, 0);

// The registry is freed by the static clean-up; the proxies enrol again at the next start-up.
void ForgetRegistration(void*)
{
    s_Registered = false;
}
StaticInitRegistration s_ForgetNode(nullptr, &ForgetRegistration, kScriptingProxyRegistryStaticInitOrder);
}

void InitializeScriptingClassProxy(const ScriptingClassProxyDescription& description)
{
    ScriptingClassProxy& proxy = *description.proxy;
    proxy.klass = Scripting::FindClass(description.assembly, description.nameSpace, description.className);
    if (proxy.klass == nullptr)
        return;
    // Releasing first keeps a repeated initialisation from leaking the earlier strong handle.
    ScriptObjectHandle::Release(proxy.array);
    ScriptObjectHandle::AcquireStrong(proxy.array, Scripting::NewArray(proxy.klass, description.elementSize, 0));
    for (int32_t i = 0; i < description.fieldCount; ++i)
    {
        ScriptingFieldProxy& record = description.fields[i];
        // A record named Text is looked up as m_Text; if the class has no such field, the offset
        // becomes -1.
        std::string fieldName = std::string("m_") + record.name;
        record.field = Scripting::GetFieldByName(proxy.klass, fieldName.c_str());
        record.offset = record.field != nullptr ? Scripting::GetFieldOffset(record.field) : -1;
    }
}

void CleanupScriptingClassProxy(const ScriptingClassProxyDescription& description)
{
    ScriptingClassProxy& proxy = *description.proxy;
    proxy.klass = nullptr;
    ScriptObjectHandle::Release(proxy.array);
    for (int32_t i = 0; i < description.fieldCount; ++i)
    {
        description.fields[i].field = nullptr;
        description.fields[i].offset = -1;
    }
}

void RegisterScriptingClassProxies()
{
    if (s_Registered)
        return;
    s_Registered = true;
    // Feature rows below the split enrol before the 314 core rows, the others after them. The
    // ranges exclude their end, so the row at the split enrols once.
    Enrol(kFeatureModuleProxies, 0, kFeatureProxiesBeforeCore);
    Enrol(kCoreModuleProxies, 0, 314);
    Enrol(kFeatureModuleProxies, kFeatureProxiesBeforeCore, 188);
}

const ScriptingFieldProxy& GetObjectCachedPtrField()
{
    // Picked by position: inserting a table row before index 27 changes which field this returns.
    return kCoreModuleProxies[27].fields[0];
}

const ScriptingFieldProxy* GetGUIContentFields()
{
    // Also picked by position. The pointer leads to the first field record and carries no count,
    // so callers must know the field order.
    return kFeatureModuleProxies[40].fields;
}
