#pragma once
// The script asset: one script class named by assembly file, namespace and class name
// (a nested class as "Outer/Inner", the namespace being the outermost class's), with
// its execution order and, once resolved in the loaded assemblies, the class's
// shared method cache.
//
// Stored form after the name (version 5):
//   "m_ExecutionOrder" int32
//   "m_PropertiesHash" Hash128, 16 one-byte fields "bytes[0]".."bytes[15]"
//   "m_ClassName", "m_Namespace", "m_AssemblyName": strings (int32 byte length, the
//   bytes, padding to 4)
// The text field of the text asset it derives from is not stored.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Hash128.h"

struct NovaScriptCache;

class NovaScript : public TextAsset
{
public:
    // The transfers skip the text asset's field.
    typedef NamedObject Super;

    NovaScript(MemLabelId label, int creationMode);
    ~NovaScript() override;
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;
    // Resolves the class unless the load mode has bit 2.
    void OnLoaded(int loadMode) override;
    void ApplyQualitySettings() override { RebuildScriptCache(); }
    bool QueryFlag12() const override { return true; }
    NUVRO_DECLARE_FIELD_TRANSFERS;

    virtual const core::string& GetScriptClassName() const { return m_ClassName; }
    // "Namespace.Class", or the class name alone without a namespace.
    core::string GetScriptFullClassName() const;
    ScriptingClassPtr GetScriptClass() const;
    NovaScriptCache* GetScriptCache() const { return m_ScriptCache; }

    // Looks the class up in the script manager's assemblies and holds its cache (a
    // missing class still gets one, whose status says so). Without assemblies the
    // current cache stays.
    void RebuildScriptCache();
    // Names the class (nested path, outermost namespace, assembly) and clears the hash.
    void InitializeFromClass(ScriptingClassPtr klass);

    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(const Hash128& hash) { m_PropertiesHash = hash; }
    const core::string& GetNamespace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    void SetNames(const char* className, const char* nameSpace, const char* assemblyName);

private:
    void ReleaseScriptCache();

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    NovaScriptCache* m_ScriptCache = nullptr;
    core::string m_ClassName{kMemString};
    core::string m_Namespace{kMemString};
    core::string m_AssemblyName{kMemString};
};

// A script asset made at run time for a class that has none: registered, listed in
// the script manager's scripts and resolved. Null for a null class.
NovaScript* CreateRuntimeNovaScript(ScriptingClassPtr klass);
// The first loaded asset of the list whose class is the class; null when none.
NovaScript* FindNovaScriptForClass(const dynamic_array<PPtr<Object>>& scripts, ScriptingClassPtr klass);
// The component classes the script class requires (its required-component attributes),
// from the attribute cache; empty while there is no cache.
void GetRequiredComponentClasses(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& output);
// "Namespace.Class" split at the last '.', or a class name in any namespace; the first
// loaded asset that matches exactly, null when none.
NovaScript* FindNovaScriptByName(const dynamic_array<PPtr<Object>>& scripts, const char* name);

// Registers the class (ID 115).
void RegisterNovaScriptClass();
