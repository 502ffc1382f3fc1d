#pragma once
// The script manager: the global game manager (slot 5) that opens the script
// assemblies its data names, ties script classes to native types, and runs the
// start and end of the script domain for the class caches and proxies that hook
// into it.
//
// Stream form (version 3, after the GlobalGameManager fields):
//   "m_Scripts"        int32 count, then each PPtr<NovaScript> (int32 file ID, int64 path ID)
//   "m_AssemblyNames"  int32 count, then each string (int32 byte length, bytes, pad to 4); pad to 4
//   "m_AssemblyTypes"  int32 count, then each int32 flag word; pad to 4
// Bits 1 and 2 of an assembly's flags (mask 6) mark the module assemblies that
// lookups in the first listed assembly also search.

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Misc/CallbackList.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NovaScriptCache;

inline constexpr uint32_t kFacadeSearchedAssemblyMask = 6;

class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemLabelId label, int creationMode);
    ~ScriptingManager() override;

    virtual bool GetReservedQuery() const { return false; }

    CoreScriptingClasses& GetCoreScriptingClasses() { return m_CoreScriptingClasses; }

    // The assembly list as the data gave it; images parallel to it (null where an
    // assembly could not be opened).
    const dynamic_array<core::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    const dynamic_array<int32_t>& GetAssemblyTypes() const { return m_AssemblyTypes; }
    void SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& types);
    // Empty for an index out of range or an assembly that is not open.
    core::string GetAssemblyName(int index) const;
    // Null for an index out of range.
    ScriptingImagePtr GetAssemblyImage(int index) const;
    int GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyNames.size()); }

    // The script class a native type maps to (its own, or its nearest base's).
    ScriptingClassPtr GetClassForNativeType(const TypeRecord* type) const;
    // The native type of exactly this class; null when it has no entry.
    const TypeRecord* GetNativeTypeFromClass(ScriptingClassPtr klass) const;
    // A new script object of the class without constructor; null for a null class.
    ScriptingObjectPtr NewObjectOfClass(ScriptingClassPtr klass) const;

    // Script caches by key (the complement of their class handle). A cache already
    // stored under its key is kept.
    NovaScriptCache* FindScriptCache(uint64_t key) const;
    void RegisterScriptCache(uint64_t key, NovaScriptCache* cache);
    // Removes the cache's map entry when it is the one stored under the key; the caller
    // then drops the map's reference. False when the map does not hold this cache.
    bool ReleaseScriptCache(uint64_t key, NovaScriptCache* cache);
    size_t GetScriptCacheCount() const { return m_ScriptCaches.size(); }

    const dynamic_array<PPtr<Object>>& GetScripts() const { return m_Scripts; }
    // Inserts a script asset's ID into the list, kept sorted; a listed ID is kept once.
    void AddScript(int32_t instanceID);

protected:
    struct ClassNativeType
    {
        ScriptingClassPtr klass;
        const TypeRecord* type;
    };

    dynamic_array<PPtr<Object>> m_Scripts;
    CoreScriptingClasses m_CoreScriptingClasses;
    dynamic_array<ScriptingClassPtr> m_ClassPerNativeType;
    std::map<uint64_t, NovaScriptCache*> m_ScriptCaches;
    dynamic_array<ClassNativeType> m_NativeTypePerClass;  // sorted by class
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<int32_t> m_AssemblyTypes;
    dynamic_array<ScriptingImagePtr> m_Images;
};

class NovaManager : public ScriptingManager
{
public:
    NovaManager(MemLabelId label, int creationMode);
    ~NovaManager() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Sets the script domain up: assemblies, class tables, proxies, native-type
    // tables, the log's stack-trace hook, the script transfer handler tables and the
    // domain-loaded event.
    void OnLoaded(int loadMode) override;

    void WriteToStream(StreamWriteTransfer& transfer) override;
    void ReadFromStream(StreamReadTransfer& transfer) override;
    void RemapReferences(RemapTransfer& transfer) override;
    void BuildTypeTree(TypeTreeTransfer& transfer) override;
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override;

    // A simple class name in an assembly by file name ("corlib.dll" is the core
    // library). A miss in the first listed assembly also searches the module
    // assemblies whose flags have a bit of kFacadeSearchedAssemblyMask. With the empty
    // namespace a nested class is also found by its own name.
    ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name) const;

    // The steps of OnLoaded, in order.
    void OpenAssemblies();
    void InitializeScriptClasses();
    void BuildNativeTypeClassTables();

private:
    void AddAssemblyName(const core::string& name, int index);

    struct AssemblyNameHash
    {
        uint32_t operator()(const char* name) const;
    };
    // Full and bare names point into m_MapNames, reserved before any entry is made so
    // that the texts never move.
    dynamic_array<core::string> m_MapNames{kMemScriptManager};
    core::hash_map<const char*, int, AssemblyNameHash> m_AssemblyNameMap;
};

// How the manager drops the map's reference on each cache it still holds when it is
// destroyed (installed by the script asset's library).
typedef void (*ScriptCacheMapReleaseFunction)(NovaScriptCache* cache);
void SetScriptCacheMapReleaseFunction(ScriptCacheMapReleaseFunction function);

// How the domain start registers the script transfer handler tables (installed by the
// script field serialization's library, which lives above this one). Without one the
// start registers none and still tells the listeners.
typedef void (*ScriptTransferHandlersRegistrar)();
void SetScriptTransferHandlersRegistrar(ScriptTransferHandlersRegistrar registrar);
ScriptTransferHandlersRegistrar GetScriptTransferHandlersRegistrar();
// Told by every domain start right after the script transfer handler tables were
// registered, so that modules add transfer kinds of their own; modules join at their
// initialisation and leave at their clean-up.
CallbackList<>& GetScriptTransferHandlersRegisteredCallbacks();

NovaManager* GetNovaManagerPtr();
NovaManager& GetNovaManager();  // asserts that it exists
// Null while no script manager exists.
ScriptingManager* GetScriptingManager();
void RegisterNovaManagerClass();

// Starts the script runtime: registers every internal call, then sets the
// unhandled-exception policy, arguments, folders, debugger options and root domain.
bool InitializeScriptingRuntime(const char* configurationFolder, const char* dataFolder, int argumentCount, const char* const* arguments);
void CleanupScriptingRuntime();

// The class caches' build and release steps, each listed once; the builders run at
// every domain start, the releases when the script manager is destroyed.
typedef void (*ScriptingClassCacheCallback)();
void RegisterScriptingClassCacheCallbacks(ScriptingClassCacheCallback build, ScriptingClassCacheCallback release);
void UnregisterScriptingClassCacheCallbacks(ScriptingClassCacheCallback build, ScriptingClassCacheCallback release);
int GetScriptingClassCacheCallbackCount();
// The number of the domain start whose build steps run now, 0 while none runs: a cache
// requested first during that pass is built then and not built again by the pass.
uint32_t GetScriptingClassCacheBuildPass();
