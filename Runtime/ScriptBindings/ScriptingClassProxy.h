#pragma once
// Script class proxies: static records of script classes that native code reaches
// without a lookup. When the script domain starts, each proxy looks its class up
// (silently), keeps an empty array of it alive through a strong handle, and resolves
// the byte offsets of its named fields; when the script manager is destroyed it is
// emptied again. A null class means the class is not in this build or the domain is
// not running; an offset of -1 means not resolved.
//
// Proxies enrol in the script manager's proxy registry once, in the order of their
// tables, under names such as "::Scripting::NuvroEngine::ObjectProxy".

#include <cstdint>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"

struct ScriptingFieldProxy
{
    explicit constexpr ScriptingFieldProxy(const char* fieldName) : name(fieldName) {}

    int32_t offset = -1;
    const char* name;  // without the "m_" the field's own name carries
    ScriptingFieldPtr field = nullptr;
};

struct ScriptingClassProxy
{
    ScriptingClassPtr klass = nullptr;
    ScriptObjectHandle array;
};

// The constants of one proxy.
struct ScriptingClassProxyDescription
{
    const char* proxyName;
    const char* assembly;
    const char* nameSpace;  // empty for a nested class, looked up by its own name
    const char* className;  // a generic class with its backtick and arity
    int32_t elementSize;
    ScriptingClassProxy* proxy;
    ScriptingFieldProxy* fields;
    int32_t fieldCount;
};

void InitializeScriptingClassProxy(const ScriptingClassProxyDescription& description);
void CleanupScriptingClassProxy(const ScriptingClassProxyDescription& description);

// The tables, in registration order: feature modules 1-83, the core module's 314,
// feature modules 84-188.
extern const ScriptingClassProxyDescription kCoreModuleProxies[314];
extern const ScriptingClassProxyDescription kFeatureModuleProxies[188];
inline constexpr int kFeatureProxiesBeforeCore = 83;

// Enrols every proxy once; later calls do nothing (static start-up may run twice).
void RegisterScriptingClassProxies();

// The proxies other code reads.
const ScriptingClassProxy& GetObjectProxy();      // field "CachedPtr"
const ScriptingClassProxy& GetGUIContentProxy();  // fields "Text", "Image", "Tooltip"
const ScriptingClassProxy& GetGUIStyleProxy();
const ScriptingFieldProxy& GetObjectCachedPtrField();
const ScriptingFieldProxy* GetGUIContentFields();  // three records
